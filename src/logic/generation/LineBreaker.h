#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <QTextBoundaryFinder>

#include <memory>
#include <vector>

class OutputSurface;

// Where breaking a line must stop early while a page is drawn: the position (from 1) in the piece
// at which the next page begins. 0 means no such position.
struct BreakStops {
    // Lines after the first one of a piece: the candidate stops growing when it reaches here.
    qsizetype growStop = 0;
    // The first line of a piece: backing off to a blank stops when it reaches here.
    qsizetype backOffStop = 0;
};

// Breaks contract text into lines. A line always holds whole characters: the lengths it may have
// step from one grapheme cluster boundary to the next, so a surrogate pair, a letter and its
// combining marks, or an emoji sequence never end up split between two lines (CR and LF, never
// printed, count as characters of their own, also when they make a pair). The rule, for a
// line starting at position Y (from 1) of a piece of L characters, with the wrap limit W:
//
// 1. Grow: the candidate is the first X characters from Y that make whole clusters, X starting at
//    one cluster. X grows by a cluster while the candidate does not end with CR LF, Y + X <= L,
//    the candidate is narrower than W and (growStop) Y + X is not the stop position.
// 2. Back off, only when Y + X < L: while the character right after the candidate is not a blank,
//    CR or LF, and X > 0, and (backOffStop) Y + X is not the stop position, X shrinks by a
//    cluster.
// 3. If X is 0, X goes back to what the grow gave.
//
// The line is the X characters from Y; it is printed without its CR and LF.
//
// Measuring each candidate in turn costs one text measurement per cluster of every line. The
// breaker finds the same X with a few: the non-width conditions are found by scanning the text,
// and the first length that is no longer narrower than W is searched for between bracketing
// lengths. That search relies on a text never getting narrower when a cluster is added at its
// end. This holds for scripts whose letters keep their shape whatever follows them (Latin, Greek,
// Cyrillic, the common signs and emoji, CJK); in other scripts (Arabic letters join their
// neighbours, Indic consonants form conjuncts) a letter can narrow when the next one is added, so
// from the first such character on the breaker measures every cluster in turn, as the rule does.
// Measured widths are kept, so text that repeats from record to record is measured once.
class LineBreaker {
public:
    // The length X of the line that starts at `lineStart` (from 1) of `piece`, at least 1.
    qsizetype breakLine(const OutputSurface& surface, QStringView piece, qsizetype lineStart,
                        double wrapLimit, BreakStops stops = {});

    // Tells the breaker that the lines to come belong to `piece`. The breaker then finds the
    // piece's clusters once and remembers where it found the next CR LF and the next character of
    // a joining script, so breaking the whole piece scans its text once instead of once per line.
    // It keeps a (shared) copy of the piece, so another text can never be taken for it. Lines of
    // any other text are broken as before, each scanning the text from its own start.
    void startPiece(const QString& piece);

    // Forgets every measured width. The cache also clears itself when the surface or its font
    // changes.
    void clearCache();

    // Text measurements made so far (widths found in the cache do not count).
    qint64 measurements() const { return m_measurements; }

private:
    // A forward search in the announced piece whose last answer stays good for later starts: the
    // first match at or after `from` is `found` (-1: none), or not searched yet.
    struct ForwardScan {
        static constexpr qsizetype notSearched = -2;
        qsizetype from = 0;
        qsizetype found = notSearched;
    };

    bool isAnnounced(QStringView piece) const;
    qsizetype nextLineBreak(QStringView piece, qsizetype from);
    qsizetype nextJoiningCharacter(QStringView piece, qsizetype from);
    double width(const OutputSurface& surface, QStringView text);
    double characterWidth(QChar c);
    qsizetype estimatedWideCount(qsizetype maxLength, double wrapLimit);
    bool reachCluster(qsizetype count, qsizetype maxLength);
    qsizetype clustersWithin(qsizetype maxLength) const;
    // The length of the line's first `count` clusters, found already.
    qsizetype clusterEnd(qsizetype count) const { return m_clusterEnds[std::size_t(count - 1)]; }
    qsizetype firstWideCount(const OutputSurface& surface, QStringView rest, qsizetype maxLength,
                             double wrapLimit);
    void useSurface(const OutputSurface& surface);

    // Two generations: when the newer one is full the older one is dropped, so widths in use keep
    // being found while the memory stays bounded.
    QHash<QString, double> m_widths;
    QHash<QString, double> m_olderWidths;

    const OutputSurface* m_surface = nullptr;
    QString m_fontName;
    double m_fontSize = 0;
    bool m_fontBold = false;

    // The piece announced by startPiece(), its clusters (none when every character is a cluster
    // of its own) and the last searches in it.
    struct PieceScan {
        QString piece;
        bool announced = false;
        std::unique_ptr<QTextBoundaryFinder> clusters;
        ForwardScan lineBreak;
        ForwardScan joining;
    };
    PieceScan m_scan;

    // The clusters of the line being broken (no finder: one character each): m_clusterEnds[k] is
    // the length of its first k + 1 clusters, found as far as a search needs them.
    QTextBoundaryFinder* m_lineClusters = nullptr;
    QStringView m_linePiece;
    qsizetype m_lineStart = 0;
    std::vector<qsizetype> m_clusterEnds;
    // The estimated width of the line's first k + 1 clusters: the sum of their characters'.
    std::vector<double> m_estimateEnds;
    bool m_clustersExhausted = false;

    // Guesses: the widths of single characters in the current font (negative: not measured yet),
    // the width taken for any other character, and the ratio of the last measured width to its
    // estimate.
    std::vector<double> m_characterWidths;
    double m_otherCharacterWidth = -1;
    double m_widthScale = 1;
    qint64 m_measurements = 0;
};

// A blank, CR or LF: the characters a line may be broken before.
inline bool isBreakCharacter(QChar c)
{
    return c == u' ' || c == u'\r' || c == u'\n';
}

// The text with every CR and LF removed, as a line is printed.
QString withoutLineBreaks(QStringView text);

// The position (from 1) of the last character of `piece` that is neither CR nor LF; 0 when there
// is none. The rest of a piece from position n shows nothing when n is greater than this.
qsizetype lastVisiblePosition(QStringView piece);

// The line of `length` characters starting at `lineStart` (from 1), as printed: without CR and LF.
// A line that starts at the blank where the line before it broke leaves that one blank out, so the
// lines of a paragraph all start at its left edge; the blank still counts in where lines break.
// A blank after a CR LF (the line before ended with its paragraph) is the text's own and stays.
// Positions beyond the piece give nothing.
QString printedLine(QStringView piece, qsizetype lineStart, qsizetype length);
