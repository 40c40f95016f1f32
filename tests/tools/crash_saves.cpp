// Kills a program that saves and deletes saved contracts at random moments and checks after each
// kill that the store is whole: the engine's integrity check passes and every saved contract is
// either whole or absent, never half written.
//
//     crash_saves <folder> [rounds]     the check: a new store in <folder>, `rounds` kills (100)
//     crash_saves --work <store>        the program that is killed: saves and deletes for ever

#include "RawStoreAccess.h"
#include "saved/SavedContracts.h"
#include "store/Store.h"
#include "store/StoreFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int contractCount = 12;

QString contractName(int n)
{
    return u"Contract %1"_s.arg(n);
}

// Contract n always has n + 1 answers; one save writes every answer with the same number, so a
// contract is whole exactly when it has n + 1 answers that are all alike.
qsizetype answerCount(int n)
{
    return n + 1;
}

int work(const QString& path)
{
    Store store;
    if (const Result<void> opened = store.open(path); !opened) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(opened.failure().message));
        return 1;
    }
    QRandomGenerator random(QRandomGenerator::global()->generate());
    while (true) {
        const int n = int(random.bounded(contractCount));
        if (random.bounded(3) == 0) {
            static_cast<void>(deleteSavedContract(store, contractName(n)));
            continue;
        }
        const auto answer = qint16(1 + random.bounded(7));
        static_cast<void>(writeSavedContract(
            store, {contractName(n), u"Fees"_s, QList<Answer>(answerCount(n), answer)}));
    }
}

// Why the store is not whole, or empty text when it is.
QString storeProblem(const QString& path, qsizetype& contracts)
{
    Store store;
    if (const Result<void> opened = store.open(path); !opened)
        return opened.failure().message;
    QSqlQuery check(RawStoreAccess::database(store));
    if (!check.exec(u"PRAGMA integrity_check"_s) || !check.next())
        return store.failure(check).message;
    if (check.value(0).toString() != u"ok"_s)
        return u"integrity_check: "_s + check.value(0).toString();

    const Result<QStringList> names = savedContractNames(store);
    if (!names)
        return names.failure().message;
    contracts = names->size();
    for (int n = 0; n < contractCount; ++n) {
        const Result<std::optional<SavedContract>> loaded =
            loadSavedContract(store, contractName(n));
        if (!loaded)
            return loaded.failure().message;
        if (!*loaded)
            continue;
        const QList<Answer>& answers = (*loaded)->chosenAnswers;
        if (answers.size() != answerCount(n) || answers.count(answers.value(0)) != answers.size())
            return u"%1 is half written: %2 answer(s)"_s.arg(contractName(n),
                                                             QString::number(answers.size()));
    }
    // No answers are left behind by a contract that is gone.
    QSqlQuery orphans(RawStoreAccess::database(store));
    if (!orphans.exec(u"SELECT count(*) FROM ContractDetail WHERE ContractName NOT IN "
                      "(SELECT Fname FROM Contracts)"_s) ||
        !orphans.next())
        return store.failure(orphans).message;
    if (orphans.value(0).toLongLong() != 0)
        return u"%1 answer row(s) without their contract"_s.arg(orphans.value(0).toLongLong());
    return {};
}

int check(const QString& folder, int rounds)
{
    const QString path = QDir(folder).filePath(u"crash.dkt"_s);
    QFile::remove(path);
    if (const Result<void> created = createStoreFile(path); !created) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(created.failure().message));
        return 1;
    }
    QRandomGenerator random(QRandomGenerator::global()->generate());
    qsizetype seen = 0; // saved contracts found after the kills, all told
    for (int round = 1; round <= rounds; ++round) {
        QProcess worker;
        worker.start(QCoreApplication::applicationFilePath(), {u"--work"_s, path});
        if (!worker.waitForStarted()) {
            std::fprintf(stderr, "The worker did not start: %s\n",
                         qUtf8Printable(worker.errorString()));
            return 1;
        }
        QThread::msleep(50 + random.bounded(250));
        if (worker.state() != QProcess::Running) {
            std::fprintf(stderr, "The worker stopped by itself: %s\n",
                         worker.readAllStandardError().constData());
            return 1;
        }
        worker.kill(); // SIGKILL: no chance to finish a transaction or close the store
        worker.waitForFinished();
        qsizetype contracts = 0;
        if (const QString problem = storeProblem(path, contracts); !problem.isEmpty()) {
            std::fprintf(stderr, "After kill %d: %s\n", round, qUtf8Printable(problem));
            return 1;
        }
        seen += contracts;
    }
    // A worker that never got to save would make every check pass without testing anything.
    if (seen == 0) {
        std::fprintf(stderr, "No saved contract was ever found: the worker did not work\n");
        return 1;
    }
    std::printf("%d kills, the store whole after each (%lld saved contracts checked)\n", rounds,
                static_cast<long long>(seen));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments.at(1) == u"--work"_s)
        return work(arguments.at(2));
    if (arguments.size() == 2 || arguments.size() == 3) {
        bool ok = true;
        const int rounds = arguments.size() == 3 ? arguments.at(2).toInt(&ok) : 100;
        if (ok && rounds > 0)
            return check(arguments.at(1), rounds);
    }
    std::fprintf(stderr, "usage: crash_saves <folder> [rounds] | crash_saves --work <store>\n");
    return 2;
}
