/*
 * Presses Check... in QuestionEditorWindow and ContractBodyEditor, and shows ContractCheckDialog
 * by itself, on stored types whose findings are known. The tests that go to a finding register an
 * answer to the list with answerCheckList(), press the button with pressCheck(), and then look at
 * focus, selection and messages. The finding numbers in their tables are positions in that list,
 * so they depend on the faults init() writes and on the order in which the check reports them.
 */
#include "ContractTypeFixture.h"
#include "ScriptedUiServices.h"
#include "StoreFixture.h"
#include "WindowScript.h"
#include "authoring/ContractBodyEditor.h"
#include "authoring/ContractCheckDialog.h"
#include "authoring/QuestionEditorWindow.h"
#include "store/ContractTypeTables.h"
#include "store/Store.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString fees = u"Fees"_s;

// Ends the whole test program when no child of that type and name exists, so callers use the
// pointer without checking it.
template <typename T> T* control(QWidget* window, const QString& name)
{
    T* found = window->findChild<T*>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

// Answers the check's list: goes to finding `row`, or closes the list when it is -1. Logs the
// places listed.
void answerCheckList(WindowScript& script, int row, QStringList& places)
{
    // The handler runs later, when the list opens. So `row` is copied, while `places` is held by
    // reference and must live until the script has ended.
    script.whenShown(u"frmCheck"_s, [row, &places](QWidget* dialog) {
        auto* list = control<QTreeWidget>(dialog, u"lstFindings"_s);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            places << list->topLevelItem(i)->text(1);
        if (row < 0) {
            control<QPushButton>(dialog, u"cmdClose"_s)->click();
            return;
        }
        list->setCurrentItem(list->topLevelItem(row));
        control<QPushButton>(dialog, u"cmdGoTo"_s)->click();
    });
}

// Presses Check... of `window` and returns when the list it shows has been answered.
bool pressCheck(QWidget* window, WindowScript& script)
{
    // A click on a disabled button does nothing in Qt, so no list would come up for the script to
    // answer. Returning false makes the test fail here instead.
    auto* check = control<QPushButton>(window, u"cmdCheck"_s);
    if (!check->isEnabled())
        return false;
    // The script has to be running before the click, which comes back only after the list has been
    // answered.
    script.start();
    check->click();
    script.stop();
    return script.finished() && !script.timedOut();
}

} // namespace

// Check... in the question window and in the body text window: the findings of the type on show,
// and choosing one brings the question or the page with the cursor on it.
class TestContractCheckWindows : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void questionWindowGoesToFinding_data();
    void questionWindowGoesToFinding();
    void checkWaitsForPendingEdits();
    void bodyWindowGoesToFinding_data();
    void bodyWindowGoesToFinding();
    void nothingFound();
    void listShowsEachFindingWhole_data();
    void listShowsEachFindingWhole();
};

void TestContractCheckWindows::init()
{
    QVERIFY(setUpFixture());
    // Six questions with answers A, B and C; a body text after each.
    QVERIFY(createContractTypeWithQuestions(
        *m_store, fees, u"Agreement for <<F1>> <<F0>>."_s,
        {u"Days"_s, u"Meals"_s, u"Hours"_s, u"Pickup"_s, u"Notice"_s, u"Deposit"_s}));
    // Faults: the opening text and answer 2 of question 2 name no field; question 3 repeats
    // question 1; the body after question 5 (page 2, second box) names field 0.
    Result<QList<ContractTypeRow>> rows = contractTypeRows(*m_store, fees);
    QVERIFY(rows);
    // Index 2 is question 2, the opening row being 0, and ftext[1] is its answer 2. The change is
    // made on a copy and counts only once that is written back.
    ContractTypeRow meals = rows->at(2);
    meals.ftext[1] = u"For <<Fx>>."_s;
    QVERIFY(writeContractTypeRow(*m_store, fees, meals));
    // With the two rows written here the check lists four findings in the order of the type: 0 is
    // the opening text, 1 answer 2's text of question 2, 2 question 3, and 3 the body after
    // question 5. The tables below choose by these numbers.
    QVERIFY(writeContractRow(*m_store, fees, 3, u"Days"_s, {u"Hours A"_s}));
    QVERIFY(writeContractRow(*m_store, fees, 5, u"Notice"_s, {u"Notice A"_s},
                             u"Line one\r\nPaid by <<F0>>."_s));
}

void TestContractCheckWindows::cleanup()
{
    tearDownFixture();
}

void TestContractCheckWindows::questionWindowGoesToFinding_data()
{
    QTest::addColumn<int>("finding");  // row of the list chosen, -1 to close it
    QTest::addColumn<int>("question"); // list position selected afterwards
    QTest::addColumn<QString>("box");  // the box with the cursor afterwards
    QTest::addColumn<QString>("answerText"); // the text of the answer text window opened, if any

    // List positions count from 0, so question 2 is at 1 and question 5 at 4. A finding in an
    // answer text puts the cursor in that answer's box, txt2 for answer 2, and opens the text in
    // its own window.
    QTest::newRow("answer text: opened") << 1 << 1 << u"txt2"_s << u"For <<Fx>>."_s;
    QTest::newRow("question alike") << 2 << 2 << u"Text1"_s << QString();
    QTest::newRow("body after a question") << 3 << 4 << u"Text1"_s << QString();
    // The opening text is not edited in this window, so selection and focus stay as they were and
    // a message names the place to go.
    QTest::newRow("opening text: a message") << 0 << 0 << QString() << QString();
    QTest::newRow("closed without a choice") << -1 << 0 << QString() << QString();
}

void TestContractCheckWindows::questionWindowGoesToFinding()
{
    QFETCH(int, finding);
    QFETCH(int, question);
    QFETCH(QString, box);
    QFETCH(QString, answerText);

    QuestionEditorWindow window(*m_store, *m_ui);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A window's focusWidget() is the child that has the focus or would get it, so the comparison
    // does not depend on the window being active.
    QWidget* focusBefore = window.focusWidget();

    WindowScript script;
    QStringList places;
    answerCheckList(script, finding, places);
    QString shownText;
    if (!answerText.isEmpty()) {
        // The answer text window opens while the press of Check... is still under way, so the
        // script has to close this one as well.
        script.whenShown(u"frmAnswerText"_s, [&shownText](QWidget* answerWindow) {
            shownText = control<QPlainTextEdit>(answerWindow, u"Text1"_s)->toPlainText();
            control<QPushButton>(answerWindow, u"cmdCancel"_s)->click();
        });
    }
    QVERIFY(pressCheck(&window, script));
    QCOMPARE(shownText, answerText);

    QCOMPARE(places, (QStringList{u"opening text"_s, u"answer 2's text of question 2"_s,
                                  u"question 3"_s, u"body after question 5"_s}));
    QCOMPARE(control<QListWidget>(&window, u"lstquest"_s)->currentRow(), question);
    QCOMPARE(window.editor().selectedQuestion(), question);
    if (box.isEmpty()) {
        QCOMPARE(window.focusWidget(), focusBefore);
    } else {
        auto* focused = control<QLineEdit>(&window, box);
        QCOMPARE(window.focusWidget(), focused);
        // Unless the answer text opened over it, its box shows selected.
        if (answerText.isEmpty())
            QCOMPARE(focused->selectedText(), focused->text());
    }
    const QStringList messages =
        finding == 0 ? QStringList{u"The opening text is written in Modify contract body."_s}
                     : QStringList{};
    QCOMPARE(m_ui->messageTexts(), messages);
}

void TestContractCheckWindows::checkWaitsForPendingEdits()
{
    QuestionEditorWindow window(*m_store, *m_ui);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* check = control<QPushButton>(&window, u"cmdCheck"_s);
    QVERIFY(check->isEnabled());
    auto* question = control<QLineEdit>(&window, u"Text1"_s);
    question->setFocus();
    QTest::keyClick(question, Qt::Key_X);
    QVERIFY(!check->isEnabled());
    control<QPushButton>(&window, u"cmdExit"_s)->click(); // Cancel drops the edit
    QVERIFY(check->isEnabled());

    ContractBodyEditor body(*m_context);
    body.show();
    QVERIFY(QTest::qWaitForWindowExposed(&body));
    auto* bodyCheck = control<QPushButton>(&body, u"cmdCheck"_s);
    QVERIFY(bodyCheck->isEnabled());
    control<QPlainTextEdit>(&body, u"Text1"_s)->appendPlainText(u"more"_s);
    QVERIFY(!bodyCheck->isEnabled());
    // Queued before reject(), because the question about the unsaved text comes up while the
    // window is closing.
    m_ui->messageAnswers.enqueue(MessageResult::No);
    body.reject();
}

void TestContractCheckWindows::bodyWindowGoesToFinding_data()
{
    QTest::addColumn<int>("finding");
    QTest::addColumn<QString>("label");    // the label above the box with the cursor
    QTest::addColumn<QString>("box");      // the box with the cursor
    QTest::addColumn<QString>("selected"); // the text selected in it
    QTest::addColumn<int>("startPage");    // the page on show when Check... is pressed

    // The opening text is the first text of the type, so the body after question 5 is the sixth.
    // With four boxes to a page it falls on page 2 as the second box, Text2, and the window has to
    // turn the page to reach it.
    QTest::newRow("body text, on page 2") << 3 << u"Question 5"_s << u"Text2"_s << u"<<F0>>"_s << 1;
    QTest::newRow("opening text, from page 2") << 0 << QString() << u"Text1"_s << u"<<F0>>"_s << 2;
    // An answer text has no box in this window, so the cursor goes to the body after its question
    // and nothing is selected.
    QTest::newRow("answer text: the page of its question")
        << 1 << u"Question 2"_s << u"Text3"_s << QString() << 1;
}

void TestContractCheckWindows::bodyWindowGoesToFinding()
{
    QFETCH(int, finding);
    QFETCH(QString, label);
    QFETCH(QString, box);
    QFETCH(QString, selected);
    QFETCH(int, startPage);

    ContractBodyEditor window(*m_context);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int page = 1; page < startPage; ++page)
        control<QPushButton>(&window, u"cmdnext"_s)->click();
    // Label2 stands above the first box and is empty over the opening text, which tells page 1
    // from page 2.
    QCOMPARE(control<QLabel>(&window, u"Label2"_s)->text().isEmpty(), startPage == 1);

    WindowScript script;
    QStringList places;
    answerCheckList(script, finding, places);
    QVERIFY(pressCheck(&window, script));

    QCOMPARE(places.size(), 4);
    auto* focused = control<QPlainTextEdit>(&window, box);
    QCOMPARE(window.focusWidget(), focused);
    // Each label is numbered one higher than the box it heads: "Text2" gives mid(4) = "2" and so
    // Label3.
    const QString labelName = u"Label%1"_s.arg(box.mid(4).toInt() + 1);
    QCOMPARE(control<QLabel>(&window, labelName)->text(), label);
    // In the body after question 5 the line break must count as one character: "Line one" 8, the
    // break 1 and "Paid by " 8 put the placeholder at 17. Counted as two it would be 18, and
    // "<F0>>." would be selected instead.
    QCOMPARE(focused->textCursor().selectedText(), selected);
    QVERIFY(m_ui->messages.isEmpty());
}

void TestContractCheckWindows::nothingFound()
{
    QVERIFY(createContractTypeWithQuestions(*m_store, u"Clean"_s, u"Hello."_s, {u"Days"_s}));
    ContractBodyEditor window(*m_context);
    window.show();
    auto* types = control<QComboBox>(&window, u"cmbcontract"_s);
    const int clean = types->findText(u"Clean"_s);
    QVERIFY(clean >= 0);
    // Qt emits activated() only when the user makes a choice, not for setCurrentIndex(), so the
    // signal is sent by hand for the window to react as it would to a user.
    types->setCurrentIndex(clean);
    emit types->activated(clean);

    // No script is started here, because a type without findings brings a message and no list to
    // answer.
    control<QPushButton>(&window, u"cmdCheck"_s)->click();
    QCOMPARE(m_ui->messageTexts(),
             QStringList{u"The check found no faults in the contract type \"Clean\"."_s});
    QCOMPARE(WindowScript::existingWindows(u"frmCheck"_s), 0);
}

void TestContractCheckWindows::listShowsEachFindingWhole_data()
{
    QTest::addColumn<QStringList>("questions"); // of a type made for the row; none: Fees
    QTest::addColumn<QString>("counts");         // as the heading words them

    // The errors are those in the opening text, the answer text and the body after question 5; the
    // warning is the repeated question.
    QTest::newRow("errors and a warning")
        << QStringList{} << u"3 errors (which make its contracts come out wrong) and 1 warning"_s;
    QTest::newRow("one warning") << QStringList{u"Days"_s, u"Days"_s}
                                 << u"no errors (which make its contracts come out wrong) and 1 "
                                    "warning (which may be intended)"_s;
    QTest::newRow("no questions yet")
        << QStringList{u"-"_s} << u"no errors (which make its contracts come out wrong) and 1 "
                                  "warning (which may be intended)"_s;
}

void TestContractCheckWindows::listShowsEachFindingWhole()
{
    QFETCH(QStringList, questions);
    QFETCH(QString, counts);

    QString type = fees;
    if (!questions.isEmpty()) {
        type = u"Other"_s;
        if (questions == QStringList{u"-"_s})
            QVERIFY(createContractType(*m_store, type));
        else
            QVERIFY(createContractTypeWithQuestions(*m_store, type, u"Hello."_s, questions));
    }
    const Result<QList<ContractFinding>> findings = checkContractType(*m_store, type);
    QVERIFY(findings && !findings->isEmpty());

    ContractCheckDialog dialog(type, *findings);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QString heading = control<QLabel>(&dialog, u"lblSummary"_s)->text();
    QVERIFY2(heading.contains(counts), qPrintable(heading));

    // Each finding, chosen in the list, shows whole in the pane under it at the dialog's size.
    auto* list = control<QTreeWidget>(&dialog, u"lstFindings"_s);
    auto* pane = dialog.findChild<QLabel*>(u"lblDetails"_s);
    QVERIFY(pane);
    // The first finding must already be current when the dialog opens, since no key is pressed for
    // row 0. Each Down then moves on by one.
    for (int row = 0; row < findings->size(); ++row) {
        list->setFocus();
        if (row > 0)
            QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->indexOfTopLevelItem(list->currentItem()), row);
        const ContractFinding& finding = findings->at(row);
        const QString shown = pane->text();
        QVERIFY2(shown.contains(finding.message) && shown.contains(finding.excerpt),
                 qPrintable(shown));
        QVERIFY(pane->isVisible());
        // heightForWidth() gives the height the wrapped text needs at the pane's present width, so
        // a lower pane would cut the text off.
        QVERIFY2(pane->height() >= pane->heightForWidth(pane->width()),
                 qPrintable(u"%1 px for %2 px"_s.arg(pane->height())
                                .arg(pane->heightForWidth(pane->width()))));
    }
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestContractCheckWindows)
#include "tst_contractcheckwindows.moc"
