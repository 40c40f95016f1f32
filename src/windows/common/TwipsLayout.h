#pragma once

#include "common/Twips.h"

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <utility>

// A rectangle in twips, measured from the top left corner of a window's client area.
struct TwipsRect {
    int left;
    int top;
    int width;
    int height;

    int right() const { return left + width; }
    int bottom() const { return top + height; }
};

// Sizes and places one window and its controls in twips. Horizontal lengths are converted at the
// window's horizontal resolution and vertical ones at its vertical resolution, both read when the
// builder is made. Every window that gives sizes in twips goes through this.
class TwipsLayout {
public:
    explicit TwipsLayout(QWidget& window)
        : m_window(window), m_dpiX(window.logicalDpiX()), m_dpiY(window.logicalDpiY())
    {
    }

    // Pixels for a horizontal or a vertical length in twips.
    int horizontal(int twips) const { return twipsToPixels(twips, m_dpiX); }
    int vertical(int twips) const { return twipsToPixels(twips, m_dpiY); }

    QSize size(int widthTwips, int heightTwips) const
    {
        return {horizontal(widthTwips), vertical(heightTwips)};
    }

    QRect rect(const TwipsRect& twips) const
    {
        return {horizontal(twips.left), vertical(twips.top), horizontal(twips.width),
                vertical(twips.height)};
    }

    QMargins margins(int left, int top, int right, int bottom) const
    {
        return {horizontal(left), vertical(top), horizontal(right), vertical(bottom)};
    }

    // The same margin on every side.
    QMargins margins(int twips) const { return margins(twips, twips, twips, twips); }

    // The window's present size in twips.
    QSize windowSizeInTwips() const
    {
        return {pixelsToTwips(m_window.width(), m_dpiX), pixelsToTwips(m_window.height(), m_dpiY)};
    }

    void resizeWindow(int widthTwips, int heightTwips) const
    {
        m_window.resize(size(widthTwips, heightTwips));
    }

    void fixWindowSize(int widthTwips, int heightTwips) const
    {
        m_window.setFixedSize(size(widthTwips, heightTwips));
    }

    // Moves `control` to `twips` and returns it.
    template <typename Control> Control* place(Control* control, const TwipsRect& twips) const
    {
        control->setGeometry(rect(twips));
        return control;
    }

    // Creates a control on the window, named `name` and standing at `twips`. `arguments` go to its
    // constructor ahead of the parent window (a caption, for instance).
    template <typename Control, typename... Arguments>
    Control* add(const QString& name, const TwipsRect& twips, Arguments&&... arguments) const
    {
        auto* control = new Control(std::forward<Arguments>(arguments)..., &m_window);
        control->setObjectName(name);
        return place(control, twips);
    }

private:
    QWidget& m_window;
    qreal m_dpiX;
    qreal m_dpiY;
};
