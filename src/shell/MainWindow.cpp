/*
 * Builds the program's main window, which keeps only a reference to the context, so the context
 * must outlive it, and centres it on the primary screen.
 */
#include "shell/MainWindow.h"

#include "shell/Twips.h"
#include "store/AppContext.h"

#include <QGuiApplication>
#include <QScreen>

using namespace Qt::StringLiterals;

MainWindow::MainWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent), m_context(context)
{
    setObjectName(u"MainForm"_s);
    setWindowTitle(u"Quillmere"_s);

    // 6720 x 4920 twips, centred on the screen.
    const qreal dpi = logicalDpiX();
    // At 96 dpi this gives 448 x 328 pixels.
    resize(twipsToPixels(6720, dpi), twipsToPixels(4920, dpi));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}
