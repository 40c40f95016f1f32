// Another program writing to a store file, for the tests of a restore (tst_storebackup):
//
//     store_writer saves <store>   saves "Save 1", "Save 2", ... one after another, a few
//                                  milliseconds apart, for ever; prints each number once the
//                                  save is done. A save refused because the store is busy is
//                                  tried again under the same number.
//     store_writer hold <store>    begins a change large enough for the engine to write part of
//                                  it into the store file before the end, prints "holding" and
//                                  waits, the change unfinished, until it is killed.
//     store_writer claim <file>    claims <file> as the working file of a run (a backup, a new
//                                  store, a copy or an export on its way), writes into it, prints
//                                  "holding" and waits until it is killed.
//
// Any other failure is printed on stderr and ends the program with status 1.

#include "saved/SavedContracts.h"
#include "store/Store.h"
#include "store/WorkingFile.h"

#include <QCoreApplication>
#include <QFile>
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

int claim(const QString& path)
{
    WorkingFile working;
    QString error;
    if (!working.claim(path, true, &error))
        return fail(Failure{error, path});
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(4096, 'w')) != 4096)
        return fail(Failure{file.errorString(), path});
    file.close();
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
    const QStringList modes{u"saves"_s, u"hold"_s, u"claim"_s};
    if (arguments.size() != 3 || !modes.contains(arguments.at(1))) {
        std::fprintf(stderr, "usage: store_writer saves|hold <store> | claim <file>\n");
        return 2;
    }
    if (arguments.at(1) == u"claim"_s)
        return claim(arguments.at(2));
    Store store;
    if (const Result<void> opened = store.open(arguments.at(2)); !opened)
        return fail(opened.failure());
    return arguments.at(1) == u"saves"_s ? saves(store) : hold(store);
}
