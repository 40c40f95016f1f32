#include "shell/MainWindow.h"
#include "shell/QtUiServices.h"
#include "shell/UserInfoDialog.h"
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
    // Shown while no usable store is set, before the main window exists; its Cancel leaves the
    // path unusable, so openDataStore() fails and the program ends.
    context.setUserInfoDialog(
        [](AppContext& appContext) { UserInfoDialog::showModal(appContext); });

    // Start-up: the store must be known and open before the main window appears.
    if (!context.openDataStore())
        return 0;

    MainWindow mainWindow(context);
    mainWindow.setUserInfoDialog([&] {
        // OK reopens the store; when the store it names cannot be opened the program ends.
        if (UserInfoDialog::showModal(context, &mainWindow) == UserInfoDialog::StoreUnavailable)
            QCoreApplication::exit(0);
    });
    mainWindow.show();
    return app.exec();
}
