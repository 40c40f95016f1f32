/*
 * Drives the question editor and the answer text window with simulated keys, clicks and closes,
 * and compares both what the widgets show and what ends up in the contract type tables. Each test
 * gets its own fixture with a store and scripted UI services; it adds types, opens a window, acts,
 * then reads back. Answers for message boxes wait in queues, so a test enqueues them before the
 * action that opens the box. Modal windows are handled by WindowScript callbacks, registered and
 * started before the call that blocks. The last test runs the chain from writing a question to
 * finding its answer text on a contract page.
 */
#include "MainWindowWiring.h"
#include "PageCapture.h"
#include "QuestionFixture.h"
#include "ScriptedUiServices.h"
#include "WindowScript.h"
#include "authoring/AnswerTextLayout.h"
#include "authoring/AnswerTextWindow.h"
#include "authoring/QuestionEditorWindow.h"
#include "authoring/QuestionStore.h"
#include "common/AppContext.h"
#include "common/MenuText.h"
#include "common/Twips.h"
#include "generation/ContractWindow.h"
#include "shell/MainWindow.h"
#include "store/ContractTypeTables.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A type's name is used as the name of its table and, in the last test, as the caption of its menu
// item, so both uses depend on this spelling.
const QString fees = u"Fees"_s;
const QString notice = u"Notice"_s;

// Finds a descendant by object name and type. A missing control ends the whole run through qFatal,
// so callers can use the result without a null check. With T as QWidget the name alone decides,
// which suits checks such as isEnabled that work on widgets of different classes.
template <typename T> T* control(QWidget* window, const QString& name)
{
    T* found = window->findChild<T*>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

// What the question window shows, in one line: the enabled controls among the type box, the list,
// Add, SAVE and Delete, the exit button's caption and whether the boxes take input.
QString windowShows(QWidget* window)
{
    // The words are collected in the order of the table below, and the state constants are
    // compared as whole strings. Reordering the table or changing a word means changing those
    // constants as well.
    QStringList enabled;
    const QList<std::pair<QString, QString>> controls{{u"cmbcontract"_s, u"type"_s},
                                                      {u"lstquest"_s, u"list"_s},
                                                      {u"cmdAdd"_s, u"add"_s},
                                                      {u"cmdSave"_s, u"save"_s},
                                                      {u"cmdDelete"_s, u"delete"_s}};
    for (const auto& [name, word] : controls) {
        if (control<QWidget>(window, name)->isEnabled())
            enabled << word;
    }
    // The question box sets the expected state for the caption boxes. If one differs, the function
    // returns a sentence naming that box instead of a summary; it equals none of the state
    // constants, so the caller's QCOMPARE fails and prints which box was out of step.
    const bool open = control<QLineEdit>(window, u"Text1"_s)->isEnabled();
    for (int answer = 1; answer <= maxAnswers; ++answer) {
        if (control<QLineEdit>(window, u"txt%1"_s.arg(answer))->isEnabled() != open)
            return u"caption box %1 differs from the question box"_s.arg(answer);
    }
    // With just the type box and Add enabled, the exit button reading EXIT and the boxes disabled,
    // this gives "type add | EXIT | closed". When none of the five controls is enabled the first
    // part is empty, so the string starts with a space and the bar.
    return u"%1 | %2 | %3"_s.arg(enabled.join(u' '),
                                 control<QPushButton>(window, u"cmdExit"_s)->text(),
                                 open ? u"open"_s : u"closed"_s);
}

// The expected summaries of windowShows. The states for adding and for changing have the same
// text, because the window offers the same controls in both; a test that must tell them apart
// looks at the list selection, the boxes or the editor's record.
const QString browsing = u"type list add delete | EXIT | open"_s;
const QString emptyType = u"type add | EXIT | closed"_s;
const QString adding = u"save | Cancel | open"_s;
const QString changed = u"save | Cancel | open"_s;

// Expected geometry is built from twips with each value converted on its own, and with the
// horizontal dpi for both axes. A twip is 1/1440 inch, so at 96 dpi a button 1250 twips wide comes
// to about 83 pixels. Converting right and bottom edges instead could round to a different size.
QRect twipsRect(const QWidget& window, int left, int top, int width, int height)
{
    const qreal dpi = window.logicalDpiX();
    return QRect(twipsToPixels(left, dpi), twipsToPixels(top, dpi), twipsToPixels(width, dpi),
                 twipsToPixels(height, dpi));
}

} // namespace

// The question window and the answer text window offscreen, and a questionnaire written in them
// and asked through New Contracts.
class TestQuestionWindows : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void questionWindowControls();
    void statesOfTheWindow();
    void emptyAndCorruptedTypes();
    void withoutContractTypesOnlyExit();
    void captionLosesItsSpacesWithTheFocus();
    void answerTextThroughTheButton_data();
    void answerTextThroughTheButton();
    void closingAsks_data();
    void closingAsks();
    void escapeWhileAddingAsks();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void messageBoxesOfTheWindow_data();
    void messageBoxesOfTheWindow();
    void questionChangedAtAnotherWorkstation_data();
    void questionChangedAtAnotherWorkstation();

    void answerWindowControls();
    void answerWindowKeys_data();
    void answerWindowKeys();
    void answerLayout_data();
    void answerLayout();
    void answerWindowFollowsItsSize();
    void answerTextComesBackExactly_data();
    void answerTextComesBackExactly();

    void writtenQuestionIsAskedInNewContracts();

private:
    // Valid between init and cleanup, while m_fixture holds an object; outside that span it would
    // dereference null.
    QuestionFixture& fixture() { return *m_fixture; }
    // Returns null when the window is not exposed or not activated in time. QVERIFY cannot be used
    // inside, because on failure it returns without a value, so each caller verifies the pointer
    // itself.
    std::unique_ptr<QuestionEditorWindow> showQuestionWindow();
    // The window over Fees, whose one question "Days" the user has typed into to "Days off",
    // not saved yet; null when it could not be shown.
    std::unique_ptr<QuestionEditorWindow> showDaysEditedToDaysOff();

    // Replaced for each test function and each data row, so rows written by one case cannot reach
    // the next. The windows in the tests are locals that use the fixture's store and services, and
    // they are destroyed before cleanup resets this pointer.
    std::unique_ptr<QuestionFixture> m_fixture;
};

// Qt Test calls this before each test function and again for each data row. If the check here
// fails, the test function itself is skipped.
void TestQuestionWindows::init()
{
    m_fixture = std::make_unique<QuestionFixture>();
    QVERIFY(fixture().isReady());
}

void TestQuestionWindows::cleanup()
{
    m_fixture.reset();
}

std::unique_ptr<QuestionEditorWindow> TestQuestionWindows::showQuestionWindow()
{
    auto window = std::make_unique<QuestionEditorWindow>(fixture().store(), fixture().ui());
    // Both waits below run the event loop until the window reaches the state or the timeout
    // passes. Showing has to come first, since a window that is not on screen cannot become the
    // active one.
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    // Focus moves between its controls only while it is the active window.
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        return nullptr;
    return window;
}

std::unique_ptr<QuestionEditorWindow> TestQuestionWindows::showDaysEditedToDaysOff()
{
    // The fixture gives a question three answers: for "Days" the captions are "Days A", "Days B"
    // and "Days C", and the second answer text reads "Days B chosen.". Tests that use this helper
    // find the question in row 1 of the table, after row 0.
    if (!fixture().addType(fees, {u"Days"_s}))
        return nullptr;
    auto window = showQuestionWindow();
    if (!window)
        return nullptr;
    auto* question = control<QLineEdit>(window.get(), u"Text1"_s);
    question->setFocus();
    // Puts the cursor at the end with nothing selected, so the typed " off" is appended and the
    // box reads "Days off". With a selection the keys would replace the stored text.
    question->end(false);
    QTest::keyClicks(question, u" off"_s);
    return window;
}

void TestQuestionWindows::questionWindowControls()
{
    QVERIFY(fixture().addType(fees, {u"Days"_s, u"Meals"_s, u"Hours"_s}));
    QVERIFY(fixture().addType(notice, {}));
    auto window = showQuestionWindow();
    QVERIFY(window);
    QCOMPARE(window->objectName(), u"frmQuestions"_s);
    QCOMPARE(window->windowTitle(), u"Modify questions"_s);

    const QList<std::pair<QString, QString>> labels{
        {u"Label1"_s, u"Modify the questions as you want them to appear"_s},
        {u"Label12"_s, u"Click !-boxes to modify the contract text for each answer"_s},
        {u"Label2"_s, u"Type of contract"_s},
        {u"Label3"_s, u"Contract Questions"_s},
        {u"Label11"_s, u"Question"_s},
        {u"Label4"_s, u"1"_s},
        {u"Label10"_s, u"7"_s}};
    for (const auto& [name, text] : labels)
        QCOMPARE(control<QLabel>(window.get(), name)->text(), text);
    const QList<std::pair<QString, QString>> buttons{{u"cmdAdd"_s, u"Add Question"_s},
                                                     {u"cmdSave"_s, u"SAVE"_s},
                                                     {u"cmdDelete"_s, u"Delete Question"_s},
                                                     {u"cmdExit"_s, u"EXIT"_s}};
    for (const auto& [name, text] : buttons)
        QCOMPARE(control<QPushButton>(window.get(), name)->text(), text);
    // Object names count from 1, so box txt1 belongs to button cmd1 and so on up to maxAnswers.
    for (int answer = 1; answer <= maxAnswers; ++answer) {
        QCOMPARE(control<QPushButton>(window.get(), u"cmd%1"_s.arg(answer))->text(), u"!"_s);
        QCOMPARE(control<QLineEdit>(window.get(), u"txt%1"_s.arg(answer))->maxLength(),
                 maxCaptionLength);
    }
    // Every control lies inside the window.
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        QVERIFY2(window->rect().contains(child->geometry()), qPrintable(child->objectName()));

    auto* types = control<QComboBox>(window.get(), u"cmbcontract"_s);
    QVERIFY(!types->isEditable());
    // Both types are offered, including Notice, which has no questions. The window opens on Fees
    // with its first question already loaded, without a choice by the user.
    QCOMPARE(types->count(), 2);
    QCOMPARE(types->currentText(), fees);
    auto* list = control<QListWidget>(window.get(), u"lstquest"_s);
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(control<QLineEdit>(window.get(), u"Text1"_s)->text(), u"Days"_s);
    // The third answer is the last one the fixture fills, so cmd3 is enabled and cmd4, whose
    // caption is blank, is not: a "!" button follows its own caption box.
    QCOMPARE(control<QLineEdit>(window.get(), u"txt3"_s)->text(), u"Days C"_s);
    QVERIFY(control<QPushButton>(window.get(), u"cmd3"_s)->isEnabled());
    QVERIFY(!control<QPushButton>(window.get(), u"cmd4"_s)->isEnabled());
    QCOMPARE(windowShows(window.get()), browsing);
}

// One window goes through the whole cycle, and each step starts from the state the step before it
// left, so the blocks cannot be reordered. The list runs from Days, Meals, Hours to Days, Meals,
// Snacks, Hours after the addition, and back to Days, Meals, Hours after the deletion.
void TestQuestionWindows::statesOfTheWindow()
{
    QVERIFY(fixture().addType(fees, {u"Days"_s, u"Meals"_s, u"Hours"_s}));
    QVERIFY(fixture().addType(notice, {}));
    auto window = showQuestionWindow();
    QVERIFY(window);
    // Clicks below go to the list's viewport rather than the list, because visualItemRect gives
    // viewport coordinates and the viewport is the widget that receives an item view's mouse
    // events.
    auto* list = control<QListWidget>(window.get(), u"lstquest"_s);
    auto* question = control<QLineEdit>(window.get(), u"Text1"_s);

    // Browsing: a click on the list loads that question.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    QCOMPARE(question->text(), u"Meals"_s);
    QCOMPARE(windowShows(window.get()), browsing);
    // Ctrl+click does not leave the question in the boxes unselected.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(1)).center());
    // Qt keeps the current row and the selection apart, and Ctrl+click can clear the selection
    // while the row stays current. Both are therefore checked: one selected item, and still row 1.
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(list->currentRow(), 1);

    // Changed by typing; Cancel brings back the stored question.
    question->setFocus();
    question->end(false);
    QTest::keyClicks(question, u" per day"_s);
    // The editor's record follows the keys as they are typed; it does not wait for SAVE or for the
    // box to lose the focus.
    QCOMPARE(window->editor().record().question, u"Meals per day"_s);
    QCOMPARE(windowShows(window.get()), changed);
    // While there is something to discard, this button is captioned Cancel and drops the change
    // instead of closing the window. The same button closes it at the end of this test, when the
    // state is browsing.
    control<QPushButton>(window.get(), u"cmdExit"_s)->click();
    QCOMPARE(windowShows(window.get()), browsing);
    QCOMPARE(question->text(), u"Meals"_s);
    QCOMPARE(list->currentRow(), 1);

    // Adding after the selected question; SAVE at once, since a question was on show.
    fixture().ui().messageAnswers.enqueue(MessageResult::No);
    // Add asks whether to put the question at the beginning. The queued No places it after the
    // selected one: Meals is row 1, so Snacks becomes row 2 once saved. The answer has to be
    // queued first, because the box opens during this click.
    control<QPushButton>(window.get(), u"cmdAdd"_s)->click();
    QCOMPARE(windowShows(window.get()), adding);
    // No list item stands for the question being added, so the selection is empty until the
    // addition is saved or cancelled.
    QCOMPARE(list->selectedItems().size(), 0);
    QCOMPARE(question->text(), QString());
    QVERIFY(question->hasFocus());
    QTest::keyClicks(question, u"Snacks"_s);
    // The first caption is needed for the save that follows, which is refused while that box is
    // blank. Filling it also enables cmd1.
    QTest::keyClicks(control<QLineEdit>(window.get(), u"txt1"_s), u"Yes"_s);
    QVERIFY(control<QPushButton>(window.get(), u"cmd1"_s)->isEnabled());
    // Enter saves.
    QTest::keyClick(question, Qt::Key_Return);
    QCOMPARE(windowShows(window.get()), browsing);
    QCOMPARE(list->count(), 4);
    QCOMPARE(list->item(2)->text(), u"Snacks"_s);
    QCOMPARE(list->currentRow(), 2);
    QCOMPARE(question->text(), u"Snacks"_s);

    // Cancel drops an addition.
    fixture().ui().messageAnswers.enqueue(MessageResult::Yes);
    // The answer Yes chose the beginning of the list, yet after Cancel the window returns to
    // Snacks, the question shown before Add, and not to the first one.
    control<QPushButton>(window.get(), u"cmdAdd"_s)->click();
    control<QPushButton>(window.get(), u"cmdExit"_s)->click();
    QCOMPARE(windowShows(window.get()), browsing);
    QCOMPARE(question->text(), u"Snacks"_s);
    QVERIFY(window->isVisible());

    // Delete, answered Yes: the question after it moves into its place.
    fixture().ui().messageAnswers.enqueue(MessageResult::Yes);
    // Row 2, Snacks, is deleted and Hours moves up from row 3 to row 2. The selection stays on the
    // row number, so Hours is loaded into the boxes.
    control<QPushButton>(window.get(), u"cmdDelete"_s)->click();
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->currentRow(), 2);
    QCOMPARE(question->text(), u"Hours"_s);
    QCOMPARE(fixture().ui().messageTexts().constLast(), u"Do you want to delete this question?"_s);

    // EXIT closes.
    control<QPushButton>(window.get(), u"cmdExit"_s)->click();
    QVERIFY(!window->isVisible());
    QCOMPARE(fixture().ui().unanswered, 0);
}

// Separates two kinds of type without questions. Notice has an empty list but still has its row 0,
// so questions can be added. Loose has lost its rows altogether, which the window reports as
// corruption. The type box lists Fees, Loose and Notice at indexes 0, 1 and 2.
void TestQuestionWindows::emptyAndCorruptedTypes()
{
    QVERIFY(fixture().addType(fees, {u"Days"_s}));
    QVERIFY(fixture().addType(u"Loose"_s, {}));
    QVERIFY(fixture().addType(notice, {}));
    // Removes row 0 too, which a type without questions normally keeps. The table itself stays, so
    // the type is still offered in the box.
    QVERIFY(fixture().exec(u"DELETE FROM \"Loose\""_s));
    auto window = showQuestionWindow();
    QVERIFY(window);
    auto* types = control<QComboBox>(window.get(), u"cmbcontract"_s);

    // Setting the index from code does not emit activated, which QComboBox sends for a choice made
    // by the user. The test emits it by hand so that the window reacts as it would to a click.
    types->setCurrentIndex(2);
    Q_EMIT types->activated(2);
    QCOMPARE(types->currentText(), notice);
    QCOMPARE(windowShows(window.get()), emptyType);
    QCOMPARE(control<QListWidget>(window.get(), u"lstquest"_s)->count(), 0);
    QCOMPARE(control<QLineEdit>(window.get(), u"Text1"_s)->text(), QString());
    // Inactive boxes are grey, active ones have a text field's background.
    const QColor closedColour =
        control<QLineEdit>(window.get(), u"txt1"_s)->palette().color(QPalette::Base);
    QCOMPARE(closedColour, window->style()->standardPalette().color(QPalette::Midlight));

    control<QPushButton>(window.get(), u"cmdAdd"_s)->click();
    // No question was on show before Add, so SAVE is still disabled here, unlike an addition
    // started from a loaded question. None of the five listed controls is enabled, hence the empty
    // first part.
    QCOMPARE(windowShows(window.get()), u" | Cancel | open"_s);
    QVERIFY(control<QLineEdit>(window.get(), u"txt1"_s)->palette().color(QPalette::Base) !=
            closedColour);
    control<QPushButton>(window.get(), u"cmdExit"_s)->click();
    QCOMPARE(windowShows(window.get()), emptyType);

    types->setCurrentIndex(1);
    Q_EMIT types->activated(1);
    // The list holds just this one message, which also shows that Add in the empty Notice type
    // asked nothing: without a selected question there is no position to choose.
    QCOMPARE(fixture().ui().messageTexts(),
             QStringList{u"Error: the Loosecontract is corrupted."_s});
    // A corrupted type leaves the type box usable so that another can be chosen, but Add is
    // disabled, in contrast to the empty type above.
    QCOMPARE(windowShows(window.get()), u"type | EXIT | closed"_s);
}

// With an empty store the window opens without any message and the type box itself is disabled, as
// there is nothing to choose. The boxes are closed and EXIT still works.
void TestQuestionWindows::withoutContractTypesOnlyExit()
{
    auto window = showQuestionWindow();
    QVERIFY(window);
    QCOMPARE(windowShows(window.get()), u" | EXIT | closed"_s);
    QCOMPARE(control<QComboBox>(window.get(), u"cmbcontract"_s)->count(), 0);
    QVERIFY(fixture().ui().messages.isEmpty());
    control<QPushButton>(window.get(), u"cmdExit"_s)->click();
    QVERIFY(!window->isVisible());
}

void TestQuestionWindows::captionLosesItsSpacesWithTheFocus()
{
    QVERIFY(fixture().addType(fees, {u"Days"_s}));
    auto window = showQuestionWindow();
    QVERIFY(window);
    auto* caption = control<QLineEdit>(window.get(), u"txt3"_s);
    caption->setFocus();
    caption->selectAll();
    QTest::keyClicks(caption, u"   "_s);
    QCOMPARE(caption->text(), u"   "_s);
    // A caption made of spaces counts as blank while it is being typed: the button is already
    // disabled, though the box has not been trimmed yet.
    QVERIFY(!control<QPushButton>(window.get(), u"cmd3"_s)->isEnabled());
    auto* second = control<QLineEdit>(window.get(), u"txt2"_s);
    second->setFocus();
    second->end(false);
    QTest::keyClicks(second, u"  "_s);

    // Shift+Tab takes the focus off txt2, and its text goes from "Days B" with two trailing spaces
    // back to "Days B". Box txt3 lost the focus earlier, when txt2 took it, and is empty by now.
    QTest::keyClick(second, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(second->text(), u"Days B"_s);
    QCOMPARE(caption->text(), QString());
    QCOMPARE(windowShows(window.get()), changed);

    // SAVE by the keyboard trims the box that has the focus as well.
    auto* first = control<QLineEdit>(window.get(), u"txt1"_s);
    first->setFocus();
    first->selectAll();
    QTest::keyClicks(first, u" "_s);
    // Enter saves without moving the focus, so trimming on focus loss alone would miss this box.
    // The save is refused although txt2 still reads "Days B": a blank first answer is enough for
    // that.
    QTest::keyClick(first, Qt::Key_Return);
    QCOMPARE(fixture().ui().messageTexts(),
             QStringList{u"Each question must have at least one answer."_s});
    QCOMPARE(first->text(), QString());
}

void TestQuestionWindows::answerTextThroughTheButton_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("state");

    // The state column shows what counts as a change. A new text confirmed with OK does; OK with
    // the fixture's own text "Days B chosen." does not, so the window stays in browsing; Cancel
    // drops whatever was typed.
    QTest::newRow("OK with a new text") << true << u"Paid weekly.\nIn advance."_s << changed;
    QTest::newRow("OK without an edit") << true << u"Days B chosen."_s << browsing;
    QTest::newRow("Cancel") << false << u"Dropped."_s << browsing;
}

void TestQuestionWindows::answerTextThroughTheButton()
{
    QFETCH(bool, ok);
    QFETCH(QString, typed);
    QFETCH(QString, state);
    QVERIFY(fixture().addType(fees, {u"Days"_s}));
    auto window = showQuestionWindow();
    QVERIFY(window);

    // Values are copied out of the callback and compared after the window has closed. A failing
    // QCOMPARE inside the lambda would leave just the lambda, possibly before the button click,
    // and the modal window would stay open.
    QString shownText;
    QString shownTitle;
    QStringList shownAbout;
    WindowScript script;
    script.whenShown(u"frmAnswerText"_s, [&](QWidget* answerWindow) {
        shownTitle = answerWindow->windowTitle();
        // Looked up with findChild rather than control, so a missing label does not end the run.
        // The list then stays empty, value(0) and value(1) give empty strings, and the comparisons
        // below fail in the ordinary way.
        if (auto* about = answerWindow->findChild<QLabel*>(u"lblAnswer"_s))
            shownAbout = about->text().split(u'\n');
        auto* text = control<QPlainTextEdit>(answerWindow, u"Text1"_s);
        shownText = text->toPlainText();
        text->setPlainText(typed);
        control<QPushButton>(answerWindow, ok ? u"cmdOK"_s : u"cmdCancel"_s)->click();
    });
    script.start();
    // Does not return until the answer window is closed. The callback runs inside this call, which
    // is why the script has to be started beforehand.
    control<QPushButton>(window.get(), u"cmd2"_s)->click();
    script.stop();
    QVERIFY(script.finished());

    QCOMPARE(shownTitle, u"Modify answer text"_s);
    QCOMPARE(shownText, u"Days B chosen."_s);
    // It says what the text belongs to, and its keys.
    QCOMPARE(shownAbout.value(0), u"Question \u201cDays\u201d, answer 2 \u201cDays B\u201d"_s);
    for (const QString& key : {u"Ctrl+Enter: OK"_s, u"Escape: Cancel"_s, u"Ctrl+Tab"_s})
        QVERIFY2(shownAbout.value(1).contains(key), qPrintable(shownAbout.value(1)));
    QCOMPARE(windowShows(window.get()), state);
    // Buttons count from 1 and the array from 0, so cmd2 edits answerTexts[1].
    QCOMPARE(window->editor().record().answerTexts[1], ok ? typed : u"Days B chosen."_s);
}

void TestQuestionWindows::closingAsks_data()
{
    QTest::addColumn<bool>("byEscape"); // or by the title bar
    QTest::addColumn<MessageResult>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("stored");

    // Two ways of closing times three answers gives six rows. Yes is the one answer that stores
    // "Days off". No closes and leaves "Days" in the table, while Cancel keeps the window open
    // with the edit still in it.
    for (const bool byEscape : {false, true}) {
        const char* how = byEscape ? "Escape" : "title bar";
        QTest::addRow("%s, Cancel", how) << byEscape << MessageResult::Cancel << false << u"Days"_s;
        QTest::addRow("%s, No", how) << byEscape << MessageResult::No << true << u"Days"_s;
        QTest::addRow("%s, Yes", how) << byEscape << MessageResult::Yes << true << u"Days off"_s;
    }
}

void TestQuestionWindows::closingAsks()
{
    QFETCH(bool, byEscape);
    QFETCH(MessageResult, answer);
    QFETCH(bool, closes);
    QFETCH(QString, stored);
    auto window = showDaysEditedToDaysOff();
    QVERIFY(window);

    fixture().ui().messageAnswers.enqueue(answer);
    if (byEscape)
        QTest::keyClick(control<QLineEdit>(window.get(), u"Text1"_s), Qt::Key_Escape);
    else
        window->close();
    QCOMPARE(window->isVisible(), !closes);
    QCOMPARE(fixture().ui().messages.size(), 1);
    QCOMPARE(fixture().ui().messages.at(0).title, u"Save Changes?"_s);
    // Row 0 belongs to the contract itself, so the first question is at index 1. Reading the table
    // rather than the box shows whether the change was really written.
    QCOMPARE(textOrEmpty(fixture().fullRows(fees).at(1).fquests), stored);
    // The state is compared just for Cancel, where the window is still open and must still hold
    // the unsaved change.
    if (!closes)
        QCOMPARE(windowShows(window.get()), changed);
}

void TestQuestionWindows::escapeWhileAddingAsks()
{
    QVERIFY(fixture().addType(fees, {}));
    auto window = showQuestionWindow();
    QVERIFY(window);
    control<QPushButton>(window.get(), u"cmdAdd"_s)->click();
    auto* question = control<QLineEdit>(window.get(), u"Text1"_s);
    QTest::keyClicks(question, u"Meals?"_s);
    QTest::keyClicks(control<QLineEdit>(window.get(), u"txt1"_s), u"Yes"_s);
    WindowScript script;
    script.whenShown(u"frmAnswerText"_s, [](QWidget* answerWindow) {
        control<QPlainTextEdit>(answerWindow, u"Text1"_s)->setPlainText(u"Meals are served."_s);
        control<QPushButton>(answerWindow, u"cmdOK"_s)->click();
    });
    script.start();
    // The button reacts because txt1 has a caption by now; clicked before "Yes" was typed, it
    // would be disabled. The text it brings back belongs to a question that is not in the table
    // yet.
    control<QPushButton>(window.get(), u"cmd1"_s)->click();
    script.stop();
    QVERIFY(script.finished());

    // Escape asks as the title bar does; Cancel keeps everything typed, Yes saves it.
    fixture().ui().messageAnswers.enqueue(MessageResult::Cancel);
    QTest::keyClick(question, Qt::Key_Escape);
    QVERIFY(window->isVisible());
    QCOMPARE(windowShows(window.get()), adding);
    // After the refused close, the answer text entered through the other window is still in the
    // record, not just what the boxes show.
    QCOMPARE(window->editor().record().answerTexts[0], u"Meals are served."_s);
    fixture().ui().messageAnswers.enqueue(MessageResult::Yes);
    QTest::keyClick(question, Qt::Key_Escape);
    QVERIFY(!window->isVisible());
    QCOMPARE(fixture().ui().messages.size(), 2);
    QCOMPARE(fixture().ui().messages.at(1).title, u"Save Changes?"_s);
    // Row 0 and the new question make two rows. Both the question and its answer text must have
    // arrived with the one save that answering Yes started.
    const QList<ContractTypeRow> rows = fixture().fullRows(fees);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(textOrEmpty(rows.at(1).fquests), u"Meals?"_s);
    QCOMPARE(textOrEmpty(rows.at(1).ftext[0]), u"Meals are served."_s);
}

void TestQuestionWindows::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("answerWindow");

    // In a text box Enter saves, but on a focused button it must press that button. For "!" and
    // Cancel the stored question stays "Days", which shows that no save ran as well. After "!" the
    // typed change is still pending; Cancel discards it.
    QTest::newRow("!") << u"cmd2"_s << u"Days"_s << changed << true;
    QTest::newRow("Cancel") << u"cmdExit"_s << u"Days"_s << browsing << false;
    QTest::newRow("SAVE") << u"cmdSave"_s << u"Days off"_s << browsing << false;
}

void TestQuestionWindows::enterPressesTheFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(QString, stored);
    QFETCH(QString, state);
    QFETCH(bool, answerWindow);
    auto window = showDaysEditedToDaysOff();
    QVERIFY(window);

    // Two of the three rows do not open the answer window, so this test records whether the
    // callback ran and compares it with the column instead of requiring the script to finish.
    bool answerWindowShown = false;
    WindowScript script;
    script.whenShown(u"frmAnswerText"_s, [&](QWidget* shown) {
        answerWindowShown = true;
        control<QPushButton>(shown, u"cmdCancel"_s)->click();
    });
    script.start();
    auto* pressed = control<QPushButton>(window.get(), button);
    // Gives the button the focus with the reason Qt uses for the Tab key, so the test starts as if
    // the user had tabbed to it.
    pressed->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pressed, Qt::Key_Return);
    script.stop();

    QCOMPARE(answerWindowShown, answerWindow);
    QCOMPARE(textOrEmpty(fixture().fullRows(fees).at(1).fquests), stored);
    QCOMPARE(windowShows(window.get()), state);
    QVERIFY(fixture().ui().messages.isEmpty());
}

void TestQuestionWindows::messageBoxesOfTheWindow_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("text");
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<MessageIcon>("icon");
    QTest::addColumn<QString>("title");

    // The event column selects the action in the test function. The texts are compared character
    // for character, including the carriage return in this one and the two spaces between the
    // sentences of the closing question.
    QTest::newRow("add where")
        << u"add"_s
        << u"Do you wish to add the question at the beginning of the list?\r"
           "(Otherwise the question will be inserted after the currently selected question.)"_s
        << MessageButtons::YesNo << MessageIcon::None << applicationTitle;
    QTest::newRow("delete") << u"delete"_s << u"Do you want to delete this question?"_s
                            << MessageButtons::YesNoDefaultNo << MessageIcon::Question
                            << u"Delete Warning!"_s;
    QTest::newRow("save before closing")
        << u"close"_s
        << u"The current question has been changed.  Do you wish to save the changes?"_s
        << MessageButtons::YesNoCancel << MessageIcon::None << u"Save Changes?"_s;
    QTest::newRow("refused save") << u"save"_s << u"The question box cannot be left blank."_s
                                  << MessageButtons::Ok << MessageIcon::None << applicationTitle;
}

void TestQuestionWindows::messageBoxesOfTheWindow()
{
    QFETCH(QString, event);
    QFETCH(QString, text);
    QFETCH(MessageButtons, buttons);
    QFETCH(MessageIcon, icon);
    QFETCH(QString, title);
    QVERIFY(fixture().addType(fees, {u"Days"_s, u"Meals"_s}));
    // Taken before the window opens and compared with the table at the end, so a write by any of
    // the four actions would show.
    const QList<ContractTypeRow> before = fixture().fullRows(fees);
    auto window = showQuestionWindow();
    QVERIFY(window);
    // Closing and saving raise their boxes only for a changed question, so it is edited first. For
    // the save the box is left empty, which causes the refusal; for closing it is filled again
    // with "Days off", so the box that appears is the one about saving changes.
    if (event == u"close"_s || event == u"save"_s) {
        auto* question = control<QLineEdit>(window.get(), u"Text1"_s);
        question->setFocus();
        question->selectAll();
        QTest::keyClick(question, Qt::Key_Delete);
        if (event == u"close"_s)
            QTest::keyClicks(question, u"Days off"_s);
    }

    // Each box is answered No or Cancel: nothing is written.
    fixture().ui().messageAnswers.enqueue(event == u"close"_s ? MessageResult::Cancel
                                                              : MessageResult::No);
    if (event == u"add"_s)
        control<QPushButton>(window.get(), u"cmdAdd"_s)->click();
    else if (event == u"delete"_s)
        control<QPushButton>(window.get(), u"cmdDelete"_s)->click();
    else if (event == u"save"_s)
        control<QPushButton>(window.get(), u"cmdSave"_s)->click();
    else
        window->close();

    // Exactly one box per action. A second one, for instance a further question after the No,
    // would fail here before the details are compared.
    QCOMPARE(fixture().ui().messages.size(), 1);
    const ScriptedUiServices::Message& shown = fixture().ui().messages.at(0);
    QCOMPARE(shown.text, text);
    QCOMPARE(shown.buttons, buttons);
    QCOMPARE(shown.icon, icon);
    QCOMPARE(shown.title, title);
    QCOMPARE(fixture().fullRows(fees), before);
}

void TestQuestionWindows::questionChangedAtAnotherWorkstation_data()
{
    QTest::addColumn<bool>("closing"); // saved by closing and answering Yes, or by SAVE
    QTest::addColumn<bool>("reload");

    QTest::newRow("SAVE, keep editing") << false << false;
    QTest::newRow("SAVE, reload") << false << true;
    QTest::newRow("closing, Yes, reload") << true << true;
}

void TestQuestionWindows::questionChangedAtAnotherWorkstation()
{
    QFETCH(bool, closing);
    QFETCH(bool, reload);
    // The window has loaded "Days" and holds an edit. The other store changes the table after
    // that, so what the window loaded no longer matches the stored row.
    auto window = showDaysEditedToDaysOff();
    QVERIFY(window);

    // Meanwhile another workstation rewrites the answer text of the same question.
    {
        Store other;
        QVERIFY(other.open(fixture().storePath()));
        // The load yields a result around an optional record. A failed load and a question that is
        // not there both end as an empty record here. The question is named by its row, 1,
        // together with its text.
        QuestionRecord record = loadQuestion(other, fees, {1, u"Days"_s})
                                    .valueOr(std::nullopt)
                                    .value_or(QuestionRecord());
        record.answerTexts[0] = u"Theirs."_s;
        const Result<ChangeOutcome> updated = updateQuestion(other, fees, {1, u"Days"_s}, record);
        QVERIFY(updated && *updated == ChangeOutcome::Done);
    }
    // Taken after the other write. Whichever choice the user makes, the table must still equal
    // this, so neither Keep Editing nor Reload may write over the other workstation's text.
    const QList<ContractTypeRow> theirs = fixture().fullRows(fees);

    ScriptedUiServices& ui = fixture().ui();
    // The number is an index into the offered buttons, compared further down: 0 is Keep Editing
    // and 1 is Reload. In the closing case the Yes is queued separately, because the question
    // about saving comes first and the conflict is met during that save.
    ui.choiceAnswers.enqueue(reload ? 1 : 0);
    if (closing) {
        ui.messageAnswers.enqueue(MessageResult::Yes);
        window->close();
    } else {
        control<QPushButton>(window.get(), u"cmdSave"_s)->click();
    }

    QCOMPARE(ui.choicesOffered, (QList<QStringList>{{u"Keep Editing"_s, u"Reload"_s}}));
    // The last message is taken because closing has already recorded the question about saving
    // before this one.
    QCOMPARE(ui.messages.constLast().title, u"Changed at Another Workstation"_s);
    QVERIFY2(ui.messages.constLast().text.startsWith(
                 u"The contract type \"Fees\" was changed at another workstation"_s),
             qPrintable(ui.messages.constLast().text));
    QCOMPARE(fixture().fullRows(fees), theirs);
    // The window stays open even when closing started the save: the answer Yes could not be
    // carried out, so closing is called off. Reload shows the stored "Days" again in the browsing
    // state, while Keep Editing leaves "Days off" unsaved.
    QVERIFY(window->isVisible());
    QCOMPARE(control<QLineEdit>(window.get(), u"Text1"_s)->text(),
             reload ? u"Days"_s : u"Days off"_s);
    QCOMPARE(windowShows(window.get()), reload ? browsing : changed);
}

void TestQuestionWindows::answerWindowControls()
{
    AnswerTextWindow window(3, u"Text"_s);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.objectName(), u"frmAnswerText"_s);
    QCOMPARE(window.windowTitle(), u"Modify answer text"_s);
    QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
    auto* text = control<QPlainTextEdit>(&window, u"Text1"_s);
    QCOMPARE(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The button size is written out as 1250 by 400 twips instead of taken from the layout
    // constants, so a change to a constant is noticed. Positions are left to the tests on the
    // layout.
    for (const auto& [name, caption] :
         {std::pair{u"cmdOK"_s, u"OK"_s}, std::pair{u"cmdCancel"_s, u"Cancel"_s}}) {
        auto* button = control<QPushButton>(&window, name);
        QCOMPARE(button->text(), caption);
        QVERIFY(button->font().bold());
        QCOMPARE(button->geometry().size(), twipsRect(window, 0, 0, 1250, 400).size());
    }
    QVERIFY(text->hasFocus());
}

void TestQuestionWindows::answerWindowKeys_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus"); // afterwards; empty when the window has closed
    QTest::addColumn<bool>("accepted");

    // Tab walks on without touching the text; Ctrl+Tab types a tab.
    QTest::newRow("Tab") << u"Tab"_s << u"Text"_s << u"cmdOK"_s << false;
    QTest::newRow("Ctrl+Tab") << u"Ctrl+Tab"_s << u"Text\t"_s << u"Text1"_s << false;
    QTest::newRow("Ctrl+Enter") << u"Ctrl+Enter"_s << u"Text"_s << QString() << true;
    // The focus goes from the text to OK and then to Cancel, so two Tabs and Enter reject. The
    // first row checks the step to OK by itself.
    QTest::newRow("Enter on Cancel") << u"Tab Tab Enter"_s << u"Text"_s << QString() << false;
    QTest::newRow("Escape") << u"Escape"_s << u"Text"_s << QString() << false;
}

void TestQuestionWindows::answerWindowKeys()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QString, focus);
    QFETCH(bool, accepted);
    AnswerTextWindow window(1, u"Text"_s);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* box = control<QPlainTextEdit>(&window, u"Text1"_s);
    // With the cursor at the end, Ctrl+Tab turns "Text" into "Text" followed by a tab, as its row
    // expects; at the start the tab would come first.
    box->moveCursor(QTextCursor::End);
    QVERIFY(box->hasFocus());

    for (const QString& key : keys.split(u' ')) {
        // The target is looked up again for each key because Tab moves the focus. In "Tab Tab
        // Enter" the three keys go to the text box, OK and Cancel in turn.
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        if (key == u"Tab"_s)
            QTest::keyClick(target, Qt::Key_Tab);
        else if (key == u"Ctrl+Tab"_s)
            QTest::keyClick(target, Qt::Key_Tab, Qt::ControlModifier);
        else if (key == u"Ctrl+Enter"_s)
            QTest::keyClick(target, Qt::Key_Return, Qt::ControlModifier);
        else if (key == u"Enter"_s)
            QTest::keyClick(target, Qt::Key_Return);
        else
            QTest::keyClick(target, Qt::Key_Escape);
    }
    // The text is read after the keys whether or not the window has closed, so it must remain
    // available after OK, Cancel and Escape alike.
    QCOMPARE(window.text(), text);
    QCOMPARE(window.isVisible(), !focus.isEmpty());
    // An open window has no result yet, so the accepted column counts just for rows with an empty
    // focus column.
    if (!focus.isEmpty())
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    else
        QCOMPARE(window.result(), accepted ? QDialog::Accepted : QDialog::Rejected);
}

void TestQuestionWindows::answerLayout_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<AnswerTextLayout>("layout");

    // The values are in twips: text width, text height, top of the buttons, left of OK, left of
    // Cancel. From 8865 by 3000 they are 8865 - 125 = 8740, 3000 - 990 = 2010, 3000 - 885 = 2115,
    // 8865 - 2745 = 6120 and 8865 - 1425 = 7440. The larger row uses the same margins.
    QTest::newRow("design size") << 8865 << 3000 << AnswerTextLayout{8740, 2010, 2115, 6120, 7440};
    QTest::newRow("larger") << 12000 << 6000 << AnswerTextLayout{11875, 5010, 5115, 9255, 10575};
    // At 2880 by 1440 the margins still fit: OK starts at 2880 - 2745 = 135 and the text is 1440 -
    // 990 = 450 high. The two rows below go under one of these limits and get the values of the
    // limit, so a width of 1000 is laid out as 2880 and a height of 500 as 1440.
    QTest::newRow("least size") << 2880 << 1440 << AnswerTextLayout{2755, 450, 555, 135, 1455};
    QTest::newRow("narrower than the buttons")
        << 1000 << 3000 << AnswerTextLayout{2755, 2010, 2115, 135, 1455};
    QTest::newRow("lower than the margins")
        << 8865 << 500 << AnswerTextLayout{8740, 450, 555, 6120, 7440};
}

void TestQuestionWindows::answerLayout()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(AnswerTextLayout, layout);
    const AnswerTextLayout result = answerTextLayout(width, height);
    QCOMPARE(result, layout);
    // OK stands left of Cancel, 70 twips apart, both at the same height.
    QCOMPARE(result.cancelLeft - result.okLeft, answerTextButtonWidth + 70);
}

void TestQuestionWindows::answerWindowFollowsItsSize()
{
    AnswerTextWindow window(1, QString());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const qreal dpi = window.logicalDpiX();
    // Takes outer sizes, frame included, as answerTextLayout does, whereas QWidget's size is the
    // area inside the frame. Callers that start from the widget's size must add the frame
    // constants first.
    const auto expectPlaced = [&](int outerWidth, int outerHeight) {
        const AnswerTextLayout layout = answerTextLayout(outerWidth, outerHeight);
        QCOMPARE(control<QPlainTextEdit>(&window, u"Text1"_s)->geometry(),
                 twipsRect(window, 0, 0, layout.textWidth, layout.textHeight));
        QCOMPARE(control<QPushButton>(&window, u"cmdOK"_s)->geometry(),
                 twipsRect(window, layout.okLeft, layout.buttonsTop, 1250, 400));
        QCOMPARE(control<QPushButton>(&window, u"cmdCancel"_s)->geometry(),
                 twipsRect(window, layout.cancelLeft, layout.buttonsTop, 1250, 400));
    };
    // It opens at the design size.
    QCOMPARE(window.size(), twipsRect(window, 0, 0, answerTextDesignWidth - answerTextFrameWidth,
                                      answerTextDesignHeight - answerTextFrameHeight)
                                .size());
    expectPlaced(answerTextDesignWidth, answerTextDesignHeight);

    window.resize(twipsToPixels(10000, dpi), twipsToPixels(5000, dpi));
    // The new size may arrive through the event loop, so the comparison is retried until it holds
    // or time runs out.
    QTRY_COMPARE(window.size(), QSize(twipsToPixels(10000, dpi), twipsToPixels(5000, dpi)));
    // The expected layout starts from the real pixel size converted back, not from 10000 by 5000.
    // At 96 dpi a pixel is 15 twips and 10000 twips are 666.67 pixels, so the window cannot have
    // exactly the requested width.
    expectPlaced(pixelsToTwips(window.width(), dpi) + answerTextFrameWidth,
                 pixelsToTwips(window.height(), dpi) + answerTextFrameHeight);

    // It does not get smaller than its least size, and nothing goes below zero.
    window.resize(10, 10);
    QTRY_COMPARE(window.size(), window.minimumSize());
    // Direct children are enough, and their geometry is in the window's own coordinates, so it can
    // be compared with its rect. Hidden children are skipped because their geometry need not have
    // been laid out.
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible())
            continue;
        QVERIFY2(child->x() >= 0 && child->y() >= 0 && child->width() > 0 && child->height() > 0,
                 qPrintable(child->objectName()));
        QVERIFY2(window.rect().contains(child->geometry()), qPrintable(child->objectName()));
    }
}

void TestQuestionWindows::answerTextComesBackExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");

    // An empty button name stands for closing by the frame. That and Cancel must give no value,
    // while the emptied row must give an empty string through OK: the caller can tell a cleared
    // text from a cancelled edit.
    QTest::newRow("several lines")
        << u"First line.\nSecond line.\n\nAfter a blank line."_s << u"cmdOK"_s;
    QTest::newRow("placeholders and tabs") << u"\tFor <<F2>> <<F1>>,\tdue <<F6>>."_s << u"cmdOK"_s;
    // The non-breaking space matters here: QTextDocument's toPlainText turns it into an ordinary
    // space, so a text read that way would not come back equal.
    QTest::newRow("non-ASCII") << u"Kindergärten – naïve, 日本, non\u00a0breaking"_s << u"cmdOK"_s;
    QTest::newRow("emptied") << QString() << u"cmdOK"_s;
    QTest::newRow("Cancel") << u"Anything"_s << u"cmdCancel"_s;
    QTest::newRow("closed by the frame") << u"Anything"_s << QString();
}

void TestQuestionWindows::answerTextComesBackExactly()
{
    QFETCH(QString, text);
    QFETCH(QString, button);
    WindowScript script;
    script.whenShown(u"frmAnswerText"_s, [&](QWidget* window) {
        auto* box = control<QPlainTextEdit>(window, u"Text1"_s);
        // Selects the initial "Before", so the first inserted line replaces it instead of being
        // added to it.
        box->selectAll();
        // Typed, line by line, as a user would.
        const QStringList lines = text.split(u'\n');
        // Line breaks are entered with Return and the text between them is inserted. A blank line
        // is just two Returns in a row. For the emptied row the split gives a single empty line,
        // so nothing is inserted, and the Delete key further down clears the selection.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(box, Qt::Key_Return);
            if (!lines.at(i).isEmpty())
                box->insertPlainText(lines.at(i));
        }
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        if (button.isEmpty())
            window->close();
        else
            control<QPushButton>(window, button)->click();
    });
    script.start();
    // Blocks until the callback has closed the window, so the script is started before it and
    // stopped after it.
    const std::optional<QString> result = editAnswerText(nullptr, 2, u"Before"_s);
    script.stop();
    QVERIFY(script.finished());
    if (button == u"cmdOK"_s)
        QCOMPARE(result, std::optional<QString>(text));
    else
        QCOMPARE(result, std::optional<QString>());
}

void TestQuestionWindows::writtenQuestionIsAskedInNewContracts()
{
    Store& store = fixture().store();
    QVERIFY(createContractType(store, fees));
    // Row 0 carries the contract's own text and no question. With "Doe,Jane,12 Elm Street" in the
    // export file, F1 is Doe and F2 is Jane, so the page should read "Agreement for Jane Doe.".
    QVERIFY(writeContractRow(store, fees, 0, std::nullopt, {}, u"Agreement for <<F2>> <<F1>>."_s));
    QVERIFY(writeExportFile(store, fixture().folder() + u"/export.mrg"_s,
                            {u"Doe,Jane,12 Elm Street"_s}));
    AppContext& context = fixture().context();
    context.setExportConfigured(true);

    MainWindow mainWindow(context);
    mainWindow.setExitAction([] {});
    // The editor is opened modally over the main window, so triggering the menu action below
    // returns once the editor has closed. By then the new question is stored.
    mainWindow.setQuestionEditor([&] { QuestionEditorWindow::showModal(context, &mainWindow); });
    startContractsAsTheProgramDoes(mainWindow, context);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));

    // Contains a line break and placeholders on purpose. On the page the two lines are looked for
    // separately, the second with the name filled in.
    const QString answerText = u"Fees are paid monthly\nby <<F2>> <<F1>>."_s;
    QStringList listed;
    WindowScript editing;
    editing.whenShown(u"frmQuestions"_s, [&](QWidget* window) {
        // Fees has no question yet, so Add asks for no position and no answer needs to be queued.
        control<QPushButton>(window, u"cmdAdd"_s)->click();
        QTest::keyClicks(control<QLineEdit>(window, u"Text1"_s), u"How are fees paid?"_s);
        QTest::keyClicks(control<QLineEdit>(window, u"txt1"_s), u"Weekly"_s);
        QTest::keyClicks(control<QLineEdit>(window, u"txt2"_s), u"Monthly"_s);
        QTest::keyClicks(control<QLineEdit>(window, u"txt3"_s), u"Yearly"_s);
        control<QPushButton>(window, u"cmd2"_s)->click(); // the next step answers it
        control<QPushButton>(window, u"cmdSave"_s)->click();
        auto* list = control<QListWidget>(window, u"lstquest"_s);
        // Read after SAVE and before EXIT, so it shows that the list took up the saved question
        // while the window was still open.
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        control<QPushButton>(window, u"cmdExit"_s)->click();
    });
    // Runs while the first callback is still inside its click on cmd2: the answer window is modal
    // and opens in the middle of that step. The first callback goes on to SAVE after this one has
    // pressed OK.
    editing.whenShown(u"frmAnswerText"_s, [&](QWidget* window) {
        control<QPlainTextEdit>(window, u"Text1"_s)->setPlainText(answerText);
        control<QPushButton>(window, u"cmdOK"_s)->click();
    });
    editing.start();
    mainWindow.findChild<QAction*>(u"modify"_s)->trigger();
    editing.stop();
    QVERIFY(editing.finished());
    QCOMPARE(listed, QStringList{u"How are fees paid?"_s});
    QVERIFY(fixture().ui().messages.isEmpty());

    QStringList asked;
    QStringList contract;
    WindowScript generating;
    generating.whenShown(u"question1"_s, [&](QWidget* dialog) {
        asked << control<QLabel>(dialog, u"lbl1"_s)->text();
        for (int k = 1; k <= 3; ++k)
            asked << control<QRadioButton>(dialog, u"opt%1"_s.arg(k))->text();
        // Chooses Monthly, the answer whose text was written above. Its text on the page shows
        // that the caption and the text of answer 2 were kept together.
        control<QRadioButton>(dialog, u"opt2"_s)->setChecked(true);
        control<QPushButton>(dialog, u"cmd1"_s)->click();
    });
    generating.whenShown(u"conform"_s, [&](QWidget* shownWindow) {
        // The cast is unchecked and relies on the window named "conform" being a ContractWindow,
        // the type whose page texts are read here.
        auto* window = static_cast<ContractWindow*>(shownWindow);
        for (const QString& text : shownPageTexts(*window))
            contract << text.trimmed();
        control<QPushButton>(window, u"cmdClose"_s)->click();
    });
    QAction* item = nullptr;
    // The contract types' menu items share one object name, so the right one is found by its
    // caption with the mnemonic ampersand removed. Hidden items are passed over. If none matches,
    // item stays null and the check below stops the test before the trigger.
    for (QAction* action : mainWindow.findChildren<QAction*>(u"menNewContract"_s)) {
        if (action->isVisible() && removeAmpersand(action->text()) == fees)
            item = action;
    }
    QVERIFY(item);
    generating.start();
    item->trigger();
    generating.stop();
    QVERIFY(generating.finished());

    QCOMPARE(asked, (QStringList{u"How are fees paid?"_s, u"Weekly"_s, u"Monthly"_s, u"Yearly"_s}));
    // Looks for the line among the page texts rather than comparing the whole page, so other text
    // on the page does not matter. On failure the joined texts are printed.
    QVERIFY2(contract.contains(u"Agreement for Jane Doe."_s), qPrintable(contract.join(u'|')));
    QVERIFY2(contract.contains(u"Fees are paid monthly"_s), qPrintable(contract.join(u'|')));
    QVERIFY2(contract.contains(u"by Jane Doe."_s), qPrintable(contract.join(u'|')));
    QVERIFY(fixture().ui().messages.isEmpty());
}

// Creates the QApplication that the widgets need and runs the private slots. The moc file is
// included because a class with Q_OBJECT defined in a .cpp needs its generated code in the same
// translation unit.
QTEST_MAIN(TestQuestionWindows)
#include "tst_questionwindows.moc"
