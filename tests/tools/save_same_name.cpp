// One desk of the two-desk save test: save_same_name LOCATION NAME TYPE GO-FILE
//
// Opens the store, finds NAME free as the save dialog does, prints "ready", waits until GO-FILE
// exists and then saves a contract of TYPE under NAME as a new name. Prints "saved" (exit 0), the
// message the user would see when another desk took the name meanwhile (exit 3), or the failure
// (exit 1).
#include "saved/SavedContracts.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 5) {
        std::fputs("usage: save_same_name LOCATION NAME TYPE GO-FILE\n", stderr);
        return 2;
    }
    const QString& name = arguments.at(2);
    Store store;
    if (const Result<void> opened = store.open(arguments.at(1)); !opened) {
        std::printf("%s\n", qPrintable(opened.failure().message));
        return 1;
    }
    const Result<bool> exists = savedContractExists(store, name);
    if (!exists || *exists) {
        std::printf("the name is not free to begin with\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    while (!QFileInfo::exists(arguments.at(4)))
        QThread::msleep(2);

    const Result<void> saved =
        writeSavedContract(store, {name, arguments.at(3), {1, 2}}, SavedContractWrite::New);
    if (saved) {
        std::printf("saved\n");
        return 0;
    }
    if (saved.failure().isDuplicateKey()) {
        std::printf("%s\n", qPrintable(nameJustTakenMessage(name)));
        return 3;
    }
    std::printf("%s\n", qPrintable(saved.failure().message));
    return 1;
}
