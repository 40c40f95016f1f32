#pragma once

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

// The frame of a dialog of fixed size: a title bar with a close box only.
inline constexpr Qt::WindowFlags fixedDialogFlags =
    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
    Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Places a window in the middle of the screen it is on (the primary screen when it has none yet).
inline void centreOnScreen(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

// Places a dialog in the middle of the window that owns it (shown or not yet), or of the screen
// when it has no owner.
inline void centreOnOwner(QWidget& dialog)
{
    const QWidget* owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    if (!owner) {
        centreOnScreen(dialog);
        return;
    }
    QRect frame = dialog.frameGeometry();
    frame.moveCenter(owner->frameGeometry().center());
    dialog.move(frame.topLeft());
}

// Sizes a window laid out by its layout: at least `designed`, which stays the smallest the user
// can make it, and wider by what `control` lacks to show `contentWidth` pixels, but never larger
// than most of the screen.
inline void openLargeEnough(QWidget& window, const QSize& designed, const QWidget& control,
                            int contentWidth)
{
    window.setMinimumSize(designed);
    window.resize(designed.expandedTo(window.sizeHint()));
    if (QLayout* layout = window.layout())
        layout->activate();
    int width = window.width() + qMax(0, contentWidth - control.width());
    int height = window.height();
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QSize available = screen->availableGeometry().size();
        width = qMin(width, qMax(designed.width(), available.width() * 9 / 10));
        height = qMin(height, qMax(designed.height(), available.height() * 9 / 10));
    }
    window.resize(width, height);
}
