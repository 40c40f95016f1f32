#include "shell/MainWindow.h"
#include "shell/QtUiServices.h"
#include "store/AppContext.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Quillmere"_s);
    QApplication::setApplicationVersion(QStringLiteral(QUILLMERE_VERSION));

    QtUiServices ui;
    AppContext context(ui);

    // Start-up: the store must be known and open before the main window appears.
    if (!context.openDataStore())
        return 0;

    MainWindow mainWindow(context);
    mainWindow.show();
    return app.exec();
}
