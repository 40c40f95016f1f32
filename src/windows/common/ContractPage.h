#pragma once

#include "common/Twips.h"

#include <QSizeF>
#include <QWidget>

// The contract window's page is its whole client area; the window opens at this size in twips.
// The editors' preview lays its pages out at the same size.
constexpr int contractWindowWidth = 9480;
constexpr int contractWindowHeight = 5820;

// The page area's size in twips when a contract window opens, at the resolution of `widget`
// (whole pixels, as the window gets them).
inline QSizeF contractPageSizeInTwips(const QWidget& widget)
{
    const int dpiX = widget.logicalDpiX();
    const int dpiY = widget.logicalDpiY();
    return {twipsToPixels(contractWindowWidth, dpiX) * qreal(twipsPerInch) / dpiX,
            twipsToPixels(contractWindowHeight, dpiY) * qreal(twipsPerInch) / dpiY};
}
