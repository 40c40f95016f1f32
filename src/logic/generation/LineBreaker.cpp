#include "generation/LineBreaker.h"

#include "generation/OutputSurface.h"

#include <QChar>

#include <algorithm>
#include <cmath>

namespace {

// Widths kept per cache generation; two generations are kept.
constexpr qsizetype cacheGenerationSize = 16384;

// Characters below this one have their own widths measured for the guesses.
constexpr qsizetype firstUnmeasuredCharacter = 0x0300;

// Whether a line holding this character may get narrower when a character is added after it:
// true for every script whose letters take a shape that depends on their neighbours (Arabic,
// Syriac, the Indic scripts, ...), false for the scripts whose letters keep their width.
bool mayNarrowWhenFollowed(char32_t c)
{
    switch (QChar::script(c)) {
    case QChar::Script_Common:
    case QChar::Script_Inherited: // combining marks: they stay inside their cluster
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Armenian:
    case QChar::Script_Georgian:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
        return false;
    default:
        return true;
    }
}

// The position (from 0) of the first character at or after `from` that mayNarrowWhenFollowed(),
// or -1.
qsizetype findJoiningCharacter(QStringView text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x0370) // Latin, and the signs common to all scripts
            continue;
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text[i + 1]);
        if (mayNarrowWhenFollowed(code))
            return i;
        if (code > 0xFFFF)
            ++i;
    }
    return -1;
}

// Whether every character of `text` is a cluster of its own: no character in it combines with
// its neighbours (combining marks, joiners and everything that may take them start at U+0300).
// CR LF, the one pair below that, counts as two characters here anyway.
bool isOneCharacterPerCluster(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x0300; });
}

// Where a line may end in `text` besides the boundaries of `clusters`: between CR and LF, which
// are never printed and count as characters of their own.
bool splitsLineBreakPair(QStringView text, qsizetype position)
{
    return position > 0 && position < text.size() && text[position - 1] == u'\r' &&
           text[position] == u'\n';
}

// The first place after `position` where a line may end: the next cluster boundary, or the
// middle of a CR LF pair. -1 at the end of the text. Without `clusters` every character is a
// cluster.
qsizetype nextLineEnd(QTextBoundaryFinder* clusters, QStringView text, qsizetype position)
{
    if (!clusters)
        return position < text.size() ? position + 1 : -1;
    if (splitsLineBreakPair(text, position + 1))
        return position + 1;
    clusters->setPosition(position);
    return clusters->toNextBoundary();
}

// The last place before `position` where a line may end; -1 at the start of the text.
qsizetype previousLineEnd(QTextBoundaryFinder* clusters, QStringView text, qsizetype position)
{
    if (!clusters)
        return position > 0 ? position - 1 : -1;
    if (splitsLineBreakPair(text, position - 1))
        return position - 1;
    clusters->setPosition(position);
    return clusters->toPreviousBoundary();
}

bool isLineEnd(QTextBoundaryFinder* clusters, QStringView text, qsizetype position)
{
    if (!clusters)
        return true;
    clusters->setPosition(position);
    return clusters->isAtBoundary() || splitsLineBreakPair(text, position);
}

} // namespace

void LineBreaker::clearCache()
{
    m_widths.clear();
    m_olderWidths.clear();
    // The next surface is taken as a new one, so no width of a character is kept either.
    m_surface = nullptr;
    m_scan = {};
}

void LineBreaker::startPiece(const QString& piece)
{
    m_scan = {};
    m_scan.piece = piece;
    m_scan.announced = true;
    if (!isOneCharacterPerCluster(piece))
        m_scan.clusters = std::make_unique<QTextBoundaryFinder>(
            QTextBoundaryFinder::Grapheme, m_scan.piece.constData(), m_scan.piece.size());
}

bool LineBreaker::isAnnounced(QStringView piece) const
{
    return m_scan.announced && m_scan.piece.constData() == piece.data() &&
           m_scan.piece.size() == piece.size();
}

namespace {

// The first match at or after `from`, reusing the last search: the last search found the first
// match at or after its own start, so it is still the first one at or after any later start that
// does not pass it (and "none" stays none).
template <typename Find>
qsizetype scanForward(qsizetype& lastFrom, qsizetype& lastFound, qsizetype notSearched,
                      qsizetype from, Find find)
{
    const bool stillValid =
        lastFound != notSearched && from >= lastFrom && (lastFound < 0 || lastFound >= from);
    if (!stillValid)
        lastFound = find(from);
    lastFrom = from;
    return lastFound;
}

} // namespace

// The position (from 0) of the first CR LF at or after `from` in `piece`, or -1.
qsizetype LineBreaker::nextLineBreak(QStringView piece, qsizetype from)
{
    const auto find = [piece](qsizetype at) { return piece.indexOf(u"\r\n", at); };
    if (!isAnnounced(piece))
        return find(from);
    return scanForward(m_scan.lineBreak.from, m_scan.lineBreak.found, ForwardScan::notSearched,
                       from, find);
}

// The position (from 0) of the first character of a joining script at or after `from`, or -1.
qsizetype LineBreaker::nextJoiningCharacter(QStringView piece, qsizetype from)
{
    const auto find = [piece](qsizetype at) { return findJoiningCharacter(piece, at); };
    if (!isAnnounced(piece))
        return find(from);
    return scanForward(m_scan.joining.from, m_scan.joining.found, ForwardScan::notSearched, from,
                       find);
}

void LineBreaker::useSurface(const OutputSurface& surface)
{
    if (m_surface == &surface && m_fontName == surface.fontName() &&
        m_fontSize == surface.fontSize() && m_fontBold == surface.fontBold())
        return;
    // Widths measured in another font are of no use; the piece being broken stays the same.
    m_widths.clear();
    m_olderWidths.clear();
    m_surface = &surface;
    m_fontName = surface.fontName();
    m_fontSize = surface.fontSize();
    m_fontBold = surface.fontBold();
    m_characterWidths.assign(firstUnmeasuredCharacter, -1);
    m_otherCharacterWidth = -1;
    m_widthScale = 1;
}

double LineBreaker::width(const OutputSurface& surface, QStringView text)
{
    // A key over the caller's characters for looking up; only stored keys own their text.
    const QString key = QString::fromRawData(text.constData(), text.size());
    auto found = m_widths.constFind(key);
    if (found != m_widths.cend())
        return *found;

    double measured = 0;
    found = m_olderWidths.constFind(key);
    if (found != m_olderWidths.cend()) {
        measured = *found;
    } else {
        measured = surface.textWidth(key);
        ++m_measurements;
    }
    if (m_widths.size() >= cacheGenerationSize) {
        m_olderWidths = std::move(m_widths);
        m_widths = QHash<QString, double>();
    }
    m_widths.insert(text.toString(), measured);
    return measured;
}

// Finds the clusters of the line up to the `count`-th. True when the line has that many clusters
// and the last of them ends within `maxLength` characters of its start.
bool LineBreaker::reachCluster(qsizetype count, qsizetype maxLength)
{
    while (qsizetype(m_clusterEnds.size()) < count) {
        if (m_clustersExhausted)
            return false;
        const qsizetype end =
            nextLineEnd(m_lineClusters, m_linePiece,
                        m_lineStart + (m_clusterEnds.empty() ? 0 : m_clusterEnds.back()));
        if (end < 0) {
            m_clustersExhausted = true;
            return false;
        }
        if (end - m_lineStart > maxLength)
            return false; // found again when a longer line is asked for
        const qsizetype from = m_clusterEnds.empty() ? 0 : m_clusterEnds.back();
        double estimate = m_estimateEnds.empty() ? 0 : m_estimateEnds.back();
        for (qsizetype i = m_lineStart + from; i < end; ++i)
            estimate += characterWidth(m_linePiece[i]);
        m_clusterEnds.push_back(end - m_lineStart);
        m_estimateEnds.push_back(estimate);
    }
    return m_clusterEnds[std::size_t(count - 1)] <= maxLength;
}

// How many of the clusters found so far end within `maxLength` characters of the line's start.
qsizetype LineBreaker::clustersWithin(qsizetype maxLength) const
{
    return std::upper_bound(m_clusterEnds.cbegin(), m_clusterEnds.cend(), maxLength) -
           m_clusterEnds.cbegin();
}

// The width a text of the character `c` would have on its own, in the current font: measured
// once for the characters below U+0300 (Latin and the common signs), and as wide as an "M" for the
// others. Only guesses are made from it; it decides nothing.
double LineBreaker::characterWidth(QChar c)
{
    const char16_t code = c.unicode();
    if (code >= m_characterWidths.size()) {
        if (m_otherCharacterWidth < 0) {
            m_otherCharacterWidth = m_surface->textWidth(QStringLiteral("M"));
            ++m_measurements;
        }
        return m_otherCharacterWidth;
    }
    double& known = m_characterWidths[code];
    if (known < 0) {
        known = std::max(m_surface->textWidth(QString(c)), 0.0);
        ++m_measurements;
    }
    return known;
}

// The count of clusters, ending within `maxLength` characters, at which the line's estimated
// width first reaches the limit: the sum of its characters' widths, scaled by what the last
// measurement found against its estimate (kerning makes a text a little narrower than its
// characters). The last count within maxLength when the estimate never reaches it.
qsizetype LineBreaker::estimatedWideCount(qsizetype maxLength, double wrapLimit)
{
    const double target = wrapLimit / m_widthScale;
    // Clusters are found as far as the estimate reaches the limit.
    while ((m_estimateEnds.empty() || m_estimateEnds.back() < target) &&
           reachCluster(qsizetype(m_clusterEnds.size()) + 1, maxLength)) {
    }
    const qsizetype within = clustersWithin(maxLength);
    const qsizetype below =
        std::lower_bound(m_estimateEnds.cbegin(), m_estimateEnds.cbegin() + within, target) -
        m_estimateEnds.cbegin();
    return std::max<qsizetype>(std::min(below + 1, within), 1);
}

// The smallest count K of clusters, ending within `maxLength` characters, whose first K clusters
// of `rest` are no longer narrower than the limit; 0 when every such count is narrower. The line
// must have at least one such cluster.
//
// Counts are bracketed: every count up to `low` is narrower (low 0: none measured yet), and
// `high`, once found, is not. The first guesses come from the characters' own widths
// (estimatedWideCount()), which mostly hit the count or its neighbour, so that a line takes two
// measurements: the first wide count and the one before it. Should they miss a few times (a
// script whose letters are not measured one by one), guesses come from the widths measured so
// far, as if every cluster were as wide as their average, and a guess that does not halve the
// bracket is followed by a plain halving, so the search stays logarithmic whatever the text.
// Clusters are found only as far as the guesses reach, so a line in a long text without line
// breaks costs no more than its own length.
qsizetype LineBreaker::firstWideCount(const OutputSurface& surface, QStringView rest,
                                      qsizetype maxLength, double wrapLimit)
{
    // Guesses taken from the estimate before the search falls back on bracketing alone.
    constexpr int estimatedGuesses = 3;

    qsizetype low = 0;
    double lowWidth = 0;
    qsizetype high = 0;
    double highWidth = 0;
    qsizetype upwardStep = 1;
    qsizetype spanBefore = 0;
    int estimated = 0;

    const auto clampedGuess = [](double guess, qsizetype from, qsizetype to) {
        if (!(guess >= double(from))) // also catches NaN
            return from;
        if (guess >= double(to))
            return to;
        return qsizetype(guess);
    };
    // The guess, or the last cluster within maxLength when the line has fewer.
    const auto available = [this, maxLength](qsizetype guess) {
        return reachCluster(guess, maxLength) ? guess : clustersWithin(maxLength);
    };
    const qsizetype farthest = rest.size();

    qsizetype guess = estimatedWideCount(maxLength, wrapLimit);

    while (true) {
        const double measured = width(surface, rest.first(clusterEnd(guess)));
        // The next estimates, on this line and the next ones, are scaled to what was measured.
        if (const double estimate = m_estimateEnds[std::size_t(guess - 1)];
            estimate > 0 && measured > 0)
            m_widthScale = std::clamp(measured / estimate, 0.25, 4.0);
        if (measured >= wrapLimit) {
            high = guess;
            highWidth = measured;
        } else {
            low = guess;
            lowWidth = measured;
        }

        if (high == 0) {
            // Still narrower: go further, by at least a doubling step once the estimate has
            // missed.
            if (!reachCluster(low + 1, maxLength))
                return 0;
            if (++estimated < estimatedGuesses) {
                guess = std::max(low + 1, estimatedWideCount(maxLength, wrapLimit));
                continue;
            }
            double next = double(low + upwardStep);
            if (lowWidth > 0)
                next = std::max(next, std::ceil(double(low) * wrapLimit / lowWidth));
            upwardStep *= 2;
            guess = available(clampedGuess(next, low + 1, farthest));
            continue;
        }

        const qsizetype span = high - low;
        if (span <= 1)
            return high;
        if (++estimated < estimatedGuesses) {
            // Within the bracket: when the estimate agrees with one of its ends, the count next
            // to that end closes it.
            guess = std::clamp(estimatedWideCount(maxLength, wrapLimit), low + 1, high - 1);
            continue;
        }
        const bool halved = spanBefore == 0 || span * 2 <= spanBefore;
        spanBefore = span;
        if (halved && highWidth > lowWidth) {
            const double fraction = (wrapLimit - lowWidth) / (highWidth - lowWidth);
            guess =
                clampedGuess(double(low) + std::ceil(fraction * double(span)), low + 1, high - 1);
        } else {
            guess = low + span / 2;
        }
    }
}

qsizetype LineBreaker::breakLine(const OutputSurface& surface, QStringView piece,
                                 qsizetype lineStart, double wrapLimit, BreakStops stops)
{
    useSurface(surface);
    const qsizetype length = piece.size();
    const qsizetype y = std::max<qsizetype>(lineStart, 1);
    if (y > length)
        return 1;
    const qsizetype start = y - 1;

    // The piece's clusters: the announced piece's, or found for this line alone.
    std::unique_ptr<QTextBoundaryFinder> ownClusters;
    if (isAnnounced(piece)) {
        m_lineClusters = m_scan.clusters.get();
    } else if (isOneCharacterPerCluster(piece)) {
        m_lineClusters = nullptr;
    } else {
        ownClusters = std::make_unique<QTextBoundaryFinder>(QTextBoundaryFinder::Grapheme,
                                                            piece.data(), piece.size());
        m_lineClusters = ownClusters.get();
    }
    m_linePiece = piece;
    m_lineStart = start;
    m_clusterEnds.clear();
    m_estimateEnds.clear();
    m_clustersExhausted = false;
    const qsizetype firstCluster =
        reachCluster(1, length - start) ? m_clusterEnds.front() : length - start;

    // 1. Grow. Apart from the width, the growth stops at the first of: the candidate reaching the
    //    end of the piece, ending with CR LF, reaching the stop position. A stop position inside a
    //    cluster is never reached.
    qsizetype limitLength = length - start;
    const qsizetype crlf = nextLineBreak(piece, start);
    if (crlf >= 0)
        limitLength = std::min(limitLength, crlf + 2 - start);
    if (stops.growStop > y && stops.growStop - 1 <= length &&
        isLineEnd(m_lineClusters, piece, stops.growStop - 1))
        limitLength = std::min(limitLength, stops.growStop - y);
    limitLength = std::max(limitLength, firstCluster);

    qsizetype x = limitLength;
    if (limitLength > firstCluster) {
        // Only the lengths before it are measured: at limitLength the growth stops anyway. Up to
        // the first character of a joining script the width only grows, so the first wide length
        // there is searched for; from that character on, each length is measured in turn.
        const QStringView rest = piece.sliced(start);
        const qsizetype joining = nextJoiningCharacter(piece, start);
        const qsizetype steadyLength =
            joining < 0 ? limitLength - 1 : std::min(limitLength - 1, joining - start);
        qsizetype wide = 0;
        qsizetype measuredCount = 0;
        if (reachCluster(1, steadyLength)) {
            wide = firstWideCount(surface, rest, steadyLength, wrapLimit);
            measuredCount = clustersWithin(steadyLength);
        }
        for (qsizetype k = measuredCount + 1; wide == 0 && reachCluster(k, limitLength - 1); ++k) {
            if (width(surface, rest.first(clusterEnd(k))) >= wrapLimit)
                wide = k;
        }
        if (wide > 0)
            x = clusterEnd(wide);
    }

    // 2. Back off to just before a blank, CR or LF, when more than one character follows, one
    //    cluster at a time.
    const qsizetype grown = x;
    if (y + x < length) {
        while (x > 0 && !isBreakCharacter(piece[y + x - 1]) &&
               !(stops.backOffStop > 0 && y + x == stops.backOffStop)) {
            const qsizetype before = previousLineEnd(m_lineClusters, piece, start + x);
            x = before > start ? before - start : 0;
        }
    }
    m_lineClusters = nullptr;
    m_linePiece = {};

    // 3. No place to break: the grown candidate is the line.
    return x == 0 ? grown : x;
}

QString withoutLineBreaks(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c != u'\r' && c != u'\n')
            result.append(c);
    }
    return result;
}

qsizetype lastVisiblePosition(QStringView piece)
{
    qsizetype position = piece.size();
    while (position > 0 && (piece[position - 1] == u'\r' || piece[position - 1] == u'\n'))
        --position;
    return position;
}

QString printedLine(QStringView piece, qsizetype lineStart, qsizetype length)
{
    qsizetype from = std::max<qsizetype>(lineStart, 1) - 1;
    if (from >= piece.size() || length <= 0)
        return {};
    qsizetype count = std::min(length, piece.size() - from);
    const bool afterParagraph = from >= 2 && piece.sliced(from - 2, 2) == u"\r\n";
    if (from > 0 && piece[from] == u' ' && !afterParagraph) {
        ++from;
        --count;
    }
    return withoutLineBreaks(piece.sliced(from, count));
}
