#include "generation/LineBreaker.h"

#include "generation/OutputSurface.h"

#include <algorithm>
#include <cmath>

namespace {

// Widths kept per cache generation; two generations are kept.
constexpr qsizetype cacheGenerationSize = 16384;

// First guess of a line's length in characters before any line has been measured.
constexpr double firstGuess = 16;

} // namespace

void LineBreaker::clearCache()
{
    m_widths.clear();
    m_olderWidths.clear();
    m_scan = {};
}

void LineBreaker::startPiece(const QString& piece)
{
    m_scan = {};
    m_scan.piece = piece;
}

// The position (from 0) of the first CR LF at or after `from` in `piece`, or -1.
qsizetype LineBreaker::nextLineBreak(QStringView piece, qsizetype from)
{
    const bool announced =
        m_scan.piece.constData() == piece.data() && m_scan.piece.size() == piece.size();
    if (!announced)
        return piece.indexOf(u"\r\n", from);

    // The last search found the first CR LF at or after its own start, so it is still the first
    // one at or after any later start that does not pass it (and "none" stays none).
    const bool stillValid = m_scan.found != LineBreakScan::notSearched && from >= m_scan.from &&
                            (m_scan.found < 0 || m_scan.found >= from);
    if (!stillValid)
        m_scan.found = piece.indexOf(u"\r\n", from);
    m_scan.from = from;
    return m_scan.found;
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
    m_charWidthEstimate = 0;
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

// The smallest length X in 1..maxLength (maxLength >= 1) whose first X characters of `rest` are no
// longer narrower than the limit; 0 when every such length is narrower.
//
// Lengths are bracketed: every length up to `low` is narrower (low 0: none measured yet), and
// `high`, once found, is not. Guesses come from the widths measured so far, as if every character
// were as wide as their average; a guess that does not halve the bracket is followed by a plain
// halving, so the search stays logarithmic whatever the text.
qsizetype LineBreaker::firstWideLength(const OutputSurface& surface, QStringView rest,
                                       qsizetype maxLength, double wrapLimit)
{
    qsizetype low = 0;
    double lowWidth = 0;
    qsizetype high = 0;
    double highWidth = 0;
    qsizetype upwardStep = 1;
    qsizetype spanBefore = 0;

    const auto clampedGuess = [](double guess, qsizetype from, qsizetype to) {
        if (!(guess >= double(from))) // also catches NaN
            return from;
        if (guess >= double(to))
            return to;
        return qsizetype(guess);
    };

    const double estimate =
        m_charWidthEstimate > 0 ? std::ceil(wrapLimit / m_charWidthEstimate) : firstGuess;
    qsizetype guess = clampedGuess(estimate, 1, maxLength);

    while (true) {
        const double measured = width(surface, rest.first(guess));
        if (measured >= wrapLimit) {
            high = guess;
            highWidth = measured;
        } else {
            low = guess;
            lowWidth = measured;
        }

        if (high == 0) {
            // Still narrower: go further, by at least a doubling step.
            if (low == maxLength)
                return 0;
            double next = double(low + upwardStep);
            if (lowWidth > 0)
                next = std::max(next, std::ceil(double(low) * wrapLimit / lowWidth));
            upwardStep *= 2;
            guess = clampedGuess(next, low + 1, maxLength);
            continue;
        }

        const qsizetype span = high - low;
        if (span <= 1) {
            m_charWidthEstimate = highWidth / double(high);
            return high;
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

    // 1. Grow. Apart from the width, the growth stops at the first of: the candidate reaching the
    //    end of the piece, ending with CR LF, reaching the stop position.
    qsizetype limitLength = length - y + 1;
    if (y <= length) {
        const qsizetype crlf = nextLineBreak(piece, y - 1);
        if (crlf >= 0)
            limitLength = std::min(limitLength, crlf + 2 - (y - 1));
    }
    if (stops.growStop > y)
        limitLength = std::min(limitLength, stops.growStop - y);
    limitLength = std::max<qsizetype>(limitLength, 1);

    qsizetype x = limitLength;
    if (limitLength > 1) {
        // Only the lengths before it are measured: at limitLength the growth stops anyway.
        const qsizetype wide =
            firstWideLength(surface, piece.sliced(y - 1), limitLength - 1, wrapLimit);
        if (wide > 0)
            x = wide;
    }

    // 2. Back off to just before a blank, CR or LF, when more than one character follows.
    const qsizetype grown = x;
    if (y + x < length) {
        while (x > 0 && !isBreakCharacter(piece[y + x - 1]) &&
               !(stops.backOffStop > 0 && y + x == stops.backOffStop))
            --x;
    }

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
    const qsizetype from = std::max<qsizetype>(lineStart, 1) - 1;
    if (from >= piece.size() || length <= 0)
        return {};
    return withoutLineBreaks(piece.sliced(from, std::min(length, piece.size() - from)));
}
