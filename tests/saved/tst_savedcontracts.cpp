/*
 * Exercises the life of a saved contract: naming and saving it, replacing it, reading it back,
 * listing, deleting, and checking it against its contract type. Each test starts on a store
 * holding the type "Enrolment" with three questions. A test queues the user's replies in
 * inputAnswers and messageAnswers before it saves; the save takes them in order, while the
 * prompts, box texts and messages are recorded for comparison. Results are mostly checked on the
 * raw table rows, so that an error in the reading functions cannot hide one in the writing.
 */
#include "InjectedFailures.h"
#include "RawStoreAccess.h"
#include "SavedFixture.h"
#include "ScriptedUiServices.h"
#include "StoreFixture.h"
#include "common/AppContext.h"
#include "generation/ExportFile.h"
#include "generation/GenerationState.h"
#include "saved/SaveContractDialogue.h"
#include "saved/SavedContracts.h"
#include "store/ContractTypeTables.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// These texts are compared to the letter, double spaces included, so a change of wording in the
// dialogue must be made here too.
const QString namePrompt = u"Please enter the name of the Contract."_s;
const QString tooLongPrompt = u"Name is too long, please try again."_s;
const QString replaceQuestion = u"This Contract already exists.  Do you want to replace it?"_s;
const QString saveFailed = u"Error occurred while saving contract.  Please try again."_s;

const QString enrolment = u"Enrolment"_s;
const QString smith = u"Smith family"_s;

} // namespace

// Saving, reading and deleting saved contracts on a real store, the user's answers scripted.
class TestSavedContracts : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so no test sees contracts stored by
    // another.
    void init();
    void cleanup();

    void savedRowsFollowTheResponseList();
    void nameLength_data();
    void nameLength();
    void replacing_data();
    void replacing();
    void cancelEndsQuietlyAndEmptyNameFails();
    void offeredNameIsReplacedOnlyOnYes_data();
    void offeredNameIsReplacedOnlyOnYes();
    void quotedNameRoundTrips();
    void failedWriteKeepsTheOldContract_data();
    void failedWriteKeepsTheOldContract();
    void contractWithoutAnswersIsSavedAndRead();
    void readingTakesQuestionOrderNotPositions();
    void unreadableAnswerMakesTheContractDamaged_data();
    void unreadableAnswerMakesTheContractDamaged();
    void deletingRemovesOnlyThatContract();
    void namesAreListedWithoutRegardToCase();
    void fillingTheGenerationState();
    void typeFit_data();
    void typeFit();
    void typeThatCannotBeReadIsNotCalledMissing();

private:
    Store& store() { return m_context->store(); }
    // Both overloads save without offering a name, so the first box comes up empty, and both drop
    // the name from the outcome. Tests that need either call saveContract themselves.
    SaveResult save(const QList<Answer>& chosenAnswers) { return save(enrolment, chosenAnswers); }
    SaveResult save(const QString& type, const QList<Answer>& chosenAnswers)
    {
        return saveContract(*m_context, type, chosenAnswers).result;
    }
};

void TestSavedContracts::init()
{
    // If this fails, QTest does not run the test function.
    QVERIFY(setUpFixture());
    QVERIFY(addContractType(store(), enrolment, 3));
}

void TestSavedContracts::cleanup()
{
    tearDownFixture();
}

void TestSavedContracts::savedRowsFollowTheResponseList()
{
    m_ui->inputAnswers << smith;
    // The place in the list becomes Question, counted from 0, and the value becomes Response: {2,
    // 1, 3} is stored as (0, 2), (1, 1), (2, 3).
    QCOMPARE(save({2, 1, 3}), SaveResult::Saved);

    QCOMPARE(m_ui->inputPrompts, QStringList{namePrompt});
    QVERIFY(m_ui->messages.isEmpty());
    QCOMPARE(contractsRows(store()), (QList<ContractsRow>{{smith, enrolment}}));
    QCOMPARE(detailRows(store()), (QList<DetailRow>{{smith, 0, 2}, {smith, 1, 1}, {smith, 2, 3}}));
}

void TestSavedContracts::nameLength_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("prompts");

    // Fifty characters is the longest name accepted, so the rows stand on both sides of that
    // limit. The list of prompts tells which side a row is on.
    const QString fifty(50, u'n');
    QTest::newRow("50 characters") << fifty << QStringList{namePrompt};
    QTest::newRow("51 characters") << fifty + u'n' << QStringList{namePrompt, tooLongPrompt};
    // Characters, not UTF-16 units: 50 letters outside the basic plane are 100 units.
    QString wide;
    for (int i = 0; i < 50; ++i)
        wide += QString::fromUcs4(U"\U0001D49C", 1);
    QTest::newRow("50 wide characters") << wide << QStringList{namePrompt};
    QTest::newRow("stored as typed") << u"  Smith family "_s << QStringList{namePrompt};
}

void TestSavedContracts::nameLength()
{
    QFETCH(QString, name);
    QFETCH(QStringList, prompts);

    // "Short" is queued for every row but taken only when the first name is refused and the box
    // comes back.
    m_ui->inputAnswers << name << u"Short"_s;
    QCOMPARE(save({1, 1, 1}), SaveResult::Saved);
    QCOMPARE(m_ui->inputPrompts, prompts);
    // One prompt means that the first name was accepted and must be stored unchanged, blanks at
    // both ends included.
    const QString stored = prompts.size() == 1 ? name : u"Short"_s;
    QCOMPARE(contractsRows(store()), (QList<ContractsRow>{{stored, enrolment}}));
    QCOMPARE(detailRows(store()).size(), 3);
}

void TestSavedContracts::replacing_data()
{
    QTest::addColumn<QString>("secondName");
    QTest::addColumn<MessageResult>("answer");
    QTest::addColumn<QList<ContractsRow>>("contracts");
    QTest::addColumn<QList<DetailRow>>("details");
    QTest::addColumn<QStringList>("prompts");

    // The replacement has two answers where the old contract had three. A replacement that only
    // overwrote matching rows would leave the old (2, 3) behind.
    const QList<DetailRow> newDetails{{smith, 0, 3}, {smith, 1, 3}};
    const QList<DetailRow> oldDetails{{smith, 0, 2}, {smith, 1, 1}, {smith, 2, 3}};
    QTest::newRow("Yes") << smith << MessageResult::Yes << QList<ContractsRow>{{smith, u"Fees"_s}}
                         << newDetails << QStringList{namePrompt, namePrompt};
    // No asks for a name again; the test then cancels, and nothing new is stored.
    QTest::newRow("No") << smith << MessageResult::No << QList<ContractsRow>{{smith, enrolment}}
                        << oldDetails << QStringList{namePrompt, namePrompt, namePrompt};
    // The key ignores letter case, so the name is offered for replacement and kept as typed.
    const QString lower = u"smith FAMILY"_s;
    // Both tables must take the new spelling; detail rows left under "Smith family" would show up
    // in this comparison.
    QTest::newRow("Yes, other case")
        << lower << MessageResult::Yes << QList<ContractsRow>{{lower, u"Fees"_s}}
        << QList<DetailRow>{{lower, 0, 3}, {lower, 1, 3}} << QStringList{namePrompt, namePrompt};
}

void TestSavedContracts::replacing()
{
    QFETCH(QString, secondName);
    QFETCH(MessageResult, answer);
    QFETCH(QList<ContractsRow>, contracts);
    QFETCH(QList<DetailRow>, details);
    QFETCH(QStringList, prompts);

    QVERIFY(addContractType(store(), u"Fees"_s, 2));
    // Only two names are queued. After a No the third prompt finds none left, which counts as
    // Cancel and ends the second save.
    m_ui->inputAnswers << smith << secondName;
    QCOMPARE(save({2, 1, 3}), SaveResult::Saved);
    // Queued only now because the first save has nothing to replace. The single message expected
    // below also proves that the first save did not ask.
    m_ui->messageAnswers << answer;
    const SaveResult second = save(u"Fees"_s, {3, 3});
    QCOMPARE(second, answer == MessageResult::Yes ? SaveResult::Saved : SaveResult::Cancelled);

    QCOMPARE(m_ui->messageTexts(), QStringList{replaceQuestion});
    // With No as the default button, pressing Enter alone does not overwrite a contract.
    QCOMPARE(m_ui->messages.first().buttons, MessageButtons::YesNoDefaultNo);
    QCOMPARE(m_ui->messages.first().icon, MessageIcon::None);
    QCOMPARE(m_ui->messages.first().title, applicationTitle);
    QCOMPARE(m_ui->inputPrompts, prompts);
    QCOMPARE(contractsRows(store()), contracts);
    QCOMPARE(detailRows(store()), details);
}

void TestSavedContracts::cancelEndsQuietlyAndEmptyNameFails()
{
    // Cancel at the first prompt, and at the prompt after a name that was too long.
    m_ui->inputAnswers << std::nullopt << QString(51, u'x') << std::nullopt;
    // The first save uses up one entry, the second the other two: a name of 51 characters and then
    // the cancel. Being too long is told through the prompt of the next box, not through a
    // message.
    QCOMPARE(save({1, 2, 3}), SaveResult::Cancelled);
    QCOMPARE(save({1, 2, 3}), SaveResult::Cancelled);
    QVERIFY(m_ui->messages.isEmpty());
    // The box after a name that was too long holds that name, to be shortened rather than retyped.
    QCOMPARE(m_ui->inputTexts, (QStringList{QString(), QString(), QString(51, u'x')}));

    // An empty string is a box confirmed without a name, unlike std::nullopt, which is Cancel. It
    // makes the save fail with a message. No message came before it, so first() below is the one
    // meant.
    m_ui->inputAnswers << QString();
    QCOMPARE(save({1, 2, 3}), SaveResult::Failed);
    QCOMPARE(m_ui->messageTexts(), QStringList{saveFailed});
    QCOMPARE(m_ui->messages.first().icon, MessageIcon::Exclamation);
    QCOMPARE(m_ui->messages.first().title, u"Error"_s);
    QCOMPARE(m_ui->messages.first().buttons, MessageButtons::Ok);

    // None of the three attempts may leave a row behind, in either table.
    QVERIFY(contractsRows(store()).isEmpty());
    QVERIFY(detailRows(store()).isEmpty());
}

void TestSavedContracts::offeredNameIsReplacedOnlyOnYes_data()
{
    QTest::addColumn<MessageResult>("answer");
    QTest::addColumn<QStringList>("boxTexts");
    QTest::addColumn<QList<DetailRow>>("details");

    // The rows expected when the changed answers {3, 3, 1} go in under a second name, after the
    // untouched rows of the first.
    const DetailRow other0{u"Other"_s, 0, 3}, other1{u"Other"_s, 1, 3}, other2{u"Other"_s, 2, 1};
    // The first box text belongs to the plain save that sets the test up, which offers no name.
    // The offered name appears from the second box on.
    QTest::newRow("Yes replaces it")
        << MessageResult::Yes << QStringList{QString(), smith}
        << QList<DetailRow>{{smith, 0, 3}, {smith, 1, 3}, {smith, 2, 1}};
    // No asks again, in an empty box: the offered name is not pressed on the user twice.
    QTest::newRow("No asks for another name")
        << MessageResult::No << QStringList{QString(), smith, QString()}
        << QList<DetailRow>{{smith, 0, 2}, {smith, 1, 1}, {smith, 2, 3}, other0, other1, other2};
}

void TestSavedContracts::offeredNameIsReplacedOnlyOnYes()
{
    QFETCH(MessageResult, answer);
    QFETCH(QStringList, boxTexts);
    QFETCH(QList<DetailRow>, details);

    m_ui->inputAnswers << smith;
    QCOMPARE(save({2, 1, 3}), SaveResult::Saved);

    // The changed contract: the box holds its name, and Enter keeps it.
    m_ui->inputAnswers << smith << u"Other"_s;
    // With Yes the queued "Other" is left over; with No it answers the box that follows.
    m_ui->messageAnswers << answer;
    // The last argument is the name to offer. Offering it does not spare the user the question
    // whether to replace the contract, as the single message below shows.
    const SaveOutcome saved = saveContract(*m_context, enrolment, {3, 3, 1}, smith);
    QCOMPARE(saved.result, SaveResult::Saved);
    // The outcome carries the name the contract was finally stored under, which need not be the
    // one offered.
    QCOMPARE(saved.name, answer == MessageResult::Yes ? smith : u"Other"_s);
    QCOMPARE(m_ui->inputTexts, boxTexts);
    QCOMPARE(m_ui->messageTexts(), QStringList{replaceQuestion});
    QCOMPARE(detailRows(store()), details);
}

void TestSavedContracts::quotedNameRoundTrips()
{
    // Both kinds of quote, brackets, a semicolon and a comment mark would each upset a statement
    // that had the name pasted into its text. The test takes the name through saving, replacing,
    // listing, reading and deleting.
    const QString name = u"O'Brien's \"new\" [plan]; --"_s;
    m_ui->inputAnswers << name << name;
    QCOMPARE(saveContract(*m_context, enrolment, {3, 2, 1}).name, name);
    m_ui->messageAnswers << MessageResult::Yes;
    QCOMPARE(save({1, 2, 3}), SaveResult::Saved);
    QCOMPARE(m_ui->messageTexts(), QStringList{replaceQuestion});

    // A failed read falls back to an empty list here and so cannot pass for the expected one.
    QCOMPARE(savedContractNames(store()).valueOr({}), QStringList{name});
    QCOMPARE(loadSavedContract(store(), name).valueOr(std::nullopt),
             (SavedContract{name, enrolment, {1, 2, 3}}));
    QVERIFY(deleteSavedContract(store(), name));
    QVERIFY(contractsRows(store()).isEmpty());
    QVERIFY(detailRows(store()).isEmpty());
}

void TestSavedContracts::failedWriteKeepsTheOldContract_data()
{
    // Only a keyword for the test body, which breaks the store accordingly after the old contract
    // is in place.
    QTest::addColumn<QString>("fault");
    // What the engine's text, told after the usual message, must contain; empty: any text.
    QTest::addColumn<QString>("engineText");
    QTest::newRow("read-only store") << u"read-only"_s << QString();
    QTest::newRow("closed connection") << u"closed"_s << QString();
    // The old rows are already removed inside the transaction when the third detail row fails.
    QTest::newRow("failure midway") << u"trigger"_s << u"refused"_s;
}

void TestSavedContracts::failedWriteKeepsTheOldContract()
{
    QFETCH(QString, fault);
    QFETCH(QString, engineText);

    // Written directly, without the dialogue, so that no prompt or message is recorded before the
    // save under test.
    QVERIFY(writeSavedContract(store(), {smith, enrolment, {2, 1, 3}}));
    const QList<ContractsRow> oldContracts = contractsRows(store());
    const QList<DetailRow> oldDetails = detailRows(store());

    if (fault == u"read-only"_s) {
        // Opens the same file again without the right to write: the old contract can still be
        // found, but not replaced.
        QVERIFY(store().open(m_fixture->storePath(), Store::Access::ReadOnly));
    } else if (fault == u"closed"_s) {
        store().close();
    } else {
        // Question 2 is the third answer, so the rows for 0 and 1 are already inserted when the
        // trigger refuses. It is set up after the old contract was written, whose own third row
        // therefore went in.
        QVERIFY(refuseRowChanges(store(), u"INSERT"_s, contractDetailTable, u"NEW.Question = 2"_s,
                                 u"refused"_s));
    }

    m_ui->inputAnswers << smith;
    m_ui->messageAnswers << MessageResult::Yes;
    QCOMPARE(save({3, 3, 3}), SaveResult::Failed);
    // The usual message, then why the store refused.
    const QString told = m_ui->messageTexts().last();
    // The 2 stands for the two line breaks, so the check demands at least one character of the
    // store's own reason after them. The last message is taken because the question about
    // replacing may come before it.
    QVERIFY2(told.startsWith(saveFailed + u"\n\n"_s) && told.size() > saveFailed.size() + 2 &&
                 told.contains(engineText),
             qPrintable(told));
    QCOMPARE(m_ui->messages.last().title, u"Error"_s);
    QCOMPARE(m_ui->messages.last().icon, MessageIcon::Exclamation);

    // A second Store on the same path shows what really reached the file. The fixture's own store
    // may be closed by now, and it could not tell uncommitted rows from lasting ones.
    Store check;
    QVERIFY(check.open(m_fixture->storePath(), Store::Access::ReadOnly));
    QCOMPARE(contractsRows(check), oldContracts);
    QCOMPARE(detailRows(check), oldDetails);
}

void TestSavedContracts::contractWithoutAnswersIsSavedAndRead()
{
    // This type has its opening row and no questions, so an empty answer list is complete and
    // still counts as a fit at the end.
    QVERIFY(createContractType(store(), u"Notice"_s));
    m_ui->inputAnswers << u"Notice only"_s;
    QCOMPARE(save(u"Notice"_s, {}), SaveResult::Saved);
    QCOMPARE(contractsRows(store()), (QList<ContractsRow>{{u"Notice only"_s, u"Notice"_s}}));
    QVERIFY(detailRows(store()).isEmpty());

    // Asked for in capitals, the contract comes back with its name as it was stored.
    const std::optional<SavedContract> read =
        loadSavedContract(store(), u"NOTICE ONLY"_s).valueOr(std::nullopt);
    QVERIFY(read);
    QCOMPARE(*read, (SavedContract{u"Notice only"_s, u"Notice"_s, {}}));
    QCOMPARE(checkContractTypeFit(store(), *read).kind, ContractTypeFit::Kind::Fits);
}

void TestSavedContracts::readingTakesQuestionOrderNotPositions()
{
    // Rows written out of order, with gaps in Question and an answer number no question offers.
    QSqlQuery query(RawStoreAccess::database(store()));
    QVERIFY(query.exec(u"INSERT INTO \"Contracts\" (Fname, Ftype) VALUES ('Gaps', 'Enrolment')"_s));
    // Sorted by Question the rows are 0, 3, 7 and 9, which gives the answers 2, 0, 3 and 8. The
    // row under "gaps" belongs to the contract because names ignore case; the one under "Other"
    // must stay out.
    QVERIFY(query.exec(u"INSERT INTO \"ContractDetail\" VALUES ('Gaps', 7, 3), ('gaps', 0, 2), "
                       "('Gaps', 3, 0), ('Gaps', 9, 8), ('Other', 1, 5)"_s));

    const Result<std::optional<SavedContract>> read = loadSavedContract(store(), u"Gaps"_s);
    // Two layers are checked: the Result tells whether the store could be read, the optional
    // inside it whether the contract exists.
    QVERIFY2(read, failureText(read).constData());
    QVERIFY(*read);
    QCOMPARE((*read)->type, enrolment);
    QCOMPARE((*read)->chosenAnswers, (QList<Answer>{2, 0, 3, 8}));

    // A name not stored is no failure; a store that cannot be read is one.
    const Result<std::optional<SavedContract>> missing = loadSavedContract(store(), u"Missing"_s);
    QVERIFY(missing);
    QCOMPARE(*missing, std::nullopt);
    store().close();
    const Result<std::optional<SavedContract>> unread = loadSavedContract(store(), u"Gaps"_s);
    QVERIFY(!unread);
    QVERIFY(!unread.failure().message.isEmpty());
}

void TestSavedContracts::deletingRemovesOnlyThatContract()
{
    QVERIFY(writeSavedContract(store(), {smith, enrolment, {2, 1, 3}}));
    QVERIFY(writeSavedContract(store(), {u"Jones"_s, enrolment, {1, 1, 1}}));

    // The name is given in another case than stored, and still only this contract's rows go, from
    // both tables.
    QVERIFY(deleteSavedContract(store(), u"SMITH family"_s));
    QCOMPARE(contractsRows(store()), (QList<ContractsRow>{{u"Jones"_s, enrolment}}));
    QCOMPARE(detailRows(store()),
             (QList<DetailRow>{{u"Jones"_s, 0, 1}, {u"Jones"_s, 1, 1}, {u"Jones"_s, 2, 1}}));
    // A name no longer stored removes nothing and is no failure.
    QVERIFY(deleteSavedContract(store(), smith));
    QCOMPARE(contractsRows(store()).size(), 1);

    // Both deletions or none: a failure in the second keeps the first.
    QVERIFY(refuseRowChanges(store(), u"DELETE"_s, contractDetailTable, {}, u"refused"_s));
    // The trigger has no condition and so refuses every deletion of a detail row. The contract's
    // own row must then still be there, or its answers would be left without a contract.
    QVERIFY(!deleteSavedContract(store(), u"Jones"_s));
    QCOMPARE(contractsRows(store()).size(), 1);
    QCOMPARE(detailRows(store()).size(), 3);
}

void TestSavedContracts::namesAreListedWithoutRegardToCase()
{
    // Written out of order, so the sorted list cannot come from the order of insertion.
    for (const QString& name : {u"beta"_s, u"Alpha"_s, u"gamma"_s, u"Beta 2"_s})
        QVERIFY(writeSavedContract(store(), {name, enrolment, {1}}));
    // A comparison by character code would put "Beta 2" ahead of "beta", because capitals come
    // first there. Without regard to case "beta" is the beginning of "Beta 2" and precedes it.
    QCOMPARE(savedContractNames(store()).valueOr({}),
             (QStringList{u"Alpha"_s, u"beta"_s, u"Beta 2"_s, u"gamma"_s}));
    // Each fallback is the opposite of the expected value, so a failed read cannot pass as a right
    // answer. The second check shows that a trailing blank makes a different name.
    QCOMPARE(savedContractExists(store(), u"ALPHA"_s).valueOr(false), true);
    QCOMPARE(savedContractExists(store(), u"Alpha "_s).valueOr(true), false);
    store().close();
    // An unreadable store must be reported as a failure, not as a store without contracts.
    QVERIFY(!savedContractNames(store()));
    QVERIFY(!savedContractExists(store(), u"Alpha"_s));
}

void TestSavedContracts::fillingTheGenerationState()
{
    GenerationState state;
    // Quotes and an empty line in the middle are included because the record file must give the
    // lines back exactly as they were.
    const QStringList lines{u"\"Smith\",\"Jane\",12"_s, QString(), u"Doe,John,7"_s};
    // Set beforehand so that the false expected below proves that filling resets it.
    state.answersChanged = true;
    QVERIFY(fillGenerationState(state, {enrolment, {2, 1, 3}, lines, smith}));

    QCOMPARE(state.contractType, enrolment);
    // Save offers the name again only once the answers are changed.
    QCOMPARE(state.savedName, smith);
    QVERIFY(!state.answersChanged);
    QCOMPARE(state.nameToOffer(), QString());
    state.answersChanged = true;
    QCOMPARE(state.nameToOffer(), smith);
    QCOMPARE(state.chosenAnswers(), (QList<Answer>{2, 1, 3}));
    // The position stands behind the last answer: 3 after three answers, and 0 for the contract
    // without any further down.
    QCOMPARE(state.answerPosition, 3);
    QVERIFY(!state.isOwned());
    QCOMPARE(readExportLines(state.recordFilePath()).valueOr({}), lines);
    // Masking out the other bits leaves only the read rights of group and others, and neither may
    // be set, since the file holds the records of families.
    QCOMPARE(QFile::permissions(state.recordFilePath()) & (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());

    // Kept because the second filling gives the state a new record file, and the old one must be
    // gone from the disk afterwards.
    const QString firstFile = state.recordFilePath();
    QVERIFY(fillGenerationState(state, {u"Fees"_s, {}, {u"a,b"_s}, u"Jones"_s}));
    QCOMPARE(state.savedName, u"Jones"_s);
    QCOMPARE(state.answerPosition, 0);
    QCOMPARE(readExportLines(state.recordFilePath()).valueOr({}), QStringList{u"a,b"_s});
    QVERIFY(!QFile::exists(firstFile));
}

void TestSavedContracts::unreadableAnswerMakesTheContractDamaged_data()
{
    // The value is an SQL literal that goes into the statement as it stands, which is why the text
    // row brings its own quotes.
    QTest::addColumn<QString>("response");
    QTest::newRow("null") << u"NULL"_s;
    QTest::newRow("text") << u"'two'"_s;
    QTest::newRow("blob") << u"x'02'"_s;
    QTest::newRow("fraction") << u"2.5"_s;
    // 70000 is above 32767, the largest signed 16-bit number, so cutting it down would turn it
    // into a different answer without notice.
    QTest::newRow("beyond 16 bits") << u"70000"_s;
}

void TestSavedContracts::unreadableAnswerMakesTheContractDamaged()
{
    QFETCH(QString, response);
    if (testStoresOnServer())
        QSKIP("Columns without a type, which hold such values, exist only in a store file.");
    // A detail table as another program may have made it: no rules on its columns.
    QSqlQuery query(RawStoreAccess::database(store()));
    // Columns declared without a type keep each value as it was given, so text, blobs and
    // fractions reach the reader unconverted.
    QVERIFY(query.exec(u"DROP TABLE \"ContractDetail\""_s));
    QVERIFY(query.exec(u"CREATE TABLE \"ContractDetail\" (ContractName, Question, Response)"_s));
    QVERIFY(query.exec(u"INSERT INTO \"Contracts\" (Fname, Ftype) VALUES ('Odd', 'Enrolment')"_s));
    // The odd value stands at Question 1, between two good ones. The message counts answers from 1
    // and so names answer 2; it also uses the stored spelling "Odd" although "odd" was asked for.
    QVERIFY(query.exec(
        u"INSERT INTO \"ContractDetail\" VALUES ('Odd', 0, 2), ('Odd', 1, %1), ('Odd', 2, 3)"_s.arg(
            response)));

    // One bad answer fails the whole read. Leaving it out would move the later answers to the
    // wrong questions.
    const Result<std::optional<SavedContract>> read = loadSavedContract(store(), u"odd"_s);
    QVERIFY(!read);
    QCOMPARE(read.failure().message,
             u"The saved contract \"Odd\" is damaged: its answer 2 is not an answer number."_s);
}

void TestSavedContracts::typeFit_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QList<Answer>>("chosenAnswers");
    QTest::addColumn<ContractTypeFit::Kind>("kind");
    // The number of questions the type has now, or 0 where it is missing or damaged. The explicit
    // qsizetype in the rows is needed because QTest wants the exact type of the column.
    QTest::addColumn<qsizetype>("questions");

    using Kind = ContractTypeFit::Kind;
    QTest::newRow("fits") << enrolment << QList<Answer>{1, 2, 3} << Kind::Fits << qsizetype(3);
    QTest::newRow("gained") << enrolment << QList<Answer>{1, 2} << Kind::QuestionsChanged
                            << qsizetype(3);
    QTest::newRow("lost") << enrolment << QList<Answer>{1, 2, 3, 1} << Kind::QuestionsChanged
                          << qsizetype(3);
    QTest::newRow("other case") << u"ENROLMENT"_s << QList<Answer>{1, 2, 3} << Kind::Fits
                                << qsizetype(3);
    QTest::newRow("missing") << u"Gone"_s << QList<Answer>{1} << Kind::TypeMissing << qsizetype(0);
    QTest::newRow("empty") << QString() << QList<Answer>{1} << Kind::TypeMissing << qsizetype(0);
    // The type still has three question rows, as many as there are answers, but they are numbered
    // 1, 3 and 5. Counting alone would call this a fit.
    QTest::newRow("misnumbered") << u"Gapped"_s << QList<Answer>{1, 2, 3} << Kind::Damaged
                                 << qsizetype(0);
}

void TestSavedContracts::typeFit()
{
    QFETCH(QString, type);
    QFETCH(QList<Answer>, chosenAnswers);
    QFETCH(ContractTypeFit::Kind, kind);
    QFETCH(qsizetype, questions);
    // Made for every row although only the last one uses it; the other types are not touched by
    // the update.
    QVERIFY(addContractType(store(), u"Gapped"_s, 3));
    QVERIFY(store().exec(u"UPDATE \"Gapped\" SET Forder = 5 WHERE Forder = 2"_s));

    const ContractTypeFit fit = checkContractTypeFit(store(), {u"n"_s, type, chosenAnswers});
    QCOMPARE(fit.kind, kind);
    QCOMPARE(fit.questions, questions);
    // The number of saved answers is reported whatever the verdict, even for a type that no longer
    // exists.
    QCOMPARE(fit.answers, chosenAnswers.size());
    // Among these rows only the damaged type comes with an explanation; a missing type or a
    // changed number of questions is told by the kind and the counts.
    QCOMPARE(fit.problem.isEmpty(), kind != ContractTypeFit::Kind::Damaged);
}

void TestSavedContracts::typeThatCannotBeReadIsNotCalledMissing()
{
    // The type is there; only the store cannot be read. That is no deleted type, and the
    // engine's reason comes with it.
    store().close();
    const ContractTypeFit fit = checkContractTypeFit(store(), {smith, enrolment, {1, 2, 3}});
    QCOMPARE(fit.kind, ContractTypeFit::Kind::Unreadable);
    QVERIFY(!fit.problem.isEmpty());
}

// The scripted replies stand in for all windows, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestSavedContracts)
#include "tst_savedcontracts.moc"
