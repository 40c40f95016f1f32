#pragma once

#include <QGuiApplication>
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
