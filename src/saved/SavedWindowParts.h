#pragma once

#include "shell/Twips.h"

#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>

// Small builders shared by the windows that list saved contracts. Controls stand where their
// positions in twips put them, converted at the window's own resolution.

namespace savedwindows {

struct TwipsRect {
    int left;
    int top;
    int width;
    int height;

    int right() const { return left + width; }
    int bottom() const { return top + height; }
};

inline QRect toPixels(const QWidget& window, const TwipsRect& rect)
{
    const qreal dpi = window.logicalDpiX();
    return QRect(twipsToPixels(rect.left, dpi), twipsToPixels(rect.top, dpi),
                 twipsToPixels(rect.width, dpi), twipsToPixels(rect.height, dpi));
}

inline QLabel* heading(QWidget& window, const QString& name, const QString& caption,
                       const TwipsRect& rect)
{
    auto* label = new QLabel(caption, &window);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(9.75);
    label->setFont(font);
    label->setGeometry(toPixels(window, rect));
    return label;
}

inline QListWidget* list(QWidget& window, const QString& name, const TwipsRect& rect,
                         QAbstractItemView::SelectionMode mode)
{
    auto* box = new QListWidget(&window);
    box->setObjectName(name);
    box->setSelectionMode(mode);
    box->setGeometry(toPixels(window, rect));
    return box;
}

inline QPushButton* button(QWidget& window, const QString& name, const QString& caption,
                           const TwipsRect& rect)
{
    auto* push = new QPushButton(caption, &window);
    push->setObjectName(name);
    push->setGeometry(toPixels(window, rect));
    return push;
}

// Fixes the size of the window's client area: `widthTwips` wide and tall enough for the lowest
// control and a margin below it.
inline void fitClientArea(QWidget& window, int widthTwips, int lowestBottomTwips)
{
    constexpr int margin = 120;
    window.setFixedSize(toPixels(window, {0, 0, widthTwips, lowestBottomTwips + margin}).size());
}

} // namespace savedwindows
