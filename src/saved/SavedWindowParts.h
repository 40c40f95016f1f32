#pragma once

#include "shell/TwipsLayout.h"

#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QString>

// The look shared by the windows that list saved contracts: bold headings over lists, and a
// client area that ends a margin below its lowest control.

namespace savedwindows {

inline QLabel* heading(const TwipsLayout& twips, const QString& name, const QString& caption,
                       const TwipsRect& rect)
{
    auto* label = twips.add<QLabel>(name, rect, caption);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(9.75);
    label->setFont(font);
    return label;
}

inline QListWidget* list(const TwipsLayout& twips, const QString& name, const TwipsRect& rect,
                         QAbstractItemView::SelectionMode mode)
{
    auto* box = twips.add<QListWidget>(name, rect);
    box->setSelectionMode(mode);
    return box;
}

// Fixes the size of the window's client area: `widthTwips` wide and tall enough for the lowest
// control and a margin below it.
inline void fitClientArea(const TwipsLayout& twips, int widthTwips, int lowestBottomTwips)
{
    constexpr int margin = 120;
    twips.fixWindowSize(widthTwips, lowestBottomTwips + margin);
}

} // namespace savedwindows
