#pragma once

#include "shell/Twips.h"

#include <QRect>
#include <QWidget>

// Positions of the contract-type dialogs' controls, in twips, converted at the window's own
// resolution.
struct TwipsRect {
    int left;
    int top;
    int width;
    int height;
};

inline void placeInTwips(QWidget& control, const TwipsRect& rect)
{
    const qreal dpi = control.logicalDpiX();
    control.setGeometry(twipsToPixels(rect.left, dpi), twipsToPixels(rect.top, dpi),
                        twipsToPixels(rect.width, dpi), twipsToPixels(rect.height, dpi));
}

inline void fixClientSizeInTwips(QWidget& window, int width, int height)
{
    const qreal dpi = window.logicalDpiX();
    window.setFixedSize(twipsToPixels(width, dpi), twipsToPixels(height, dpi));
}
