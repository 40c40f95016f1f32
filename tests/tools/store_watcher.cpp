// Another program watching a store, for the tests of change notifications (tst_storewatcher):
//
//     store_watcher <store>   watches the store, prints "watching" once it does, then one line
//                             per change it hears of: "types" when contract types may have been
//                             made or removed, "type <name>" when a type's rows may have changed
//                             ("type *" when any type may have).
//
// It runs until it is killed. A store that cannot be opened is printed on stderr and ends the
// program with status 1.

#include "store/Store.h"
#include "store/StoreWatcher.h"

#include <QCoreApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void printLine(const QString& line)
{
    std::fprintf(stdout, "%s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: store_watcher <store>\n");
        return 2;
    }
    Store store;
    if (const Result<void> opened = store.open(arguments.at(1)); !opened) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(opened.failure().message));
        return 1;
    }
    StoreWatcher watcher(store);
    QObject::connect(&watcher, &StoreWatcher::contractTypesChanged, [] { printLine(u"types"_s); });
    QObject::connect(&watcher, &StoreWatcher::contractTypeChanged, [](const QString& type) {
        printLine(u"type "_s + (type.isEmpty() ? u"*"_s : type));
    });
    watcher.start();
    printLine(u"watching"_s);
    return app.exec();
}
