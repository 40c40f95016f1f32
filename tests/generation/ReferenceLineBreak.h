#pragma once

#include "generation/OutputSurface.h"

#include <QList>
#include <QString>
#include <QTextBoundaryFinder>

// The line-breaking rule written out step by step, measuring every candidate in turn. It is slow
// on purpose: the fast LineBreaker is held against it line by line.
//
// Lengths step from one whole character (grapheme cluster) to the next: a line never ends inside
// a surrogate pair, between a letter and its combining marks or inside an emoji sequence. CR and
// LF, never printed, count as characters of their own, also when they make a pair.
struct ReferenceBreak {
    qsizetype length = 0;
    qint64 measurements = 0;
};

inline ReferenceBreak referenceBreakLine(const OutputSurface& surface, const QString& s,
                                         qsizetype y, double wrapLimit, qsizetype growStop = 0,
                                         qsizetype backOffStop = 0)
{
    const qsizetype l = s.size();
    qint64 measurements = 0;

    // The lengths a line from y may have: up to each cluster boundary after its start.
    QList<qsizetype> lengths{0};
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, s);
    for (qsizetype end = y; end <= l; ++end) {
        clusters.setPosition(end);
        if (clusters.isAtBoundary() || (s.at(end - 1) == u'\r' && s.at(end) == u'\n'))
            lengths << end - (y - 1);
    }

    const auto candidate = [&](qsizetype x) { return s.mid(y - 1, x); };
    const auto narrower = [&](qsizetype x) {
        ++measurements;
        return surface.textWidth(candidate(x)) < wrapLimit;
    };
    const auto isBreak = [](QChar c) { return c == u' ' || c == u'\n' || c == u'\r'; };

    // 1. Grow, one cluster at a time.
    qsizetype k = 1;
    const auto x = [&] { return lengths.at(k); };
    while (!candidate(x()).endsWith(QStringLiteral("\r\n")) && y + x() <= l && narrower(x()) &&
           !(growStop > 0 && y + x() == growStop))
        ++k;
    // 2. Back off, one cluster at a time.
    const qsizetype saved = k;
    if (y + x() < l) {
        while (!isBreak(s.at(y + x() - 1)) && k > 0 && !(backOffStop > 0 && y + x() == backOffStop))
            --k;
    }
    // 3. Nowhere to break.
    if (k == 0)
        k = saved;
    return {x(), measurements};
}
