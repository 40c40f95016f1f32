#pragma once

#include "common/TwipsLayout.h"
#include "common/WindowPlacement.h"

#include <QAbstractItemView>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QString>
#include <QStyle>
#include <QWidget>

// The look shared by the windows that list saved contracts: bold headings over lists that grow
// with the window, and a window that opens large enough to show whole entries.

namespace savedwindows {

inline QLabel* heading(QWidget& window, const QString& name, const QString& caption)
{
    auto* label = new QLabel(caption, &window);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(9.75);
    label->setFont(font);
    return label;
}

inline QListWidget* list(QWidget& window, const QString& name,
                         QAbstractItemView::SelectionMode mode)
{
    auto* box = new QListWidget(&window);
    box->setObjectName(name);
    box->setSelectionMode(mode);
    return box;
}

// The width a list needs to show its longest entry whole, its frame and scroll bar included.
inline int widthForEntries(QListWidget& box)
{
    // Measured in the font and style the list will be shown with.
    box.ensurePolished();
    return box.sizeHintForColumn(0) + 2 * box.frameWidth() +
           box.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
}

} // namespace savedwindows
