#pragma once

#include <QtGlobal>

// Window and drawing positions are given in twips: 1440 to the inch.
inline constexpr int twipsPerInch = 1440;

inline int twipsToPixels(int twips, qreal dotsPerInch)
{
    return qRound(twips * dotsPerInch / twipsPerInch);
}

inline int pixelsToTwips(int pixels, qreal dotsPerInch)
{
    return qRound(pixels * twipsPerInch / dotsPerInch);
}
