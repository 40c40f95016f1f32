/*
 * Runs the built program's `replace` command as a process of its own and checks its exit status,
 * its output and what it leaves in the store. init() sets up three contract types before each data
 * row, two of them holding "$310". The table-driven test reads the texts before and after the run
 * through the fixture's own connection and compares the two lists. The last test covers a run that
 * replaces some hits and refuses one.
 */
#include "ContractTypeFixture.h"
#include "ProgramRun.h"
#include "StoreFixture.h"
#include "store/ContractTypeTables.h"
#include "store/Store.h"

#include <QTest>

using namespace Qt::StringLiterals;

// `quillmere replace`, run from the built executable on a store file and on the server.
class TestReplaceCommand : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void outputAndExitStatus_data();
    void outputAndExitStatus();
    void refusedHitExitsOne();

private:
    ProgramRun quillmere(const QStringList& arguments) const;
    // The texts of type "Fees" as one list, for comparing before and after.
    QStringList feeTexts() const;
};

void TestReplaceCommand::init()
{
    QVERIFY(setUpFixture());
    QVERIFY(createContractTypeWithQuestions(*m_store, u"Fees"_s, u"Our fee is $310.\r\nDue in advance."_s,
                                            {u"Pay now?"_s}));
    // Gives "Fees" a second hit, in question 1, beside the one in its opening text. The table name
    // goes through quoteIdentifier() because a placeholder can stand only for a value.
    QVERIFY(m_store->exec(u"UPDATE %1 SET Fquests = ? WHERE Forder = 1"_s.arg(
                              quoteIdentifier(u"Fees"_s)),
                          {u"Pay $310 now?"_s}));
    QVERIFY(createContractTypeWithQuestions(*m_store, u"Casual"_s, u"Per day: $310."_s,
                                            {u"Days?"_s}));
    QVERIFY(createContractTypeWithQuestions(*m_store, u"Other"_s, u"No fee here."_s, {u"Hm?"_s}));
}

void TestReplaceCommand::cleanup()
{
    tearDownFixture();
}

ProgramRun TestReplaceCommand::quillmere(const QStringList& arguments) const
{
    return runProgram(QStringLiteral(QUILLMERE_EXECUTABLE),
                      QStringList{u"replace"_s, u"--store"_s, m_fixture->storePath()} + arguments,
                      m_fixture->folder(), programEnvironment(m_fixture->folder()));
}

// Covers all three types set up by init(), so a change to a type that should be left alone shows
// too. A null text becomes "-". If a type cannot be read, the list holds only the failure message.
// Answer captions are not included.
QStringList TestReplaceCommand::feeTexts() const
{
    QStringList texts;
    for (const QString& type : {u"Fees"_s, u"Casual"_s, u"Other"_s}) {
        const Result<QList<ContractTypeRow>> rows = contractTypeRows(*m_store, type);
        if (!rows)
            return {rows.failure().message};
        for (const ContractTypeRow& row : *rows)
            texts << row.fquests.value_or(u"-"_s) << row.fend.value_or(u"-"_s);
    }
    return texts;
}

void TestReplaceCommand::outputAndExitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<bool>("changes");

    // Expected in the order the command prints: Casual before Fees, although Fees is created
    // first, and the opening text before the questions. Only the line with the hit is shown, so
    // "Due in advance." is absent.
    const QString feeLines =
        u"Casual: opening text: Per day: $310. -> Per day: $330.\n"
        "Fees: opening text: Our fee is $310. -> Our fee is $330.\n"
        "Fees: question 1: Pay $310 now? -> Pay $330 now?\n"_s;
    // One hit in Casual and two in Fees make 3 replacements in 2 types; Other has none.
    QTest::newRow("replaced") << QStringList{u"--find"_s, u"$310"_s, u"--replace"_s, u"$330"_s}
                              << 0
                              << feeLines + u"3 replacements in 2 contract types.\n"_s << true;
    // A dry run prints the same lines without the closing count, and the store must stay as it
    // was.
    QTest::newRow("dry run") << QStringList{u"--find"_s, u"$310"_s, u"--replace"_s, u"$330"_s,
                                            u"--dry-run"_s}
                             << 0 << feeLines << false;
    QTest::newRow("chosen types")
        << QStringList{u"--find"_s, u"$310"_s, u"--replace"_s, u"$330"_s, u"--type"_s,
                       u"casual"_s, u"--dry-run"_s}
        << 0 << u"Casual: opening text: Per day: $310. -> Per day: $330.\n"_s << false;
    // The stored text breaks the line with \r\n, yet a phrase with a plain \n must match it. The
    // output shows the break as an arrow, keeping each hit on one line.
    QTest::newRow("line break in the phrase")
        << QStringList{u"--find"_s, u"$310.\nDue"_s, u"--replace"_s, u"$330. Due"_s}
        << 0
        << u"Fees: opening text: Our fee is $310.\u21b5Due in advance. -> Our fee is $330. Due "
           "in advance.\n1 replacement in 1 contract type.\n"_s
        << true;
    QTest::newRow("match case finds nothing")
        << QStringList{u"--find"_s, u"OUR FEE"_s, u"--replace"_s, u"x"_s, u"--match-case"_s}
        << 1 << QString() << false;
    // "$31" occurs only inside "$310", where a digit follows it, so it is no whole word.
    QTest::newRow("whole words find nothing")
        << QStringList{u"--find"_s, u"$31"_s, u"--replace"_s, u"x"_s, u"--whole-words"_s} << 1
        << QString() << false;
    QTest::newRow("unknown type") << QStringList{u"--find"_s, u"a"_s, u"--replace"_s, u"b"_s,
                                                 u"--type"_s, u"Nope"_s}
                                  << 1 << QString() << false;
    // From here on the command line itself is at fault, which gives status 2; the rows above give
    // 1 when nothing is found or the type is unknown.
    QTest::newRow("no find") << QStringList{u"--replace"_s, u"b"_s} << 2 << QString() << false;
    QTest::newRow("empty find") << QStringList{u"--find"_s, QString(), u"--replace"_s, u"b"_s}
                                << 2 << QString() << false;
    QTest::newRow("no replace") << QStringList{u"--find"_s, u"a"_s} << 2 << QString() << false;
    QTest::newRow("unknown option")
        << QStringList{u"--find"_s, u"a"_s, u"--replace"_s, u"b"_s, u"--all"_s} << 2 << QString()
        << false;
}

void TestReplaceCommand::outputAndExitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(bool, changes);

    // Has to be read before the run, as the program writes to the same store.
    const QStringList before = feeTexts();
    const ProgramRun run = quillmere(arguments);
    QVERIFY2(run.status == status, qPrintable(u"%1\n%2"_s.arg(run.status).arg(run.err)));
    QCOMPARE(run.out, out);
    if (status != 0)
        QVERIFY(!run.err.isEmpty());
    QCOMPARE(feeTexts() != before, changes);
}

void TestReplaceCommand::refusedHitExitsOne()
{
    // A caption one character short of its limit cannot take a longer text.
    QVERIFY(m_store->exec(u"UPDATE %1 SET Fansw1 = ? WHERE Forder = 1"_s.arg(
                              quoteIdentifier(u"Other"_s)),
                          {QString(146, u'x') + u"$310"_s}));
    // The caption is 146 + 4 = 150 characters, and "$3300" would make it 151. The three hits in
    // Fees and Casual are still replaced, but the one refusal is enough for status 1.
    const ProgramRun run = quillmere({u"--find"_s, u"$310"_s, u"--replace"_s, u"$3300"_s});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.out.contains(u"3 replacements in 2 contract types. 1 not replaced."_s),
             qPrintable(run.out));
    QVERIFY2(run.err.contains(u"Not replaced: Other: question 1, answer 1's caption: would be "
                              "longer than the 150 characters it can hold"_s),
             qPrintable(run.err));
    const Result<QList<ContractTypeRow>> rows = contractTypeRows(*m_store, u"Other"_s);
    QVERIFY(rows);
    // The refused caption must be kept whole, neither cut to fit nor partly replaced.
    QCOMPARE(rows->at(1).fansw[0], QString(146, u'x') + u"$310"_s);
}

QTEST_GUILESS_MAIN(TestReplaceCommand)
#include "tst_replacecommand.moc"
