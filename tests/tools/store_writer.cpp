// Another program writing to a store file, for the tests of a restore (tst_storebackup):
//
//     store_writer saves <store>   saves "Save 1", "Save 2", ... one after another, a few
//                                  milliseconds apart, for ever; prints each number once the
//                                  save is done. A save refused because the store is busy is
//                                  tried again under the same number.
//     store_writer hold <store>    begins a change large enough for the engine to write part of
//                                  it into the store file before the end, prints "holding" and
//                                  waits, the change unfinished, until it is killed.
//
// Any other failure is printed on stderr and ends the program with status 1.

#include "saved/SavedContracts.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

int fail(const Failure& failure)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(failure.message));
    return 1;
}

int saves(Store& store)
{
    for (int number = 1;; ++number) {
        for (;;) {
            const Result<void> saved = writeSavedContract(
                store, {u"Save %1"_s.arg(number), u"Fees"_s, {1, 2}}, SavedContractWrite::New);
            if (saved)
                break;
            if (!saved.failure().isStoreBusy())
                return fail(saved.failure());
        }
        std::printf("%d\n", number);
        std::fflush(stdout);
        QThread::msleep(3);
    }
}

int hold(Store& store)
{
    // A cache of a few pages makes the engine write changed pages into the file before the end
    // of the change, the original pages kept in the journal.
    Result<void> done = store.exec(u"PRAGMA cache_size = 8"_s);
    if (done)
        done = store.transaction();
    if (done)
        done = store.exec(u"CREATE TABLE Filler (Text TEXT)"_s);
    for (int row = 0; done && row < 400; ++row)
        done = store.exec(u"INSERT INTO Filler (Text) VALUES (?)"_s, {QString(2000, u'f')});
    if (done)
        done = store.exec(u"UPDATE Contracts SET Ftype = ?"_s, {u"Gone"_s});
    if (!done)
        return fail(done.failure());
    std::printf("holding\n");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3 || (arguments.at(1) != u"saves"_s && arguments.at(1) != u"hold"_s)) {
        std::fprintf(stderr, "usage: store_writer saves|hold <store>\n");
        return 2;
    }
    Store store;
    if (const Result<void> opened = store.open(arguments.at(2)); !opened)
        return fail(opened.failure());
    return arguments.at(1) == u"saves"_s ? saves(store) : hold(store);
}
