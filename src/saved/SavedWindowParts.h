#pragma once

#include "shell/TwipsLayout.h"

#include <QAbstractItemView>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QScreen>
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

// The window's first size: at least `designed`, and wider by what `list` lacks to show
// `contentWidth`, but never wider than most of the screen. The designed size stays the smallest
// the user can make it.
inline void openLargeEnough(QWidget& window, const QSize& designed, const QWidget& list,
                            int contentWidth)
{
    window.setMinimumSize(designed);
    window.resize(designed);
    if (QLayout* layout = window.layout())
        layout->activate();
    int width = window.width() + qMax(0, contentWidth - list.width());
    int height = qMax(designed.height(), window.sizeHint().height());
    if (const QScreen* screen =
            window.screen() ? window.screen() : QGuiApplication::primaryScreen()) {
        const QSize available = screen->availableGeometry().size();
        width = qMin(width, qMax(designed.width(), available.width() * 9 / 10));
        height = qMin(height, qMax(designed.height(), available.height() * 9 / 10));
    }
    window.resize(width, height);
}

} // namespace savedwindows
