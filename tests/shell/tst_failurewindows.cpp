/*
 * Drives six ways of writing to a store that has been reopened read-only, and checks that the user
 * is told the same thing each time. The data row names the window and the heading it should give;
 * the test fills the store, reopens it, then runs the one branch for that window up to its failing
 * write. The branches only provoke the failure: the checks after them are shared and read the last
 * message the scripted UI services recorded.
 */
#include "ContractTypeFixture.h"
#include "ScriptedUiServices.h"
#include "StoreFixture.h"
#include "authoring/AddContractTypeDialog.h"
#include "authoring/ContractBodyEditor.h"
#include "authoring/DeleteContractTypeDialog.h"
#include "authoring/QuestionEditorWindow.h"
#include "saved/DeleteSavedContractDialog.h"
#include "saved/SaveContractDialogue.h"
#include "saved/SavedContracts.h"
#include "store/Store.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// Every window that writes to the store tells a store that can only be read in the same plain
// sentence, with the engine's own text kept out of sight as the details.
class TestFailureWindows : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readOnlyStoreToldPlainly_data();
    void readOnlyStoreToldPlainly();

private:
    // Finds a control by name and by type; Text1, for instance, is a QLineEdit in one window and a
    // QPlainTextEdit in another. A wrong name ends the program at once, since QVERIFY cannot be
    // used in a function that returns a value and callers use the pointer unchecked.
    template <typename T> static T* control(QWidget& window, const QString& name)
    {
        T* found = window.findChild<T*>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
};

void TestFailureWindows::init()
{
    QVERIFY(setUpFixture());
}

void TestFailureWindows::cleanup()
{
    tearDownFixture();
}

void TestFailureWindows::readOnlyStoreToldPlainly_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("heading"); // what could not be done

    QTest::newRow("question editor: SAVE")
        << u"question"_s << u"The question could not be saved; nothing was changed."_s;
    QTest::newRow("body editor: Save")
        << u"body"_s
        << u"The changes could not be saved. They are still on show, so you can try again."_s;
    QTest::newRow("add contract type")
        << u"add type"_s << u"The contract \"Outings\" could not be created."_s;
    QTest::newRow("delete contract type")
        << u"delete type"_s
        << u"The contract \"Fees\" could not be deleted; nothing has been changed."_s;
    QTest::newRow("save contract")
        << u"save contract"_s << u"Error occurred while saving contract.  Please try again."_s;
    QTest::newRow("delete saved contract")
        << u"delete saved"_s
        << u"There was an error deleting the contract.  Please try again later."_s;
}

void TestFailureWindows::readOnlyStoreToldPlainly()
{
    QFETCH(QString, window);
    QFETCH(QString, heading);

    // Whatever the windows will edit or delete has to be written now, because the store takes no
    // more writes once it is reopened below.
    QVERIFY(createContractTypeWithQuestions(*m_store, u"Fees"_s, u"Opening"_s, {u"Days"_s}));
    QVERIFY(
        saveUnderName(*m_store, SavedContract{u"Jo"_s, u"Fees"_s, {}}, SavedContractWrite::New));
    // The same store, opened so that the engine refuses every write.
    QVERIFY(m_store->open(m_store->path(), Store::Access::ReadOnly));

    // A row whose window name matches no branch provokes nothing and fails at the check for
    // messages below.
    if (window == u"question"_s) {
        QuestionEditorWindow editor(*m_store, *m_ui);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        auto* question = control<QLineEdit>(editor, u"Text1"_s);
        question->setFocus();
        // Moves the cursor to the end without selecting, so the keys are added and not typed over
        // the text: "Days" in the box would become "Days off".
        question->end(false);
        QTest::keyClicks(question, u" off"_s);
        control<QPushButton>(editor, u"cmdSave"_s)->click();
    } else if (window == u"body"_s) {
        ContractBodyEditor editor(*m_context);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        auto* box = control<QPlainTextEdit>(editor, u"Text1"_s);
        box->setFocus();
        QTest::keyClicks(box, u"Edited "_s);
        control<QPushButton>(editor, u"cmdOk"_s)->click();
    } else if (window == u"add type"_s) {
        AddContractTypeDialog dialog(*m_context);
        // A name other than the existing "Fees", so that a duplicate cannot be the reason for the
        // refusal.
        QTest::keyClicks(control<QLineEdit>(dialog, u"Text1"_s), u"Outings"_s);
        control<QPushButton>(dialog, u"Command1"_s)->click();
    } else if (window == u"delete type"_s) {
        DeleteContractTypeDialog dialog(*m_context, {u"Fees"_s});
        // Queued before the click, because the confirmation is asked and answered while click() is
        // still running.
        m_ui->messageAnswers.enqueue(MessageResult::Yes);
        control<QPushButton>(dialog, u"Command1"_s)->click();
    } else if (window == u"save contract"_s) {
        // "Kim" differs from the saved "Jo", so an existing name cannot be what stops the save.
        m_ui->inputAnswers.enqueue(u"Kim"_s);
        QCOMPARE(saveContract(*m_context, u"Fees"_s, {}, QString()).result, SaveResult::Failed);
    } else if (window == u"delete saved"_s) {
        DeleteSavedContractDialog dialog(*m_context, {u"Jo"_s});
        // Selects the one saved contract, "Jo", so the button has something to delete.
        dialog.findChild<QListWidget*>()->setCurrentRow(0);
        m_ui->messageAnswers.enqueue(MessageResult::Yes);
        control<QPushButton>(dialog, u"cmdDelete"_s)->click();
    }

    QVERIFY(!m_ui->messages.isEmpty());
    // The last message, since the scripted services also record questions, and a confirmation
    // comes before the failure.
    const ScriptedUiServices::Message& told = m_ui->messages.constLast();
    QVERIFY2(told.text.startsWith(heading + u"\n\n"_s), qPrintable(told.text));
    QVERIFY2(told.text.contains(u"can only be read"_s), qPrintable(told.text));
    // Together with the next check this shows that the engine's text was moved to the details and
    // not merely copied there.
    QVERIFY2(!told.text.contains(u"readonly"_s), qPrintable(told.text));
    QVERIFY2(told.details.contains(u"readonly"_s), qPrintable(told.details));
}

QTEST_MAIN(TestFailureWindows)
#include "tst_failurewindows.moc"
