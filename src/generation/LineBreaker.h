#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

class OutputSurface;

// Where breaking a line must stop early while a page is drawn: the position (from 1) in the piece
// at which the next page begins. 0 means no such position.
struct BreakStops {
    // Lines after the first one of a piece: the candidate stops growing when it reaches here.
    qsizetype growStop = 0;
    // The first line of a piece: backing off to a blank stops when it reaches here.
    qsizetype backOffStop = 0;
};

// Breaks contract text into lines. The rule, for a line starting at position Y (from 1) of a
// piece of L characters, with the wrap limit W:
//
// 1. Grow: the candidate is the X characters from Y, X starting at 1. X grows while the candidate
//    does not end with CR LF, Y + X <= L, the candidate is narrower than W and (growStop) Y + X
//    is not the stop position.
// 2. Back off, only when Y + X < L: while the character right after the candidate is not a blank,
//    CR or LF, and X > 0, and (backOffStop) Y + X is not the stop position, X shrinks by one.
// 3. If X is 0, X goes back to what the grow gave.
//
// The line is the X characters from Y; it is printed without its CR and LF.
//
// Measuring each candidate in turn costs one text measurement per character of every line. The
// breaker finds the same X with a few: the non-width conditions are found by scanning the text,
// and the first length that is no longer narrower than W is searched for between bracketing
// lengths. That search relies on a text never getting narrower when a character is added at its
// end, which holds for the surfaces' fonts. Measured widths are kept, so text that repeats from
// record to record is measured once.
class LineBreaker {
public:
    // The length X of the line that starts at `lineStart` (from 1) of `piece`, at least 1.
    qsizetype breakLine(const OutputSurface& surface, QStringView piece, qsizetype lineStart,
                        double wrapLimit, BreakStops stops = {});

    // Tells the breaker that the lines to come belong to `piece`. The breaker then remembers where
    // it found the next CR LF, so breaking the whole piece scans its text once instead of once per
    // line. It keeps a (shared) copy of the piece, so another text can never be taken for it.
    // Lines of any other text are broken as before, each searching from its own start.
    void startPiece(const QString& piece);

    // Forgets every measured width. The cache also clears itself when the surface or its font
    // changes.
    void clearCache();

    // Text measurements made so far (widths found in the cache do not count).
    qint64 measurements() const { return m_measurements; }

private:
    qsizetype nextLineBreak(QStringView piece, qsizetype from);
    double width(const OutputSurface& surface, QStringView text);
    qsizetype firstWideLength(const OutputSurface& surface, QStringView rest, qsizetype maxLength,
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

    // The piece announced by startPiece() and the last search for a CR LF in it: `found` is the
    // first CR LF at or after `from` (-1: none), or not searched yet.
    struct LineBreakScan {
        static constexpr qsizetype notSearched = -2;
        QString piece;
        qsizetype from = 0;
        qsizetype found = notSearched;
    };
    LineBreakScan m_scan;

    double m_charWidthEstimate = 0; // average character width of the last wide candidate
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
// Positions beyond the piece give nothing.
QString printedLine(QStringView piece, qsizetype lineStart, qsizetype length);
