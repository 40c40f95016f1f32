/*
 * Checks that the windows of one desk keep up when a second connection to the same store changes
 * contract types. Each test builds its windows on the fixture's store, starts the store watcher,
 * then writes through the other connection and polls menus, type boxes, lists and change notes
 * until they agree or the deadline passes. The changes must come after the watcher's start, and
 * nothing here tells the windows directly: what they learn has to reach them through the store.
 * The scripted message list has to stay empty wherever it is looked at, because these changes are
 * told by a note in the window and not by a box.
 */
#include "ContractTypeFixture.h"
#include "StoreFixture.h"
#include "authoring/BodyTexts.h"
#include "authoring/ContractBodyEditor.h"
#include "authoring/ContractTypes.h"
#include "authoring/DeleteContractTypeDialog.h"
#include "authoring/QuestionEditorWindow.h"
#include "authoring/QuestionStore.h"
#include "common/AppContext.h"
#include "common/MenuText.h"
#include "shell/MainWindow.h"
#include "store/Store.h"
#include "store/StoreWatcher.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString fees = u"Fees"_s;
const QString notice = u"Notice"_s;
const QString holidayCare = u"Holiday Care"_s;

// The longest a change may take to reach another desk.
constexpr int upToDateWithin = 2000;
// Long enough for a window to have heard of a change, had there been one.
constexpr int quietFor = 1200;

// Ends the whole run when the control is missing, so callers may use the pointer without a null
// check.
template <typename T> T* control(QWidget& window, const QString& name)
{
    T* found = window.findChild<T*>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

QStringList items(QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

QStringList listed(QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The contract types the New Contracts menu offers.
QStringList menuTypes(MainWindow& window)
{
    QStringList types;
    // The menu is also home to other entries and separators, so only visible actions with the
    // contract entries' object name count. Their captions are turned back into type names to
    // compare with plain strings.
    for (QAction* action : window.findChild<QMenu*>(u"newcontracts"_s)->actions()) {
        if (action->objectName() == u"menNewContract"_s && action->isVisible() &&
            !action->isSeparator())
            types << contractTypeFromCaption(action->text());
    }
    return types;
}

// The note a window shows when its type was changed elsewhere; empty while it shows none.
QString noteOf(QWidget& window)
{
    auto* note = control<QLabel>(window, u"lblChangeNote"_s);
    // A child of a window that was never shown is not visible, so a test has to call show() on the
    // window before it asks for a note; otherwise the answer is empty whatever the label holds.
    return note->isVisible() ? note->text() : QString();
}

} // namespace

// The windows of one desk follow what another desk changes in the contract types: the menus and
// type boxes list the types as they are, and an editor whose type changed says so at once.
class TestChangesElsewhere : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void typeListsFollowAnotherDesk();
    void questionEditorTellsOfChange_data();
    void questionEditorTellsOfChange();
    void bodyEditorTellsOfChange_data();
    void bodyEditorTellsOfChange();
    void deletedTypeStopsSaving();
    void ownSavesTellNothing();

private:
    // Another workstation's connection to the same store.
    Store m_otherDesk;
};

void TestChangesElsewhere::init()
{
    QVERIFY(setUpFixture());
    // Days becomes question 1 and Meals question 2 of Fees; the tests below rely on these places.
    QVERIFY(
        createContractTypeWithQuestions(*m_store, fees, u"Opening."_s, {u"Days"_s, u"Meals"_s}));
    QVERIFY(createContractTypeWithQuestions(*m_store, notice, u"Opening."_s, {u"Weeks"_s}));
    QVERIFY(m_otherDesk.open(m_fixture->storePath()));
}

void TestChangesElsewhere::cleanup()
{
    // The second connection is closed first, so that it no longer holds the store when the fixture
    // is torn down.
    m_otherDesk.close();
    tearDownFixture();
}

void TestChangesElsewhere::typeListsFollowAnotherDesk()
{
    MainWindow mainWindow(*m_context);
    QuestionEditorWindow questions(*m_store, *m_ui);
    questions.followChanges(m_context->storeWatcher());
    ContractBodyEditor bodies(*m_context);
    DeleteContractTypeDialog deleting(*m_context, {fees, notice});
    auto* questionTypes = control<QComboBox>(questions, u"cmbcontract"_s);
    auto* bodyTypes = control<QComboBox>(bodies, u"cmbcontract"_s);
    auto* deleteTypes = control<QComboBox>(deleting, u"cmbcontract"_s);
    // Notice stands at index 1 here. Once Holiday Care is added it moves to index 2, so the dialog
    // passes the later check only if it keeps its choice by name and not by index.
    deleteTypes->setCurrentIndex(1);
    m_context->storeWatcher().start();

    const Result<std::optional<QString>> added = addContractType(m_otherDesk, holidayCare);
    // Two layers are checked: the call itself succeeded, and the optional text it gave back is
    // empty.
    QVERIFY(added && !added->has_value());
    const QStringList three{fees, holidayCare, notice};
    QTRY_COMPARE_WITH_TIMEOUT(menuTypes(mainWindow), three, upToDateWithin);
    QTRY_COMPARE_WITH_TIMEOUT(items(questionTypes), three, upToDateWithin);
    // Compared without waiting: once the question editor's box is up to date, the other two boxes
    // have to be as well.
    QCOMPARE(items(bodyTypes), three);
    QCOMPARE(items(deleteTypes), three);
    // Each window keeps the type it showed.
    QCOMPARE(questionTypes->currentText(), fees);
    QCOMPARE(bodyTypes->currentText(), fees);
    QCOMPARE(deleteTypes->currentText(), notice);

    // Deleted elsewhere: the type goes from every list.
    QVERIFY(deleteContractType(m_otherDesk, notice));
    const QStringList two{fees, holidayCare};
    // The dialog was showing Notice itself, so this also covers a box that loses its current
    // entry.
    QTRY_COMPARE_WITH_TIMEOUT(menuTypes(mainWindow), two, upToDateWithin);
    QTRY_COMPARE_WITH_TIMEOUT(items(deleteTypes), two, upToDateWithin);
    QCOMPARE(items(questionTypes), two);
    QCOMPARE(items(bodyTypes), two);
    QCOMPARE(m_ui->messages.size(), 0);
}

void TestChangesElsewhere::questionEditorTellsOfChange_data()
{
    QTest::addColumn<bool>("editing");
    QTest::newRow("nothing typed") << false;
    QTest::newRow("an edit pending") << true;
}

void TestChangesElsewhere::questionEditorTellsOfChange()
{
    QFETCH(bool, editing);
    QuestionEditorWindow window(*m_store, *m_ui);
    window.followChanges(m_context->storeWatcher());
    window.show();
    m_context->storeWatcher().start();
    auto* question = control<QLineEdit>(window, u"Text1"_s);
    auto* list = control<QListWidget>(window, u"lstquest"_s);
    // The box opens with the first question, "Days", and the keys are added at its end, which
    // makes "Days of care".
    if (editing)
        QTest::keyClicks(question, u" of care"_s);
    QCOMPARE(noteOf(window), QString());

    QuestionRecord record;
    record.question = u"Snacks"_s;
    record.captions[0] = u"Yes"_s;
    // Place 1 puts Snacks before Days, so a reloaded list reads Snacks, Days, Meals.
    const Result<InsertOutcome> inserted = insertQuestion(m_otherDesk, fees, 1, record);
    QVERIFY(inserted && *inserted == InsertOutcome::Inserted);

    QTRY_VERIFY_WITH_TIMEOUT(!noteOf(window).isEmpty(), upToDateWithin);
    QVERIFY2(noteOf(window).startsWith(
                 u"The contract type \"Fees\" was changed at another workstation"_s),
             qPrintable(noteOf(window)));
    if (editing) {
        // The edit stays on show, to be saved (which then offers to reload) or copied.
        QCOMPARE(question->text(), u"Days of care"_s);
        QCOMPARE(listed(list), (QStringList{u"Days"_s, u"Meals"_s}));
        QVERIFY(control<QPushButton>(window, u"cmdSave"_s)->isEnabled());
    } else {
        // With nothing to lose the window reloads by itself, and the note is shown all the same.
        QCOMPARE(listed(list), (QStringList{u"Snacks"_s, u"Days"_s, u"Meals"_s}));
    }
    QCOMPARE(m_ui->messages.size(), 0);
}

void TestChangesElsewhere::bodyEditorTellsOfChange_data()
{
    QTest::addColumn<bool>("editing");
    QTest::newRow("nothing typed") << false;
    QTest::newRow("an edit pending") << true;
}

void TestChangesElsewhere::bodyEditorTellsOfChange()
{
    QFETCH(bool, editing);
    ContractBodyEditor window(*m_context);
    window.show();
    m_context->storeWatcher().start();
    auto* opening = control<QPlainTextEdit>(window, u"Text1"_s);
    if (editing)
        opening->setPlainText(u"Mine."_s);

    // Saving takes the page as it was read along with the new texts, so the other desk has to read
    // before it writes.
    const Result<BodyPage> page = readBodyPage(m_otherDesk, fees, 1);
    QVERIFY(page);
    QVERIFY(saveBodyPage(m_otherDesk, fees, *page, {u"Theirs."_s}));

    QTRY_VERIFY_WITH_TIMEOUT(!noteOf(window).isEmpty(), upToDateWithin);
    QVERIFY2(noteOf(window).startsWith(
                 u"The contract type \"Fees\" was changed at another workstation"_s),
             qPrintable(noteOf(window)));
    QCOMPARE(opening->toPlainText(), editing ? u"Mine."_s : u"Theirs."_s);
    // Save is on only for the pending edit; a page that was reloaded has nothing to write.
    QCOMPARE(control<QPushButton>(window, u"cmdOk"_s)->isEnabled(), editing);
    QCOMPARE(m_ui->messages.size(), 0);
}

void TestChangesElsewhere::deletedTypeStopsSaving()
{
    QuestionEditorWindow questions(*m_store, *m_ui);
    questions.followChanges(m_context->storeWatcher());
    questions.show();
    ContractBodyEditor bodies(*m_context);
    bodies.show();
    m_context->storeWatcher().start();
    auto* question = control<QLineEdit>(questions, u"Text1"_s);
    QTest::keyClicks(question, u" of care"_s);
    control<QPlainTextEdit>(bodies, u"Text2"_s)->setPlainText(u"Mine."_s);
    auto* questionSave = control<QPushButton>(questions, u"cmdSave"_s);
    auto* bodySave = control<QPushButton>(bodies, u"cmdOk"_s);
    // Both buttons have to be on before the deletion, or finding them off afterwards would prove
    // nothing.
    QVERIFY(questionSave->isEnabled());
    QVERIFY(bodySave->isEnabled());

    QVERIFY(deleteContractType(m_otherDesk, fees));

    const QString deleted = u"The contract type \"Fees\" was deleted at another workstation"_s;
    QTRY_VERIFY_WITH_TIMEOUT(noteOf(questions).startsWith(deleted), upToDateWithin);
    QTRY_VERIFY_WITH_TIMEOUT(noteOf(bodies).startsWith(deleted), upToDateWithin);
    QVERIFY(!questionSave->isEnabled());
    QVERIFY(!bodySave->isEnabled());
    QVERIFY(!control<QPushButton>(bodies, u"cmdCheck"_s)->isEnabled());
    // Typing on does not bring saving back; the edits stay on show to be copied.
    QTest::keyClicks(question, u"!"_s);
    control<QPlainTextEdit>(bodies, u"Text2"_s)->setPlainText(u"Mine, again."_s);
    QVERIFY(!questionSave->isEnabled());
    QVERIFY(!bodySave->isEnabled());
    QCOMPARE(question->text(), u"Days of care!"_s);
    // The boxes offer only Notice although both windows still show the text of the deleted Fees.
    QCOMPARE(items(control<QComboBox>(questions, u"cmbcontract"_s)), QStringList{notice});
    QCOMPARE(items(control<QComboBox>(bodies, u"cmbcontract"_s)), QStringList{notice});
    QCOMPARE(m_ui->messages.size(), 0);

    // Cancel leaves the edit; the window then offers the other type.
    control<QPushButton>(questions, u"cmdExit"_s)->click();
    // EXIT drops the edit here without asking whether to save it.
    QCOMPARE(m_ui->messages.size(), 0);
    QVERIFY(control<QComboBox>(questions, u"cmbcontract"_s)->isEnabled());
    QVERIFY(!questionSave->isEnabled());
}

void TestChangesElsewhere::ownSavesTellNothing()
{
    QuestionEditorWindow questions(*m_store, *m_ui);
    questions.followChanges(m_context->storeWatcher());
    questions.show();
    m_context->storeWatcher().start();

    QTest::keyClicks(control<QLineEdit>(questions, u"Text1"_s), u" of care"_s);
    control<QPushButton>(questions, u"cmdSave"_s)->click();
    QCOMPARE(control<QListWidget>(questions, u"lstquest"_s)->item(0)->text(), u"Days of care"_s);
    {
        // The block destroys the body editor before the last step, which leaves the question
        // editor as the only window listening.
        ContractBodyEditor bodies(*m_context);
        bodies.show();
        control<QPlainTextEdit>(bodies, u"Text1"_s)->setPlainText(u"Ours."_s);
        control<QPushButton>(bodies, u"cmdOk"_s)->click();
        // A note that must not come cannot be polled for, so the test lets time pass and then
        // looks.
        QTest::qWait(quietFor);
        QCOMPARE(noteOf(bodies), QString());
    }
    // The body editor saved Fees, the type on show here too, yet a save from the same desk must
    // not be told as another's.
    QCOMPARE(noteOf(questions), QString());
    QCOMPARE(m_ui->messages.size(), 0);

    // The window still listens: another desk's change is told.
    QVERIFY(deleteQuestion(m_otherDesk, fees, {2, u"Meals"_s}));
    QTRY_VERIFY_WITH_TIMEOUT(!noteOf(questions).isEmpty(), upToDateWithin);
}

// The Q_OBJECT class is defined in this .cpp, so the moc output has to be included at its end.
QTEST_MAIN(TestChangesElsewhere)
#include "tst_changeselsewhere.moc"
