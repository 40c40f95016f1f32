#pragma once

#include "generation/OutputSurface.h"

#include <QString>

// The line-breaking rule written out step by step, measuring every candidate in turn. It is slow
// on purpose: the fast LineBreaker is held against it line by line.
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
    const auto candidate = [&](qsizetype x) { return s.mid(y - 1, x); };
    const auto narrower = [&](qsizetype x) {
        ++measurements;
        return surface.textWidth(candidate(x)) < wrapLimit;
    };
    const auto isBreak = [](QChar c) { return c == u' ' || c == u'\n' || c == u'\r'; };

    // 1. Grow.
    qsizetype x = 1;
    while (!candidate(x).endsWith(QStringLiteral("\r\n")) && y + x <= l && narrower(x) &&
           !(growStop > 0 && y + x == growStop))
        ++x;
    // 2. Back off.
    const qsizetype saved = x;
    if (y + x < l) {
        while (!isBreak(s.at(y + x - 1)) && x > 0 && !(backOffStop > 0 && y + x == backOffStop))
            --x;
    }
    // 3. Nowhere to break.
    if (x == 0)
        x = saved;
    return {x, measurements};
}
