/*
 * Drives the dialogs that create and delete contract types, alone and from the main window's menu,
 * and checks both what they say and what they leave in the store. Messages are recorded in
 * m_ui->messages instead of being shown, and replies to questions are queued in messageAnswers
 * before the step that asks. Where showModal() blocks, a WindowScript started beforehand works the
 * dialog once it appears. Several tests compare a snapshot of the store from before the action
 * with one from after. The last test holds five authoring windows to the width of their text.
 */
#include "InjectedFailures.h"
#include "StoreFixture.h"
#include "StoreSnapshot.h"
#include "WindowScript.h"
#include "authoring/AddContractTypeDialog.h"
#include "authoring/AnswerTextWindow.h"
#include "authoring/ContractBodyEditor.h"
#include "authoring/ContractTypes.h"
#include "authoring/DeleteContractTypeDialog.h"
#include "authoring/QuestionEditorWindow.h"
#include "common/AppContext.h"
#include "shell/MainWindow.h"
#include "store/ContractTypeTables.h"
#include "store/OfficeProfileTable.h"
#include "store/StoreFile.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One wording serves three cases in the tests below: an existing type, a system table and a name
// with the engine's own prefix.
const QString inUse = u"A Contract already exists with the specified name or this name is used by "
                      "another part of the database!"_s;
const QString noTypes = u"No contracts exist!  To add a contract, select Add New Contract from the "
                        "configuration menu."_s;

// Gives the whole question for `type`, line breaks included, so that the tests compare the full
// text and not just its beginning.
QString deleteQuestion(const QString& type)
{
    return u"Are you sure you wish to delete the "_s + type +
           u" contract?\n\nNote: Deleting the contract will cause all saved contracts of this type "
           "to be removed, as well."_s;
}

template <typename T> T* control(QWidget& window, const QString& name)
{
    // The search goes by type and object name at any depth below the window. A missing control
    // ends the whole test program through qFatal(), so callers use the result without checking for
    // null.
    T* found = window.findChild<T*>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

// Shows `dialog` as the user would see it, active and with its first control focused.
bool showActive(QWidget& dialog)
{
    dialog.show();
    // QApplication::focusWidget() reports a widget of the active window, so the focus checks
    // depend on this wait. The result is false if the window does not become active in time.
    dialog.activateWindow();
    return QTest::qWaitForWindowActive(&dialog);
}

// The order in which Tab walks the named controls of `window`, starting at `first`.
QStringList tabOrder(QWidget& window, const QString& first, int count)
{
    QStringList names;
    QWidget* widget = control<QWidget>(window, first);
    while (names.size() < count) {
        names << widget->objectName();
        // The focus chain holds widgets that Tab does not stop at, such as labels, and these are
        // skipped. The chain is a ring, so asking for more names than there are tab stops would go
        // round again.
        do
            widget = widget->nextInFocusChain();
        while (!(widget->focusPolicy() & Qt::TabFocus));
    }
    return names;
}

} // namespace

// The dialogs that add and delete contract types, driven offscreen, alone and from the main
// window.
class TestContractTypeDialogs : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    // Qt Test calls these two around every test and every data row, so a type created in one is
    // not there in the next. The members m_store, m_ui and m_context come from the fixture base
    // class.
    void init();
    void cleanup();

    void addDialogControls();
    void createTrimsTheNameAndMakesTheType();
    void refusedNameKeepsTheDialogOpen_data();
    void refusedNameKeepsTheDialogOpen();
    void nameIsTrimmedOnLeavingTheBox();
    void failedCreateIsReported();
    void cancelMakesNothing_data();
    void cancelMakesNothing();

    void deleteDialogControls();
    void deleteDialogIsNotShownWithoutTypes_data();
    void deleteDialogIsNotShownWithoutTypes();
    void answeringNoDeletesNothing();
    void deleteRemovesTheTypeAndItsSavedContracts();
    void failedDeleteIsReportedAndChangesNothing();

    void addAndDeleteThroughTheMainWindow();

    void windowsFitTheirText_data();
    void windowsFitTheirText();

private:
    Store& store() { return *m_store; }
    // The contract types as `quillmere types` lists them.
    QStringList storedTypes() { return listContractTypes(store()).valueOr({u"unreadable"_s}); }
};

void TestContractTypeDialogs::init()
{
    QVERIFY(setUpFixture());
    QVERIFY(addBlankOfficeProfileRow(store()));
}

void TestContractTypeDialogs::cleanup()
{
    tearDownFixture();
}

void TestContractTypeDialogs::addDialogControls()
{
    AddContractTypeDialog dialog(*m_context);
    QCOMPARE(dialog.objectName(), u"addContract"_s);
    QCOMPARE(dialog.windowTitle(), u"Add New Contract"_s);
    QVERIFY(
        !(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(control<QLabel>(dialog, u"Label1"_s)->text(),
             u"Please specify the name for the new contract:"_s);
    auto* create = control<QPushButton>(dialog, u"Command1"_s);
    QCOMPARE(create->text(), u"Create"_s);
    // The default button is what answers the Return key, which createTrimsTheNameAndMakesTheType()
    // uses in place of a click.
    QVERIFY(create->isDefault());
    QCOMPARE(control<QPushButton>(dialog, u"Command2"_s)->text(), u"Cancel"_s);
    QCOMPARE(tabOrder(dialog, u"Text1"_s, 3),
             (QStringList{u"Text1"_s, u"Command1"_s, u"Command2"_s}));

    // A saved contract records its type in 50 characters: the box takes no more.
    QVERIFY(showActive(dialog));
    auto* name = control<QLineEdit>(dialog, u"Text1"_s);
    QCOMPARE(QApplication::focusWidget(), name);
    // Of the 52 characters typed, 50 times x and then y and z, the box keeps the first 50.
    QTest::keyClicks(name, QString(50, u'x') + u"yz"_s);
    QCOMPARE(name->text(), QString(50, u'x'));
}

void TestContractTypeDialogs::createTrimsTheNameAndMakesTheType()
{
    AddContractTypeDialog dialog(*m_context);
    QVERIFY(showActive(dialog));
    // The blanks around the name have to go, while the apostrophes inside it have to survive in
    // the table's name and in the statements that use it.
    QTest::keyClicks(control<QLineEdit>(dialog, u"Text1"_s), u"  O'Brien's Fees  "_s);
    QTest::keyClick(&dialog, Qt::Key_Return); // the default button

    QVERIFY(m_ui->messages.isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.createdType(), std::optional<QString>(u"O'Brien's Fees"_s));
    QCOMPARE(storedTypes(), QStringList{u"O'Brien's Fees"_s});
    // Only the opening row, every column but Forder Null.
    QCOMPARE(contractTypeRows(store(), u"O'Brien's Fees"_s).valueOr({}),
             QList<ContractTypeRow>{ContractTypeRow{}});
}

void TestContractTypeDialogs::refusedNameKeepsTheDialogOpen_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");

    // The name holds a period as well as an ampersand, and the period comes first in it. The
    // message must still be the one about the ampersand.
    QTest::newRow("ampersand before period")
        << u" Fees.&Co "_s << u"Contract names cannot include an ampersand!"_s;
    QTest::newRow("MSys") << u"MSysFoo"_s << u"Contract names cannot begin with 'MSys'!"_s;
    QTest::newRow("system table") << u"CONTRACTDETAIL"_s << inUse;
    // The test creates "Meals" beforehand, and "meals" clashes with it: names that differ only in
    // case count as the same, as they do for tables in SQLite.
    QTest::newRow("existing type in another case") << u"meals"_s << inUse;
    QTest::newRow("engine's prefix") << u"Sqlite_x"_s << inUse;
    // The name is trimmed before it is judged, so three blanks count as no name at all.
    QTest::newRow("blanks only") << u"   "_s << u"Please type a name for the new contract!"_s;
}

void TestContractTypeDialogs::refusedNameKeepsTheDialogOpen()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);

    // Created for every row, though just the row with the existing type needs it. In the others it
    // shows that a refusal leaves the types already there as they were.
    QVERIFY(createContractType(store(), u"Meals"_s));
    const StoreSnapshot before = snapshot(store());
    AddContractTypeDialog dialog(*m_context);
    QVERIFY(showActive(dialog));
    auto* name = control<QLineEdit>(dialog, u"Text1"_s);
    QTest::keyClicks(name, typed);
    control<QPushButton>(dialog, u"Command1"_s)->click();

    QCOMPARE(m_ui->messages.size(), 1);
    const ScriptedUiServices::Message& shown = m_ui->messages.first();
    QCOMPARE(shown.text, message);
    QCOMPARE(shown.title, applicationTitle);
    QCOMPARE(shown.buttons, MessageButtons::Ok);
    QCOMPARE(shown.icon, MessageIcon::None);
    QVERIFY(dialog.isVisible());
    // The box shows the trimmed name even after a refusal: " Fees.&Co " has become "Fees.&Co", and
    // the three blanks have become an empty box.
    QCOMPARE(name->text(), typed.trimmed());
    // The focus may come back through the event loop, so the check is repeated for a while instead
    // of being made once.
    QTRY_COMPARE(QApplication::focusWidget(), name);
    QCOMPARE(snapshot(store()), before);

    // The user corrects the name and tries again.
    name->clear();
    QTest::keyClicks(name, u"Outings"_s);
    control<QPushButton>(dialog, u"Command1"_s)->click();
    // Still the one message from the refusal: the second try, on the same dialog, went through
    // without another.
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(storedTypes(), (QStringList{u"Meals"_s, u"Outings"_s}));
}

void TestContractTypeDialogs::nameIsTrimmedOnLeavingTheBox()
{
    AddContractTypeDialog dialog(*m_context);
    QVERIFY(showActive(dialog));
    auto* name = control<QLineEdit>(dialog, u"Text1"_s);
    QTest::keyClicks(name, u"  Holiday care "_s);
    // Tab moves the focus on to the Create button without pressing it, so the trimming seen below
    // comes from leaving the box and not from creating the type.
    QTest::keyClick(name, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(dialog, u"Command1"_s));
    QCOMPARE(name->text(), u"Holiday care"_s);
    // storedTypes() gives "unreadable" when the listing fails, so an empty list means that the
    // store was read and holds no types.
    QVERIFY(storedTypes().isEmpty());
}

void TestContractTypeDialogs::failedCreateIsReported()
{
    // A store that can be read but not written: the name passes, the creation fails.
    const QString path = store().path();
    // The same Store object is opened anew, so the context handed to the dialog works with the
    // read-only state. The path was kept to open the store for writing again at the end.
    QVERIFY(store().open(path, Store::Access::ReadOnly));

    AddContractTypeDialog dialog(*m_context);
    QVERIFY(showActive(dialog));
    auto* name = control<QLineEdit>(dialog, u"Text1"_s);
    QTest::keyClicks(name, u"Outings"_s);
    control<QPushButton>(dialog, u"Command1"_s)->click();

    QCOMPARE(m_ui->messages.size(), 1);
    const ScriptedUiServices::Message& shown = m_ui->messages.first();
    QVERIFY2(shown.text.startsWith(u"The contract \"Outings\" could not be created.\n\n"_s),
             qPrintable(shown.text));
    // The engine's own words, "readonly" from a store file (kept as the details under the plain
    // sentence), "read-only" from a server.
    const QString engineText = shown.text + shown.details;
    QVERIFY2(engineText.contains(u"readonly"_s) || engineText.contains(u"read-only"_s),
             qPrintable(engineText));
    QCOMPARE(shown.icon, MessageIcon::Exclamation);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.createdType(), std::nullopt);
    // After the failure the user must be able to change the name, try again or cancel, so none of
    // the three controls may stay disabled. Inside this loop `control` is the object name and
    // hides the helper function.
    for (const QString& control : {u"Text1"_s, u"Command1"_s, u"Command2"_s})
        QVERIFY2(dialog.findChild<QWidget*>(control)->isEnabled(), qPrintable(control));
    QTRY_COMPARE(QApplication::focusWidget(), name);

    // Opened again with the default access, so the listing and the cleanup work on the store the
    // way init() opened it.
    QVERIFY(store().open(path));
    QVERIFY(storedTypes().isEmpty());
}

void TestContractTypeDialogs::cancelMakesNothing_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Escape key") << true;
}

void TestContractTypeDialogs::cancelMakesNothing()
{
    QFETCH(bool, byEscape);

    WindowScript script;
    // showModal() returns when the dialog has closed, so the script must be running before the
    // call; it waits for a window with this object name and passes it to the lambda. A name is
    // typed in both cases, so that leaving the dialog has something to discard.
    script.whenShown(u"addContract"_s, [byEscape](QWidget* dialog) {
        QTest::keyClicks(control<QLineEdit>(*dialog, u"Text1"_s), u"Outings"_s);
        if (byEscape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            control<QPushButton>(*dialog, u"Command2"_s)->click();
    });
    script.start();
    const std::optional<QString> created = AddContractTypeDialog::showModal(*m_context);
    script.stop();
    // A script that finished has met its dialog. Without this check the test would also pass if no
    // dialog had come up, since nothing would have been created then either.
    QVERIFY(script.finished());
    QVERIFY(!script.timedOut());

    QCOMPARE(created, std::nullopt);
    QVERIFY(m_ui->messages.isEmpty());
    QVERIFY(storedTypes().isEmpty());
}

void TestContractTypeDialogs::deleteDialogControls()
{
    for (const QString& type : {u"Meals"_s, u"Fees"_s, u"apples"_s})
        QVERIFY(createContractType(store(), type));

    // The caller passes the list in here. showModal() takes no list, and reports by itself when
    // there are no types or they cannot be listed.
    DeleteContractTypeDialog dialog(*m_context, storedTypes());
    QCOMPARE(dialog.objectName(), u"delContract"_s);
    QCOMPARE(dialog.windowTitle(), u"Delete Contract"_s);
    QVERIFY(
        !(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(control<QLabel>(dialog, u"Label1"_s)->text(),
             u"Please specify the name of the contract to delete:"_s);
    auto* types = control<QComboBox>(dialog, u"cmbcontract"_s);
    QVERIFY(!types->isEditable());
    QStringList offered;
    for (int i = 0; i < types->count(); ++i)
        offered << types->itemText(i);
    // The box keeps the order of the listing and starts on its first entry, so Delete has a type
    // to act on from the beginning.
    QCOMPARE(offered, storedTypes());
    QCOMPARE(types->currentIndex(), 0);
    auto* remove = control<QPushButton>(dialog, u"Command1"_s);
    QCOMPARE(remove->text(), u"Delete"_s);
    QVERIFY(remove->isDefault());
    QCOMPARE(control<QPushButton>(dialog, u"Command2"_s)->text(), u"Cancel"_s);
    QCOMPARE(tabOrder(dialog, u"cmbcontract"_s, 3),
             (QStringList{u"cmbcontract"_s, u"Command1"_s, u"Command2"_s}));
    QVERIFY(m_ui->messages.isEmpty());
}

void TestContractTypeDialogs::deleteDialogIsNotShownWithoutTypes_data()
{
    QTest::addColumn<bool>("storeClosed"); // the types cannot be listed
    QTest::addColumn<QString>("text");     // how the message begins
    QTest::addColumn<MessageIcon>("icon");

    // The two cases must not look alike: an empty store is plain information without an icon,
    // while a failed listing is an error with the exclamation icon.
    QTest::newRow("no contract types") << false << noTypes << MessageIcon::None;
    QTest::newRow("types cannot be listed")
        << true << u"The contracts could not be listed.\n\n"_s << MessageIcon::Exclamation;
}

void TestContractTypeDialogs::deleteDialogIsNotShownWithoutTypes()
{
    QFETCH(bool, storeClosed);
    QFETCH(QString, text);
    QFETCH(MessageIcon, icon);
    if (storeClosed) {
        // A type is created before the store is closed, so the message that no contracts exist
        // would be untrue in this row; the failed listing has to be reported instead.
        QVERIFY(createContractType(store(), u"Fees"_s));
        store().close();
    }

    // Should the dialog come up after all, the script closes it and the test fails.
    WindowScript script;
    script.whenShown(u"delContract"_s, [](QWidget* dialog) { dialog->close(); });
    script.start(5000);
    const std::optional<QString> deleted = DeleteContractTypeDialog::showModal(*m_context);
    script.stop();

    // The script finishes when its window appears, so an unfinished script is the wanted outcome
    // here.
    QVERIFY(!script.finished());
    QCOMPARE(deleted, std::nullopt);
    QCOMPARE(m_ui->messages.size(), 1);
    const ScriptedUiServices::Message& shown = m_ui->messages.first();
    // Together with the size check below this settles the text. Without types the message starts
    // with noTypes and is no longer, so it equals it; with the store closed it has to go on after
    // the blank line.
    QVERIFY2(shown.text.startsWith(text), qPrintable(shown.text));
    // The store's own reason follows.
    QCOMPARE(shown.text.size() > text.size(), storeClosed);
    QCOMPARE(shown.title, applicationTitle);
    QCOMPARE(shown.buttons, MessageButtons::Ok);
    QCOMPARE(shown.icon, icon);
}

void TestContractTypeDialogs::answeringNoDeletesNothing()
{
    QVERIFY(createContractType(store(), u"Fees"_s));
    QVERIFY(createContractType(store(), u"Meals"_s));
    QVERIFY(saveContractOfType(store(), u"Jo's contract"_s, u"Meals"_s));
    const StoreSnapshot before = snapshot(store());

    DeleteContractTypeDialog dialog(*m_context, storedTypes());
    // The types are listed as Fees, then Meals, so index 1 is Meals. Choosing a type other than
    // the preselected one shows that the question follows the box.
    control<QComboBox>(dialog, u"cmbcontract"_s)->setCurrentIndex(1);
    // The question is asked and answered within the click below, so the reply has to be in the
    // queue before it.
    m_ui->messageAnswers.enqueue(MessageResult::No);
    control<QPushButton>(dialog, u"Command1"_s)->click();

    QCOMPARE(m_ui->messages.size(), 1);
    const ScriptedUiServices::Message& question = m_ui->messages.first();
    QCOMPARE(question.text, deleteQuestion(u"Meals"_s));
    QCOMPARE(question.title, u"Continue with Delete"_s);
    QCOMPARE(question.buttons, MessageButtons::YesNoDefaultNo);
    QCOMPARE(question.icon, MessageIcon::None);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.deletedType(), std::nullopt);
    QCOMPARE(snapshot(store()), before);
}

void TestContractTypeDialogs::deleteRemovesTheTypeAndItsSavedContracts()
{
    const QString type = u"O'Brien's Fees"_s;
    QVERIFY(createContractType(store(), type));
    QVERIFY(createContractType(store(), u"Meals"_s));
    QVERIFY(saveContractOfType(store(), u"Jo's contract"_s, type));
    QVERIFY(saveContractOfType(store(), u"Kim's contract"_s, u"Meals"_s));

    DeleteContractTypeDialog dialog(*m_context, storedTypes());
    auto* types = control<QComboBox>(dialog, u"cmbcontract"_s);
    QCOMPARE(types->currentText(), u"Meals"_s); // listed first
    // Picked by its text, so the test does not depend on where the sort order puts the name.
    types->setCurrentIndex(types->findText(type));
    m_ui->messageAnswers.enqueue(MessageResult::Yes);
    control<QPushButton>(dialog, u"Command1"_s)->click();

    QCOMPARE(m_ui->messageTexts(), QStringList{deleteQuestion(type)});
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.deletedType(), std::optional<QString>(type));
    const StoreSnapshot after = snapshot(store());
    QCOMPARE(after.types.keys(), QStringList{u"Meals"_s});
    QCOMPARE(after.contracts, QStringList{u"Kim's contract|Meals"_s});
    // The three rows left belong to Kim's contract, and none of them mentions Jo's: the deletion
    // reached the saved contracts of the chosen type and stopped there.
    QCOMPARE(after.details.size(), 3);
    QVERIFY(after.details.filter(u"Jo's"_s).isEmpty());
}

void TestContractTypeDialogs::failedDeleteIsReportedAndChangesNothing()
{
    QVERIFY(createContractType(store(), u"Fees"_s));
    QVERIFY(saveContractOfType(store(), u"Jo's contract"_s, u"Fees"_s));
    // The table and the answers are gone by the time the saved contracts' rows refuse to go.
    QVERIFY(refuseRowChanges(store(), u"DELETE"_s, contractsTable));
    // Taken once the refusal is in place and before the dialog acts. Equality at the end means
    // that the table and the answers removed earlier in the deletion are back, as the message
    // claims.
    const StoreSnapshot before = snapshot(store());

    DeleteContractTypeDialog dialog(*m_context, storedTypes());
    QVERIFY(showActive(dialog));
    m_ui->messageAnswers.enqueue(MessageResult::Yes);
    control<QPushButton>(dialog, u"Command1"_s)->click();

    // The first message is the confirmation that was answered with Yes, the second the report of
    // the failure.
    QCOMPARE(m_ui->messages.size(), 2);
    const ScriptedUiServices::Message& shown = m_ui->messages.at(1);
    QVERIFY2(shown.text.startsWith(
                 u"The contract \"Fees\" could not be deleted; nothing has been changed.\n\n"_s),
             qPrintable(shown.text));
    // The word comes from the refusal set up above, so the report passes on the store's own reason
    // and not just a general sentence.
    QVERIFY2(shown.text.contains(u"injected"_s), qPrintable(shown.text));
    QCOMPARE(shown.buttons, MessageButtons::Ok);
    QCOMPARE(shown.icon, MessageIcon::Exclamation);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.deletedType(), std::nullopt);
    QCOMPARE(snapshot(store()), before);
}

void TestContractTypeDialogs::addAndDeleteThroughTheMainWindow()
{
    QVERIFY(createContractType(store(), u"Meals"_s));
    QVERIFY(saveContractOfType(store(), u"Kim's contract"_s, u"Meals"_s));

    // Wired as the program wires them.
    MainWindow window(*m_context);
    // The window receives its actions as functions. Exit and starting a contract get empty ones,
    // as this test triggers neither.
    window.setExitAction([] {});
    window.setContractStarter([](const QString&) {});
    // The main window is passed as the parent, which the check on centring further down depends
    // on.
    window.setAddContractTypeDialog([&] { AddContractTypeDialog::showModal(*m_context, &window); });
    window.setDeleteContractTypeDialog(
        [&] { DeleteContractTypeDialog::showModal(*m_context, &window); });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto shownTypes = [&window] {
        QStringList shown;
        // Hidden entries are left out, so the list is the menu as the user sees it, with "-" for a
        // separator. The ampersand in front of a type's name is Qt's mark for the access key.
        for (QAction* item : window.findChild<QMenu*>(u"newcontracts"_s)->actions()) {
            if (item->isVisible())
                shown << (item->isSeparator() ? u"-"_s : item->text());
        }
        return shown;
    };
    auto run = [](WindowScript& script, QAction* item) {
        QVERIFY(item->isEnabled());
        script.start();
        // Returns once the modal dialog has closed, so the state of the script can be read
        // straight away.
        item->trigger();
        script.stop();
        QVERIFY(!script.timedOut());
        QVERIFY(script.finished());
    };
    QCOMPARE(shownTypes(), QStringList{u"&Meals"_s});

    QPoint offCentre;
    WindowScript adding;
    adding.whenShown(u"addContract"_s, [&](QWidget* dialog) {
        // The dialog is gone by the time run() returns, so its distance from the centre is
        // measured here and checked afterwards.
        offCentre = dialog->frameGeometry().center() - window.frameGeometry().center();
        QTest::keyClicks(control<QLineEdit>(*dialog, u"Text1"_s), u"O'Brien's Fees"_s);
        control<QPushButton>(*dialog, u"Command1"_s)->click();
    });
    run(adding, window.findChild<QAction*>(u"menAddContract"_s));
    // The horizontal and vertical distances are added together: 2 and 2 pixels pass with 4, while
    // 3 and 2 fail with 5.
    QVERIFY2(offCentre.manhattanLength() <= 4, "the dialog is not centred on the main window");
    // The window stayed open in the meantime, so adding a type has to refresh its menu.
    QCOMPARE(shownTypes(), (QStringList{u"&Meals"_s, u"&O'Brien's Fees"_s}));
    QVERIFY(m_ui->messages.isEmpty());

    QVERIFY(saveContractOfType(store(), u"Jo's contract"_s, u"O'Brien's Fees"_s));
    WindowScript deleting;
    deleting.whenShown(u"delContract"_s, [this](QWidget* dialog) {
        auto* types = control<QComboBox>(*dialog, u"cmbcontract"_s);
        types->setCurrentIndex(types->findText(u"O'Brien's Fees"_s));
        m_ui->messageAnswers.enqueue(MessageResult::Yes);
        control<QPushButton>(*dialog, u"Command1"_s)->click();
    });
    run(deleting, window.findChild<QAction*>(u"menDelContract"_s));

    // The confirmation is the sole message of the whole run: adding the type gave none, and a
    // deletion that succeeds reports nothing further.
    QCOMPARE(m_ui->messageTexts(), QStringList{deleteQuestion(u"O'Brien's Fees"_s)});
    QCOMPARE(shownTypes(), QStringList{u"&Meals"_s});
    const StoreSnapshot after = snapshot(store());
    QCOMPARE(after.types.keys(), QStringList{u"Meals"_s});
    QCOMPARE(after.contracts, QStringList{u"Kim's contract|Meals"_s});
    QVERIFY(after.details.filter(u"Jo's"_s).isEmpty());
}

void TestContractTypeDialogs::windowsFitTheirText_data()
{
    QTest::addColumn<QString>("window");
    // The rows carry the object names of the windows. windowsFitTheirText() turns each name into a
    // window, with frmAnswerText as the case left over at the end of its if chain.
    for (const char* window :
         {"frmQuestions", "modifyContracts", "addContract", "delContract", "frmAnswerText"})
        QTest::newRow(window) << QString::fromLatin1(window);
}

void TestContractTypeDialogs::windowsFitTheirText()
{
    QFETCH(QString, window);
    // The longest name a store holds, of the widest letter.
    const QString longName(maxContractTypeNameLength, u'W');
    // Stored so that the two editors, which get the store or its context, can list the name. The
    // delete dialog is handed it directly.
    QVERIFY(createContractType(store(), longName));
    std::unique_ptr<QWidget> shown;
    if (window == u"frmQuestions"_s)
        shown = std::make_unique<QuestionEditorWindow>(store(), *m_ui);
    else if (window == u"modifyContracts"_s)
        shown = std::make_unique<ContractBodyEditor>(*m_context);
    else if (window == u"addContract"_s)
        shown = std::make_unique<AddContractTypeDialog>(*m_context);
    else if (window == u"delContract"_s)
        shown = std::make_unique<DeleteContractTypeDialog>(*m_context, QStringList{longName});
    else
        shown = std::make_unique<AnswerTextWindow>(1, QString(), nullptr, u"Days"_s, u"Yes"_s);
    QVERIFY(showActive(*shown));

    const QStyle* style = shown->style();
    // The style's layout margins are taken off each side, so a child has to lie within the area a
    // layout would use and not merely within the window. With margins of 11 pixels a window of 400
    // by 200 leaves 378 by 178.
    const QRect inside = shown->rect().marginsRemoved(
        {style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, shown.get()),
         style->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, shown.get()),
         style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, shown.get()),
         style->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, shown.get())});
    // The answer text window follows its own layout rule: the text fills it from the top left
    // corner, and the buttons stand close to the bottom right corner.
    for (QWidget* child : shown->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Only direct children are visited, because geometry() is relative to the parent and
        // `inside` is in the window's own coordinates.
        if (child->isVisible() && window != u"frmAnswerText"_s)
            QVERIFY2(inside.contains(child->geometry()), qPrintable(child->objectName()));
    }
    for (QPushButton* button : shown->findChildren<QPushButton*>()) {
        // The text needs the style's margin on both sides: 40 pixels of text and a margin of 4
        // make 48. An ampersand that marks the access key is measured like any other character,
        // which errs on the wide side.
        const int needed = button->fontMetrics().horizontalAdvance(button->text()) +
                           2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        QVERIFY2(button->width() >= needed, qPrintable(button->objectName()));
    }

    // A type box shows the long name whole, or in its tooltip and its list.
    auto* types = shown->findChild<QComboBox*>(u"cmbcontract"_s);
    // Windows without a type box are done here; what follows concerns the box and its list.
    if (!types)
        return;
    QCOMPARE(types->currentText(), longName);
    QCOMPARE(types->toolTip(), longName);
    types->showPopup();
    // The list opens in a window of its own, reached through the view, so that is where its
    // visibility is awaited.
    QWidget* list = types->view()->window();
    QTRY_VERIFY(list->isVisible());
    // The long name is the sole type, so it stands in the first row. That row has to be at least
    // as wide as the text, so the list can show the name whole even where the box cannot.
    const int nameWidth = types->view()->visualRect(types->model()->index(0, 0)).width();
    QVERIFY2(nameWidth >= types->fontMetrics().horizontalAdvance(longName),
             qPrintable(QString::number(nameWidth)));
    // The list and the dialog are both top-level windows, so both rectangles are in screen
    // coordinates and can be compared directly. The box must also get at least the width it asks
    // for.
    if (window == u"delContract"_s) {
        // The dialog's list stays within the dialog.
        QVERIFY(shown->frameGeometry().contains(list->geometry()));
        QVERIFY(types->width() >= types->sizeHint().width());
    }
    // The list is closed while its box still exists, before `shown` destroys the window at the end
    // of the test.
    types->hidePopup();
}

// Supplies main() with the QApplication that the dialogs and the focus checks need, and runs the
// private slots as tests.
QTEST_MAIN(TestContractTypeDialogs)
#include "tst_contracttypedialogs.moc"
