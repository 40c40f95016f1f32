#pragma once

#include "shell/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// Gives a window its size in twips, converted at the window's own resolution.
inline void resizeInTwips(QWidget& window, int widthTwips, int heightTwips)
{
    const qreal dpi = window.logicalDpiX();
    window.resize(twipsToPixels(widthTwips, dpi), twipsToPixels(heightTwips, dpi));
}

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
