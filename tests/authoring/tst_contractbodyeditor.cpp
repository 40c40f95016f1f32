/*
 * Drives the contract body editor with real key and button events, while scripted answers stand in
 * for its message boxes, and compares both what the four text boxes show and what the store holds
 * afterwards. A test first creates its contract types, then calls openEditor(), which sets the
 * pointer that control() and boxes() work through. Answers are queued before the click that needs
 * them, because the question comes up while that click is still being handled. Most of the cases
 * concern pending edits: when the user is asked, which type gets written, and what stays on screen
 * when a save is declined, refused or overtaken by another desk.
 */
#include "BodyFixture.h"
#include "ContractTypeFixture.h"
#include "InjectedFailures.h"
#include "MainWindowWiring.h"
#include "PageCapture.h"
#include "RawStoreAccess.h"
#include "ScriptedUiServices.h"
#include "StoreFixture.h"
#include "WindowScript.h"
#include "authoring/ContractBodyEditor.h"
#include "authoring/QuestionStore.h"
#include "common/AppContext.h"
#include "common/MenuText.h"
#include "common/TwipsLayout.h"
#include "generation/ContractWindow.h"
#include "generation/Placeholders.h"
#include "shell/MainWindow.h"
#include "shell/UserInfoDialog.h"
#include "store/OfficeProfileTable.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Compared with the whole message, so the two spaces between the sentences count.
const QString saveQuestion = u"This data has been changed.  Do you wish to save?"_s;
const QString noMoreRows = u"Cannot move next, there are no more existing records."_s;

const QString alpha = u"Alpha"_s;
const QString beta = u"Beta"_s;

// The ways a test makes the window save or ask about saving. SaveButton writes without the save
// question; the other three raise it first when there are edits.
enum class Trigger { NextPage, OtherType, Closing, SaveButton };

// Types `text` into `box` key by key, as the user would: line feeds with Return, tabs with
// Ctrl+Tab.
void type(QWidget* box, const QString& text)
{
    // The loop goes by UTF-16 units, so a character outside the basic plane would arrive as two
    // separate key events. The texts typed here have none.
    for (const QChar c : text) {
        if (c == u'\n')
            QTest::keyClick(box, Qt::Key_Return);
        else if (c == u'\t')
            QTest::keyClick(box, Qt::Key_Tab, Qt::ControlModifier);
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Replaces the whole text of `box` by typing.
void retype(QPlainTextEdit* box, const QString& text)
{
    // Goes through key events and not setPlainText, so the editor sees the change the way it sees
    // a user's. Text must not contain anything type() cannot send as a key.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    type(box, text);
}

} // namespace

// The macro has to stand at global scope, hence after the unnamed namespace. It lets the test
// tables carry a Trigger as a column.
Q_DECLARE_METATYPE(Trigger)

// The body text window, offscreen, answered by scripted message boxes.
class TestContractBodyEditor : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsAtOpening();
    void pagingThroughFiveRows();
    void saveQuestions_data();
    void saveQuestions();
    void refusedSaveKeepsTheEdits_data();
    void refusedSaveKeepsTheEdits();
    void changedAtAnotherWorkstation_data();
    void changedAtAnotherWorkstation();
    void typedTextComesBackExactly();
    void emptyWindows_data();
    void emptyWindows();
    void nextPageWithNoMoreRows();
    void helpIsTheUserInfoHelp();
    void openingTextStartsTheContract();
    void keyboard();

private:
    std::unique_ptr<ContractBodyEditor> openEditor();
    template <typename T> T* control(const QString& name);
    // The texts, labels and enabled states of the four boxes: "label|text" or "-" when inactive.
    QStringList boxes();

    Store& store() { return m_context->store(); }

    // Not owned: it points at the editor the running test holds, and is good only while that
    // window lives.
    ContractBodyEditor* m_editor = nullptr;
};

void TestContractBodyEditor::init()
{
    QVERIFY(setUpFixture());
    QVERIFY(addBlankOfficeProfileRow(store()));
}

void TestContractBodyEditor::cleanup()
{
    m_editor = nullptr;
    tearDownFixture();
}

// The caller owns the window and has to keep the pointer for as long as it uses control() or
// boxes(). Null means that the window was not exposed in time, so each caller checks it before
// going on.
std::unique_ptr<ContractBodyEditor> TestContractBodyEditor::openEditor()
{
    auto editor = std::make_unique<ContractBodyEditor>(*m_context);
    editor->show();
    if (!QTest::qWaitForWindowExposed(editor.get()))
        return nullptr;
    m_editor = editor.get();
    return editor;
}

// Searches the window in m_editor, so an editor must be open. A missing control ends the run,
// which spares callers the null check.
template <typename T> T* TestContractBodyEditor::control(const QString& name)
{
    T* found = m_editor->findChild<T*>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

QStringList TestContractBodyEditor::boxes()
{
    QStringList shown;
    for (int k = 1; k <= 4; ++k) {
        auto* box = control<QPlainTextEdit>(u"Text%1"_s.arg(k));
        // Labels run one ahead of the boxes: Text1 goes with Label2 and Text4 with Label5, because
        // Label1 is the heading. Label6 is the caption of the type box.
        const QString label = control<QLabel>(u"Label%1"_s.arg(k + 1))->text();
        // A box that is off but still shows a text, a label or the normal background is reported
        // in words, so the comparison in the test fails with the reason in its output.
        if (!box->isEnabled()) {
            // An inactive box is empty, unlabelled and greyed.
            if (!box->toPlainText().isEmpty() || !label.isEmpty() ||
                box->palette().color(QPalette::Base) !=
                    box->style()->standardPalette().color(QPalette::Midlight))
                shown << u"inactive box %1 shows something"_s.arg(k);
            else
                shown << u"-"_s;
            continue;
        }
        // The opening text has no label, so its entry starts with the bar, as in "|Body 0"; a
        // question's row gives "Question 1|Body 1".
        shown << label + u"|"_s + box->toPlainText();
    }
    return shown;
}

void TestContractBodyEditor::controlsAtOpening()
{
    // Beta is created before Alpha, so finding Alpha first in the type box below shows that the
    // box does not follow the order of creation.
    QVERIFY(createBodyType(store(), beta, {u"Beta opening"_s}));
    // Five rows, Body 0 to Body 4, are one more than the four boxes hold, which is what makes a
    // second page and turns Next Page on.
    QVERIFY(createBodyType(store(), alpha, numberedFends(5)));
    auto editor = openEditor();
    QVERIFY(editor);

    QCOMPARE(editor->objectName(), u"modifyContracts"_s);
    QCOMPARE(editor->windowTitle(), u"Modify contracts"_s);
    // 8670 by 6345 twips with the frame the measures were made for.
    QCOMPARE(editor->size(), TwipsLayout(*editor).size(8670 - 120, 6345 - 405));

    const QList<std::pair<QString, QString>> captions{
        {u"Label1"_s, u"Enter the changes you wish to make"_s},
        {u"Label6"_s, u"Contract Type"_s},
    };
    for (const auto& [name, caption] : captions) {
        QCOMPARE(control<QLabel>(name)->text(), caption);
        QVERIFY(control<QLabel>(name)->font().bold());
    }
    // Name, caption, bold, enabled. Save is off because nothing is edited yet, and Previous Page
    // because this is the first page.
    const QList<std::tuple<QString, QString, bool, bool>> buttons{
        {u"cmdOk"_s, u"Save"_s, true, false},
        {u"cmdExit"_s, u"EXIT"_s, true, true},
        {u"Command1"_s, u"?"_s, false, true},
        {u"cmdCheck"_s, u"Check..."_s, false, true},
        {u"cmdprevious"_s, u"Previous Page"_s, true, false},
        {u"cmdnext"_s, u"Next Page"_s, true, true},
    };
    for (const auto& [name, caption, bold, enabled] : buttons) {
        auto* button = control<QPushButton>(name);
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->font().bold(), bold);
        QVERIFY2(button->isEnabled() == enabled, qPrintable(name));
    }
    // Only direct children are looked at, since geometry() is relative to the parent and would not
    // compare with the window's rectangle for anything nested deeper.
    for (QWidget* child : editor->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        QVERIFY2(editor->rect().contains(child->geometry()), qPrintable(child->objectName()));

    auto* types = control<QComboBox>(u"cmbcontract"_s);
    QVERIFY(!types->isEditable());
    QCOMPARE(types->count(), 2);
    QCOMPARE(types->itemText(0), alpha);
    QCOMPARE(types->itemText(1), beta);
    QCOMPARE(types->currentText(), alpha);
    for (int k = 1; k <= 4; ++k) {
        auto* box = control<QPlainTextEdit>(u"Text%1"_s.arg(k));
        QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(box->tabChangesFocus());
        QVERIFY(box->toolTip().contains(u"Ctrl+Tab"_s));
        // Only the opening text's box says what it is while empty.
        QCOMPARE(box->placeholderText().isEmpty(), k != 1);
    }
    QVERIFY(control<QLabel>(u"lblKeys"_s)->text().contains(u"Ctrl+Tab"_s));
    QCOMPARE(boxes(), (QStringList{u"|Body 0"_s, u"Question 1|Body 1"_s, u"Question 2|Body 2"_s,
                                   u"Question 3|Body 3"_s}));
    QVERIFY(m_ui->messages.isEmpty());
}

void TestContractBodyEditor::pagingThroughFiveRows()
{
    QVERIFY(createBodyType(store(), alpha, numberedFends(5)));
    auto editor = openEditor();
    QVERIFY(editor);
    auto* next = control<QPushButton>(u"cmdnext"_s);
    auto* previous = control<QPushButton>(u"cmdprevious"_s);

    next->click();
    QCOMPARE(boxes(), (QStringList{u"Question 4|Body 4"_s, u"-"_s, u"-"_s, u"-"_s}));
    // On the second page the first box holds a question's text, so the hint about the opening text
    // has to be gone.
    QCOMPARE(control<QPlainTextEdit>(u"Text1"_s)->placeholderText(), QString());
    QVERIFY(!next->isEnabled());
    QVERIFY(previous->isEnabled());
    // Filling the boxes with another page must not count as an edit.
    QVERIFY(!control<QPushButton>(u"cmdOk"_s)->isEnabled());

    previous->click();
    QCOMPARE(boxes(), (QStringList{u"|Body 0"_s, u"Question 1|Body 1"_s, u"Question 2|Body 2"_s,
                                   u"Question 3|Body 3"_s}));
    QVERIFY(next->isEnabled());
    QVERIFY(!previous->isEnabled());
    QVERIFY(m_ui->messages.isEmpty());
}

void TestContractBodyEditor::saveQuestions_data()
{
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<MessageResult>("answer");
    // Whether the edit has to be found in Alpha's rows afterwards.
    QTest::addColumn<bool>("written");
    QTest::addColumn<QStringList>("shownAfter"); // empty when the window has closed

    const QStringList edited{u"|Body 0"_s, u"Question 1|Edited"_s, u"Question 2|Body 2"_s,
                             u"Question 3|Body 3"_s};
    const QStringList page2{u"Question 4|Body 4"_s, u"-"_s, u"-"_s, u"-"_s};
    // Beta has two rows, so its page leaves the last two boxes inactive.
    const QStringList betaPage{u"|Beta opening"_s, u"Question 1|Beta 1"_s, u"-"_s, u"-"_s};

    QTest::newRow("next page, Yes") << Trigger::NextPage << MessageResult::Yes << true << page2;
    QTest::newRow("next page, No") << Trigger::NextPage << MessageResult::No << false << page2;
    // The type box already shows the new type when the question comes; the save still goes to
    // the type whose texts were on show.
    QTest::newRow("other type, Yes")
        << Trigger::OtherType << MessageResult::Yes << true << betaPage;
    QTest::newRow("other type, No") << Trigger::OtherType << MessageResult::No << false << betaPage;
    QTest::newRow("closing, Yes") << Trigger::Closing << MessageResult::Yes << true
                                  << QStringList();
    QTest::newRow("closing, No") << Trigger::Closing << MessageResult::No << false << QStringList();
    QTest::newRow("closing, Cancel")
        << Trigger::Closing << MessageResult::Cancel << false << edited;
}

void TestContractBodyEditor::saveQuestions()
{
    QFETCH(Trigger, trigger);
    QFETCH(MessageResult, answer);
    QFETCH(bool, written);
    QFETCH(QStringList, shownAfter);

    QVERIFY(createBodyType(store(), alpha, numberedFends(5)));
    QVERIFY(createBodyType(store(), beta, {u"Beta opening"_s, u"Beta 1"_s}));
    auto editor = openEditor();
    QVERIFY(editor);
    auto* save = control<QPushButton>(u"cmdOk"_s);

    // Text2 shows row 1, so the edit belongs to "Question 1".
    retype(control<QPlainTextEdit>(u"Text2"_s), u"Edited"_s);
    QVERIFY(save->isEnabled());

    m_ui->messageAnswers.enqueue(answer);
    switch (trigger) {
    case Trigger::NextPage:
        control<QPushButton>(u"cmdnext"_s)->click();
        break;
    case Trigger::OtherType: {
        auto* types = control<QComboBox>(u"cmbcontract"_s);
        types->setFocus();
        // Down moves the type box from Alpha to Beta, the next entry.
        QTest::keyClick(types, Qt::Key_Down);
        break;
    }
    case Trigger::Closing:
    case Trigger::SaveButton:
        control<QPushButton>(u"cmdExit"_s)->click();
        break;
    }

    // One question and no more: neither a second prompt nor a failure message may follow.
    QCOMPARE(m_ui->messages.size(), 1);
    const ScriptedUiServices::Message& asked = m_ui->messages.constFirst();
    QCOMPARE(asked.text, saveQuestion);
    QCOMPARE(asked.title, u"Save?"_s);
    QCOMPARE(asked.icon, MessageIcon::Question);
    // Only closing can be called off; paging and changing the type offer just Yes and No.
    QCOMPARE(asked.buttons,
             trigger == Trigger::Closing ? MessageButtons::YesNoCancel : MessageButtons::YesNo);

    // Every row of the page is written with the text on show, to the type that was on show.
    QStringList expected = numberedFends(5);
    if (written)
        expected[1] = u"Edited"_s;
    QCOMPARE(storedFends(store(), alpha), expected);
    // Beta stays as created in every case, including the one where the type box already reads Beta
    // when Yes is given.
    QCOMPARE(storedFends(store(), beta), (QStringList{u"Beta opening"_s, u"Beta 1"_s}));

    QCOMPARE(editor->isVisible(), !shownAfter.isEmpty());
    // The remaining checks are about a window that is still open.
    if (shownAfter.isEmpty())
        return;
    QCOMPARE(boxes(), shownAfter);
    QCOMPARE(control<QComboBox>(u"cmbcontract"_s)->currentText(),
             trigger == Trigger::OtherType ? beta : alpha);
    // Only a Cancel leaves the edits pending.
    QCOMPARE(save->isEnabled(), answer == MessageResult::Cancel);
}

void TestContractBodyEditor::refusedSaveKeepsTheEdits_data()
{
    QTest::addColumn<Trigger>("trigger");

    QTest::newRow("Save") << Trigger::SaveButton;
    QTest::newRow("next page, Yes") << Trigger::NextPage;
    QTest::newRow("other type, Yes") << Trigger::OtherType;
    QTest::newRow("closing, Yes") << Trigger::Closing;
}

void TestContractBodyEditor::refusedSaveKeepsTheEdits()
{
    QFETCH(Trigger, trigger);

    QVERIFY(createBodyType(store(), alpha, numberedFends(5)));
    QVERIFY(createBodyType(store(), beta, {u"Beta opening"_s}));
    // Rows 0 and 1 are written before the third row is refused.
    QVERIFY(refuseUpdatesOf(store(), alpha, 2));
    auto editor = openEditor();
    QVERIFY(editor);

    // The two edits lie on either side of the refused row: row 0 is written before the failure and
    // row 3 would come after it. Row 2 itself is not edited, but a save writes every row of the
    // page, so it still runs into the refusal.
    retype(control<QPlainTextEdit>(u"Text1"_s), u"New opening"_s);
    retype(control<QPlainTextEdit>(u"Text4"_s), u"New third"_s);
    // Answers the save question, which comes first for every trigger but the Save button.
    m_ui->messageAnswers.enqueue(MessageResult::Yes);
    switch (trigger) {
    case Trigger::SaveButton:
        control<QPushButton>(u"cmdOk"_s)->click();
        break;
    case Trigger::NextPage:
        control<QPushButton>(u"cmdnext"_s)->click();
        break;
    case Trigger::OtherType: {
        auto* types = control<QComboBox>(u"cmbcontract"_s);
        types->setFocus();
        // The type box moves to Beta before the save is tried, so after the failure the window has
        // to put it back to Alpha.
        QTest::keyClick(types, Qt::Key_Down);
        break;
    }
    case Trigger::Closing:
        control<QPushButton>(u"cmdExit"_s)->click();
        break;
    }

    // The message names the store's reason.
    const ScriptedUiServices::Message& failure = m_ui->messages.constLast();
    QVERIFY2(failure.text.contains(u"injected"_s), qPrintable(failure.text));
    QCOMPARE(failure.icon, MessageIcon::Exclamation);
    QCOMPARE(failure.buttons, MessageButtons::Ok);

    // Nothing was written; the window, its type, its page and the edits are as they were.
    QCOMPARE(storedFends(store(), alpha), numberedFends(5));
    QVERIFY(editor->isVisible());
    QCOMPARE(control<QComboBox>(u"cmbcontract"_s)->currentText(), alpha);
    QCOMPARE(boxes(), (QStringList{u"|New opening"_s, u"Question 1|Body 1"_s,
                                   u"Question 2|Body 2"_s, u"Question 3|New third"_s}));
    QVERIFY(control<QPushButton>(u"cmdOk"_s)->isEnabled());

    // Once the store takes it, Save writes the page and EXIT closes without a question.
    QVERIFY(allowRowChanges(store(), alpha));
    // The number of messages so far depends on the trigger, so the test compares counts and does
    // not expect an empty list.
    const qsizetype shown = m_ui->messages.size();
    control<QPushButton>(u"cmdOk"_s)->click();
    control<QPushButton>(u"cmdExit"_s)->click();
    QCOMPARE(m_ui->messages.size(), shown);
    QVERIFY(!editor->isVisible());
    // Rows 0 and 3 carry the edits; row 4 is on the second page and was never part of the save.
    QCOMPARE(storedFends(store(), alpha), (QStringList{u"New opening"_s, u"Body 1"_s, u"Body 2"_s,
                                                       u"New third"_s, u"Body 4"_s}));
}

void TestContractBodyEditor::changedAtAnotherWorkstation_data()
{
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<bool>("reload");

    QTest::newRow("Save, keep editing") << Trigger::SaveButton << false;
    QTest::newRow("Save, reload") << Trigger::SaveButton << true;
    QTest::newRow("closing, Yes, keep editing") << Trigger::Closing << false;
    QTest::newRow("closing, Yes, reload") << Trigger::Closing << true;
}

void TestContractBodyEditor::changedAtAnotherWorkstation()
{
    QFETCH(Trigger, trigger);
    QFETCH(bool, reload);

    QVERIFY(createBodyType(store(), alpha, numberedFends(5)));
    auto editor = openEditor();
    QVERIFY(editor);
    retype(control<QPlainTextEdit>(u"Text2"_s), u"Edited"_s);

    // Meanwhile another workstation adds a question at the beginning: every row of the page
    // moves down one place.
    {
        // The second connection lives only in this block and is gone before the editor tries to
        // save.
        Store other;
        QVERIFY(other.open(m_fixture->storePath()));
        QuestionRecord record;
        record.question = u"New first question?"_s;
        record.captions[0] = u"Yes"_s;
        const Result<InsertOutcome> inserted = insertQuestion(other, alpha, 1, record);
        QVERIFY(inserted && *inserted == InsertOutcome::Inserted);
    }
    // Taken after the insertion, so it has six rows, with the new question's empty text at index
    // 1. Any row written by the editor would make the later comparison fail.
    const QStringList theirs = storedFends(store(), alpha);

    // The answer is an index into the choices offered: 0 is Keep Editing, 1 is Reload.
    m_ui->choiceAnswers.enqueue(reload ? 1 : 0);
    if (trigger == Trigger::Closing) {
        m_ui->messageAnswers.enqueue(MessageResult::Yes);
        control<QPushButton>(u"cmdExit"_s)->click();
    } else {
        control<QPushButton>(u"cmdOk"_s)->click();
    }

    // The user is told, and asked; nothing was written, and the window stays open.
    QCOMPARE(m_ui->choicesOffered, (QList<QStringList>{{u"Keep Editing"_s, u"Reload"_s}}));
    // When closing, the save question is the first message, so this one is found at the end.
    const ScriptedUiServices::Message& told = m_ui->messages.constLast();
    QCOMPARE(told.title, u"Changed at Another Workstation"_s);
    QCOMPARE(told.text,
             u"The contract type \"Alpha\" was changed at another workstation since you opened "
             "it, so your changes were not saved. Reload it (your changes on this screen are "
             "lost) or keep editing (to copy your text first)?"_s);
    QCOMPARE(m_ui->unanswered, 0);
    QCOMPARE(storedFends(store(), alpha), theirs);
    QVERIFY(editor->isVisible());

    auto* save = control<QPushButton>(u"cmdOk"_s);
    if (!reload) {
        QCOMPARE(boxes(), (QStringList{u"|Body 0"_s, u"Question 1|Edited"_s, u"Question 2|Body 2"_s,
                                       u"Question 3|Body 3"_s}));
        // The edits still count as pending, so the user can copy them or try again.
        QVERIFY(save->isEnabled());
        return;
    }
    // Reloaded: the page as the other workstation left it, with nothing pending.
    QCOMPARE(boxes(), (QStringList{u"|Body 0"_s, u"Question 1|"_s, u"Question 2|Body 1"_s,
                                   u"Question 3|Body 2"_s}));
    QVERIFY(!save->isEnabled());
    // Text2 now belongs to the inserted question. That this save goes through shows that the
    // reload also renewed the state the editor checks against; with the old one it would be
    // refused again.
    retype(control<QPlainTextEdit>(u"Text2"_s), u"After the new question"_s);
    save->click();
    QCOMPARE(storedFends(store(), alpha),
             (QStringList{u"Body 0"_s, u"After the new question"_s, u"Body 1"_s, u"Body 2"_s,
                          u"Body 3"_s, u"Body 4"_s}));
}

void TestContractBodyEditor::typedTextComesBackExactly()
{
    // The first row starts empty; the second is there to show that saving leaves its neighbour's
    // text alone.
    QVERIFY(createBodyType(store(), alpha, {QString(), u"After 1"_s}));
    // Mixes what could get lost on the way: placeholders, tabs at the start and inside a line, an
    // empty line, a line feed at the very end, and letters beyond Latin-1.
    const QString typed = u"Dear <<F2>> <<F1>>,\n\n\tFees:\t120 €\nZoë, Łukasz and 陳 "
                          "at the Café\n\nEnd\n"_s;
    {
        // The first window is destroyed at the end of this block, so the one opened later can have
        // the text only from the store.
        auto editor = openEditor();
        QVERIFY(editor);
        auto* box = control<QPlainTextEdit>(u"Text1"_s);
        QCOMPARE(box->toPlainText(), QString());
        box->setFocus();
        type(box, typed);
        control<QPushButton>(u"cmdOk"_s)->click();
        control<QPushButton>(u"cmdExit"_s)->click();
        QVERIFY(!editor->isVisible());
    }
    QVERIFY(m_ui->messages.isEmpty());
    QString stored = typed;
    // The store keeps line ends as CR LF while the box works with a single LF, so "End\n" is
    // stored as "End\r\n". The second window has to turn them back.
    stored.replace(u"\n"_s, u"\r\n"_s);
    QCOMPARE(storedFends(store(), alpha), (QStringList{stored, u"After 1"_s}));

    auto editor = openEditor();
    QVERIFY(editor);
    QCOMPARE(control<QPlainTextEdit>(u"Text1"_s)->toPlainText(), typed);
    // Converting the line ends while loading must not make the page look edited.
    QVERIFY(!control<QPushButton>(u"cmdOk"_s)->isEnabled());
}

void TestContractBodyEditor::emptyWindows_data()
{
    QTest::addColumn<bool>("withType");

    QTest::newRow("no contract type") << false;
    QTest::newRow("a type without rows") << true;
}

void TestContractBodyEditor::emptyWindows()
{
    QFETCH(bool, withType);

    // This type has no rows at all, not even an opening text, so there is nothing to put on a
    // page.
    if (withType)
        QVERIFY(createBodyType(store(), alpha, {}));
    auto editor = openEditor();
    QVERIFY(editor);

    QCOMPARE(boxes(), (QStringList{u"-"_s, u"-"_s, u"-"_s, u"-"_s}));
    for (const QString& name : {u"cmdOk"_s, u"cmdprevious"_s, u"cmdnext"_s})
        QVERIFY2(!control<QPushButton>(name)->isEnabled(), qPrintable(name));
    // The placeholder help has nothing to do with the page on show.
    QVERIFY(control<QPushButton>(u"Command1"_s)->isEnabled());
    // The type box is on as soon as there is a type in it, even if that type has no rows.
    QCOMPARE(control<QComboBox>(u"cmbcontract"_s)->isEnabled(), withType);
    QVERIFY(m_ui->messages.isEmpty());

    control<QPushButton>(u"cmdExit"_s)->click();
    QVERIFY(!editor->isVisible());
    QVERIFY(m_ui->messages.isEmpty());
}

void TestContractBodyEditor::nextPageWithNoMoreRows()
{
    QVERIFY(createBodyType(store(), alpha, numberedFends(5)));
    auto editor = openEditor();
    QVERIFY(editor);
    // The row is removed behind the window's back, by plain SQL and after the page was loaded.
    // Next Page is therefore still on, and the click finds that the fifth row, Forder 4, is gone.
    QSqlQuery remove(RawStoreAccess::database(store()));
    QVERIFY(remove.exec(u"DELETE FROM \"Alpha\" WHERE Forder = 4"_s));

    auto* next = control<QPushButton>(u"cmdnext"_s);
    next->click();
    QCOMPARE(m_ui->messageTexts(), QStringList{noMoreRows});
    QCOMPARE(m_ui->messages.constFirst().icon, MessageIcon::Exclamation);
    QCOMPARE(m_ui->messages.constFirst().buttons, MessageButtons::Ok);
    // The button goes off after the message, and the page on show stays as it was.
    QVERIFY(!next->isEnabled());
    QCOMPARE(boxes(), (QStringList{u"|Body 0"_s, u"Question 1|Body 1"_s, u"Question 2|Body 2"_s,
                                   u"Question 3|Body 3"_s}));
}

void TestContractBodyEditor::helpIsTheUserInfoHelp()
{
    QVERIFY(createBodyType(store(), alpha, numberedFends(1)));
    auto editor = openEditor();
    QVERIFY(editor);
    control<QPushButton>(u"Command1"_s)->click();

    // The dialog is never shown; click() works on a hidden window's button too.
    UserInfoDialog userInfo(*m_context);
    userInfo.findChild<QPushButton*>(u"Command1"_s)->click();

    // One message from each window. Both have to match the shared text, so the two helps cannot
    // drift apart.
    QCOMPARE(m_ui->messages.size(), 2);
    // as_const keeps the range loop from detaching the implicitly shared list.
    for (const ScriptedUiServices::Message& help : std::as_const(m_ui->messages)) {
        QCOMPARE(help.text, placeholderHelpText());
        QCOMPARE(help.title, u"Help"_s);
        QCOMPARE(help.buttons, MessageButtons::Ok);
        QCOMPARE(help.icon, MessageIcon::None);
    }
    QVERIFY(placeholderHelpText().startsWith(u"Enter any text that you wish.  "_s));
    QCOMPARE(placeholderHelpText().count(u'\n'), 4);
}

void TestContractBodyEditor::openingTextStartsTheContract()
{
    QVERIFY(createContractTypeWithQuestions(store(), u"Notice"_s, u"Notice for <<F2>>."_s, {}));
    // The record gives F1 as Roe and F2 as Rick, so "<<F2>> <<F1>>" comes out as "Rick Roe".
    QVERIFY(writeExportFile(store(), m_fixture->filePath(u"export.mrg"_s), {u"Roe,Rick"_s}));
    m_context->setExportConfigured(true);

    MainWindow mainWindow(*m_context);
    mainWindow.setExitAction([] {});
    mainWindow.setBodyEditor([&] { ContractBodyEditor::showModal(*m_context, &mainWindow); });
    startContractsAsTheProgramDoes(mainWindow, *m_context);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));

    // Configuration > Modify contract body: the opening text is rewritten and saved.
    {
        WindowScript script;
        // The editor opens modally, so trigger() below does not return until it is closed. The
        // steps are therefore set up beforehand, and the last one has to close the window.
        script.whenShown(u"modifyContracts"_s, [&](QWidget* editor) {
            // The window was made by showModal() and not by openEditor(), so the pointer is set by
            // hand before control() can be used.
            m_editor = static_cast<ContractBodyEditor*>(editor);
            retype(control<QPlainTextEdit>(u"Text1"_s), u"Welcome, <<F2>> <<F1>>!\nRead on."_s);
            control<QPushButton>(u"cmdOk"_s)->click();
            control<QPushButton>(u"cmdExit"_s)->click();
        });
        script.start();
        mainWindow.findChild<QAction*>(u"contract"_s)->trigger();
        script.stop();
        QVERIFY(script.finished());
    }
    QVERIFY(m_ui->messages.isEmpty());

    // New Contracts > Notice: the contract starts with the new text, right after the header.
    QStringList texts;
    {
        WindowScript script;
        script.whenShown(u"conform"_s, [&](QWidget* shown) {
            auto* window = static_cast<ContractWindow*>(shown);
            // The texts are copied out while the contract window is open, because the next step
            // closes it.
            texts = shownPageTexts(*window);
            window->findChild<QPushButton*>(u"cmdClose"_s)->click();
        });
        QAction* notice = nullptr;
        // The contract entries of the menu share one object name, so the right one is found by its
        // caption, with the mnemonic's ampersand taken out.
        for (QAction* item : mainWindow.findChildren<QAction*>(u"menNewContract"_s)) {
            if (item->isVisible() && removeAmpersand(item->text()) == u"Notice"_s)
                notice = item;
        }
        QVERIFY(notice);
        // Notice has no questions yet, which New Contracts asks about first.
        m_ui->messageAnswers.enqueue(MessageResult::Yes);
        script.start();
        notice->trigger();
        script.stop();
        QVERIFY(script.finished());
    }
    for (QString& text : texts)
        text = text.trimmed();
    const qsizetype heading = texts.indexOf(u"AGREEMENT"_s);
    QVERIFY2(heading >= 0, qPrintable(texts.join(u" | "_s)));
    // The line feed in the opening text starts a new line in the contract, so two entries have to
    // follow the heading.
    QCOMPARE(texts.mid(heading + 1, 2), (QStringList{u"Welcome, Rick Roe!"_s, u"Read on."_s}));
}

void TestContractBodyEditor::keyboard()
{
    QVERIFY(createBodyType(store(), alpha, numberedFends(5)));
    auto editor = openEditor();
    QVERIFY(editor);
    editor->activateWindow();
    // focusWidget() and shortcuts depend on the active window, so the checks below would mean
    // nothing before this.
    QVERIFY(QTest::qWaitForWindowActive(editor.get()));
    auto* first = control<QPlainTextEdit>(u"Text1"_s);
    auto* second = control<QPlainTextEdit>(u"Text2"_s);
    auto* save = control<QPushButton>(u"cmdOk"_s);

    // Walking the form with Tab and Shift+Tab changes no text; Ctrl+Tab types a tab.
    first->setFocus();
    // With the cursor at the end, the tab typed later comes after "Body 0" and gives "Body 0\t".
    first->moveCursor(QTextCursor::End);
    QTest::keyClick(first, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), second);
    QTest::keyClick(second, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), first);
    QCOMPARE(first->toPlainText(), u"Body 0"_s);
    QCOMPARE(second->toPlainText(), u"Body 1"_s);
    QVERIFY(!save->isEnabled());
    QTest::keyClick(first, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(first->toPlainText(), u"Body 0\t"_s);
    QCOMPARE(QApplication::focusWidget(), first);

    // Enter presses the focused button, not Save; in the type box it does nothing.
    auto* help = control<QPushButton>(u"Command1"_s);
    help->setFocus(Qt::TabFocusReason);
    QTest::keyClick(help, Qt::Key_Return);
    QCOMPARE(m_ui->messageTexts(), QStringList{placeholderHelpText()});
    auto* types = control<QComboBox>(u"cmbcontract"_s);
    types->setFocus(Qt::TabFocusReason);
    QTest::keyClick(types, Qt::Key_Return);
    // The tab typed above is still unsaved, so finding the old text in the store shows that
    // neither Return pressed Save.
    QCOMPARE(storedFends(store(), alpha).constFirst(), u"Body 0"_s);
    QVERIFY(save->isEnabled());

    // Ctrl+S saves; Escape closes, asking first when there is something to save.
    QTest::keyClick(first, Qt::Key_S, Qt::ControlModifier);
    // A shortcut presses its button visibly before it clicks.
    QTRY_COMPARE(storedFends(store(), alpha).constFirst(), u"Body 0\t"_s);
    QVERIFY(!save->isEnabled());
    // Drops the help message, so that the next check sees only the save question.
    m_ui->messages.clear();
    QTest::keyClick(first, Qt::Key_X);
    // Cancel keeps the window and the typed letter, which is why the second Escape has to ask
    // again.
    m_ui->messageAnswers.enqueue(MessageResult::Cancel);
    QTest::keyClick(first, Qt::Key_Escape);
    QCOMPARE(m_ui->messageTexts(), QStringList{saveQuestion});
    QVERIFY(editor->isVisible());
    m_ui->messageAnswers.enqueue(MessageResult::No);
    QTest::keyClick(first, Qt::Key_Escape);
    QVERIFY(!editor->isVisible());
    // After No the store still holds what Ctrl+S wrote, without the letter typed since.
    QCOMPARE(storedFends(store(), alpha).constFirst(), u"Body 0\t"_s);
}

QTEST_MAIN(TestContractBodyEditor)
#include "tst_contractbodyeditor.moc"
