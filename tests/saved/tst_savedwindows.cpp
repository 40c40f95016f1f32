/*
 * Drives the windows that load and delete saved contracts, and checks what they show, tell, open
 * and write. init() puts one contract type and two saved contracts into the fixture's store before
 * each test. Most load tests pass an opener that notes in m_openings what would be opened; the
 * others pass none, so a real ContractWindow appears and is looked up among the top-level widgets.
 * Messages and name requests go through m_ui, which keeps what was told and hands out queued
 * answers. An answer must therefore be queued before the click that asks for it.
 */
#include "PageCapture.h"
#include "QuestionDialogDriver.h"
#include "SavedFixture.h"
#include "ScriptedUiServices.h"
#include "StoreFixture.h"
#include "WindowScript.h"
#include "common/AppContext.h"
#include "generation/AnswerChange.h"
#include "generation/ContractWindow.h"
#include "generation/ExportFile.h"
#include "generation/GenerationState.h"
#include "generation/RecordFiles.h"
#include "saved/DeleteSavedContractDialog.h"
#include "saved/OpenSavedContractDialog.h"
#include "saved/SaveContractDialogue.h"
#include "saved/SavedContractWindow.h"
#include "saved/SavedContracts.h"
#include "store/ContractTypeTables.h"
#include "store/OfficeProfileTable.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The expected texts are spelled out here instead of being taken from the windows, so a changed
// wording fails the tests. They are compared whole, down to the final full stop.
const QString noSavedContracts = u"There are no saved Contracts to open."_s;
const QString noRecord = u"At least one record must be selected"_s;
// The two spaces after the full stop belong to the compared text. When a reason is known, the
// windows append it after a blank line, so some tests look for this text followed by two line
// breaks.
const QString loadError = u"There was an error loading the contract.  Please try again later."_s;

// The type that init() creates with three questions. Saved contracts with fewer or more than three
// answers therefore count as saved before the type changed.
const QString enrolment = u"Enrolment"_s;
// The lists are sorted by name, so Jones is row 0 and Smith family row 1. The load window selects
// row 0 by itself, which is why many tests press Load for Jones without a click.
const QString smith = u"Smith family"_s;
const QString jones = u"Jones"_s;

// Finds the contract window that a Load click has just opened. It is already visible when the
// click returns, so no wait is needed here, though its pages may still be missing; callers wait
// for pageStart(0).
ContractWindow* shownContractWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        // topLevelWidgets() lists hidden windows too, so visibility is checked as well. A contract
        // window that was hidden but not destroyed is passed over.
        if (window->objectName() == u"conform"_s && window->isVisible())
            return qobject_cast<ContractWindow*>(window);
    }
    return nullptr;
}

// The reason that the recording opener gives when m_openerSucceeds is false. It has to turn up
// unchanged in the message of the load window.
const QString openerFailure = u"No room for the record file."_s;

const QString replaceQuestion = u"This Contract already exists.  Do you want to replace it?"_s;

// Three export lines of surname, first name and number, which templates reach as F1, F2 and F3.
// With the default template <<F2>> <<F1>> they are listed as Jane Smith, John Doe and Ann Brown.
const QStringList threeLines{u"\"Smith\",\"Jane\",12"_s, u"\"Doe\",\"John\",7"_s,
                             u"\"Brown\",\"Ann\",3"_s};

} // namespace

// The windows that open and delete saved contracts, driven offscreen.
class TestSavedWindows : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    // QTest runs init() before and cleanup() after each test function, and also around each row of
    // a data-driven one, so rows cannot see each other's changes to the store.
    void init();
    void cleanup();

    void loadWindowControls();
    void loadingTwoOfThreeRecords();
    void emptyLineIsListedAndCanBeChosen();
    void exportFileWithoutLines();
    // QTest pairs a slot ending in _data with the slot of the same name without that ending, and
    // runs the latter once for each row. Renaming one of them means renaming both.
    void exportFileProblemsCloseTheWindow_data();
    void exportFileProblemsCloseTheWindow();
    void linesLostBeforeLoadAreListedAgain();
    void savedContractGoneBeforeLoad();
    void contractTypeChanged_data();
    void contractTypeChanged();
    void openerFailureIsReported();
    void unreadableContractTypeIsNotCalledDeleted();
    void loadShowsTheContractsInAContractWindow();
    void answersMissingForNewQuestionsLayOutBodyTexts();
    void recordFileOfAWindowOpenAtTheEndIsRemoved();
    void changedAnswersAreSavedAgainUnderTheContractsName();
    void questionsNewToTheTypeOpenWithoutAnswer();

    void deleteWindowControls();
    void listWindowsShowWholeEntriesAndResize();
    void deletingRemovesOnlyThatContract();
    void answeringNoChangesNothing();
    void deleteWithoutChoiceAsksNothing();
    void failedDeletionKeepsTheContract();

    void withoutSavedContractsBothWindowsClose_data();
    void withoutSavedContractsBothWindowsClose();
    void unreadableNamesAreToldWithTheEnginesText_data();
    void unreadableNamesAreToldWithTheEnginesText();

private:
    // Sets the export file (written from `lines` unless nullopt) and the identifying template.
    void setExportFile(const std::optional<QStringList>& lines,
                       const QString& identifier = u"<<F2>> <<F1>>"_s);
    // The windows made as showModal() makes them; nullptr when they cannot open.
    std::unique_ptr<OpenSavedContractDialog>
    makeLoadWindow(OpenSavedContractDialog::ContractOpener opener = {});
    std::unique_ptr<DeleteSavedContractDialog> makeDeleteWindow();
    std::unique_ptr<OpenSavedContractDialog> openLoadWindow();
    static void click(QListWidget* list, int row);
    // Loads saved contract `name` for the first record through the load window; the contract
    // window it opens, laid out.
    ContractWindow* loadContract(const QString& name);
    // Runs the contract window's Change Answers while `script` drives the question dialog; false
    // when the dialog did not come as the script expected.
    static bool changeAnswers(ContractWindow& contract, WindowScript& script);
    template <typename T> static T* control(QWidget* window, const QString& name);

    Store& store() { return m_context->store(); }

    // The openings handed to the recording opener, in order. An opening is noted even when the
    // opener then reports a failure, so an empty list means that the load window never got as far
    // as opening.
    QList<SavedContractOpening> m_openings;
    // Read when Load is pressed, not when the window is made, so a test may change it at any time
    // before the click.
    bool m_openerSucceeds = true;
};

void TestSavedWindows::init()
{
    QVERIFY(setUpFixture());
    QVERIFY(addContractType(store(), enrolment, 3));
    // Smith's three answers all differ, so answers that were swapped or mixed up with those of
    // Jones would show in the comparisons.
    QVERIFY(writeSavedContract(store(), {smith, enrolment, {2, 1, 3}}));
    QVERIFY(writeSavedContract(store(), {jones, enrolment, {1, 1, 1}}));
    // One test object serves the whole run, so its members outlive a test. Without this reset the
    // counts of m_openings would include the openings of earlier tests.
    m_openings.clear();
    m_openerSucceeds = true;
}

void TestSavedWindows::cleanup()
{
    // Contract windows left by a failed test go before the context they use.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The loop runs over a list taken before the first deletion, so deleting windows does not
        // disturb it. Hidden contract windows are deleted too, unlike in shownContractWindow(),
        // which skips them.
        if (window->objectName() == u"conform"_s)
            delete window;
    }
    tearDownFixture();
}

// Covers three situations: nullopt stores no path at all, an empty list stores the path of an
// empty file, and a filled list stores the path of a file with those lines. Calling it again with
// lines truncates and rewrites the same file, which is how a test changes the export behind an
// open window.
void TestSavedWindows::setExportFile(const std::optional<QStringList>& lines,
                                     const QString& identifier)
{
    OfficeProfileRow row{u"Acorns"_s, u" "_s, u" "_s, u" "_s, std::nullopt, identifier};
    if (lines) {
        const QString path = m_fixture->filePath(u"families.mrg"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Lines are written exactly as given, each ended by a carriage return and a line feed. An
        // empty string thus becomes an empty line of its own and not a missing one.
        for (const QString& line : *lines)
            file.write(line.toUtf8() + "\r\n");
        row.fpath = path;
    }
    QVERIFY(writeOfficeProfileRow(store(), row));
    // The context is told separately from the stored row whether an export file is set, so both
    // are updated together to keep them in agreement.
    m_context->setExportConfigured(lines.has_value());
}

std::unique_ptr<OpenSavedContractDialog>
TestSavedWindows::makeLoadWindow(OpenSavedContractDialog::ContractOpener opener)
{
    // readLists() does the checks that can stop the window, and tells the user the reason itself.
    // A null result therefore usually comes with a message in m_ui, which the tests go on to
    // compare.
    const std::optional<OpenSavedContractDialog::Lists> lists =
        OpenSavedContractDialog::readLists(*m_context);
    if (!lists)
        return nullptr;
    // With an empty opener, the default, pressing Load opens a real contract window. The lists are
    // read before the window is made, so changes to the store or the export file after this point
    // are unknown to it until Load is pressed.
    return std::make_unique<OpenSavedContractDialog>(*m_context, *lists, nullptr,
                                                     std::move(opener));
}

std::unique_ptr<DeleteSavedContractDialog> TestSavedWindows::makeDeleteWindow()
{
    // Works like makeLoadWindow(): readNames() reports the problem, and no window is made when
    // there is nothing to choose from.
    const std::optional<QStringList> names = DeleteSavedContractDialog::readNames(*m_context);
    if (!names)
        return nullptr;
    return std::make_unique<DeleteSavedContractDialog>(*m_context, *names);
}

// Makes the load window with the recording opener, then shows it and waits until it is exposed, so
// that click() finds laid-out rows. The opener keeps a pointer to this test object, which outlives
// the window.
std::unique_ptr<OpenSavedContractDialog> TestSavedWindows::openLoadWindow()
{
    auto window = makeLoadWindow([this](const SavedContractOpening& opening) -> Result<void> {
        // Noted before the success flag is looked at, so a refused opening is recorded too.
        m_openings << opening;
        if (!m_openerSucceeds)
            return Failure{openerFailure, QString()};
        return success();
    });
    if (!window)
        return nullptr;
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

void TestSavedWindows::click(QListWidget* list, int row)
{
    // visualItemRect() answers in coordinates of the viewport, so the click is sent to the
    // viewport and not to the list around it. The row has to be in view, as nothing is scrolled
    // here, and its window has to be laid out.
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// Goes through the load window without showing it, so the choice is made in code and not by mouse.
// The first record needs no choosing, as the window selects it itself. The load window is
// destroyed on return, while the contract window has no parent and lives on; the caller closes it,
// or else cleanup() deletes it.
ContractWindow* TestSavedWindows::loadContract(const QString& name)
{
    const auto window = makeLoadWindow();
    if (!window)
        return nullptr;
    const QList<QListWidgetItem*> entries =
        control<QListWidget>(window.get(), u"lstsave"_s)->findItems(name, Qt::MatchExactly);
    // Exactly one entry must match. None would mean that the contract is not listed, and two would
    // leave open which one gets loaded.
    if (entries.size() != 1)
        return nullptr;
    // The list allows a single selection, so this replaces the row that was selected beforehand.
    entries.first()->setSelected(true);
    control<QPushButton>(window.get(), u"cmdload"_s)->click();
    ContractWindow* contract = shownContractWindow();
    // The pages are laid out after the window has appeared. qWaitFor() keeps events running until
    // the first page has a start, or gives up after its time limit and the result is nullptr.
    if (!contract || !QTest::qWaitFor([&] { return contract->state().pageStart(0).has_value(); }))
        return nullptr;
    return contract;
}

bool TestSavedWindows::changeAnswers(ContractWindow& contract, WindowScript& script)
{
    auto* action = contract.findChild<QAction*>(u"actChangeAnswers"_s);
    if (!action || !action->isEnabled())
        return false;
    // The script has to run before the action is triggered, because the question dialogs come and
    // go within trigger(). Started afterwards, it would find no dialog left to answer.
    script.start();
    action->trigger();
    script.stop();
    // Both conditions are needed: a script may end in time with steps left over, for instance when
    // the walk stops after the second of three questions.
    return !script.timedOut() && script.finished();
}

// Searches the whole tree below the window, not just its direct children. A missing control ends
// the run with qFatal(), so callers can use the result without checking for null.
template <typename T> T* TestSavedWindows::control(QWidget* window, const QString& name)
{
    T* found = window->findChild<T*>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

void TestSavedWindows::loadWindowControls()
{
    setExportFile(threeLines);
    auto window = openLoadWindow();
    QVERIFY(window);
    QCOMPARE(window->objectName(), u"Contractload"_s);
    QCOMPARE(window->windowTitle(), u"Contract Load"_s);
    QCOMPARE(control<QLabel>(window.get(), u"Label1"_s)->text(), u"Saved Contract Name:"_s);
    QCOMPARE(control<QLabel>(window.get(), u"Label2"_s)->text(), u"Records:"_s);
    // Checked on the label's own resolved font, so it holds whether the bold comes from the label
    // or is inherited.
    QVERIFY(control<QLabel>(window.get(), u"Label1"_s)->font().bold());
    QCOMPARE(control<QPushButton>(window.get(), u"cmdload"_s)->text(), u"Load"_s);
    QCOMPARE(control<QPushButton>(window.get(), u"CmdCancel"_s)->text(), u"Cancel"_s);

    // Every control lies inside the window->
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        QVERIFY2(window->rect().contains(child->geometry()), qPrintable(child->objectName()));

    auto* savedList = control<QListWidget>(window.get(), u"lstsave"_s);
    QCOMPARE(savedList->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(savedList->count(), 2);
    QCOMPARE(savedList->item(0)->text(), jones);
    QCOMPARE(savedList->item(1)->text(), smith);
    // The first contract and, further down, the first record are selected from the start. Other
    // tests rely on both when they press Load without choosing anything.
    QCOMPARE(savedList->selectedItems().value(0)->text(), jones);

    auto* records = control<QListWidget>(window.get(), u"lstRecords"_s);
    QCOMPARE(records->selectionMode(), QAbstractItemView::MultiSelection);
    QStringList texts;
    for (int i = 0; i < records->count(); ++i)
        texts << records->item(i)->text();
    QCOMPARE(texts, (QStringList{u"Jane Smith"_s, u"John Doe"_s, u"Ann Brown"_s}));
    QCOMPARE(records->selectedItems().size(), 1);
    QVERIFY(records->item(0)->isSelected());

    // Cancel closes without opening anything.
    control<QPushButton>(window.get(), u"CmdCancel"_s)->click();
    // Closing by Cancel has to be told apart from a successful load by the result too, as the
    // window is hidden in both cases.
    QVERIFY(!window->isVisible());
    QCOMPARE(window->result(), int(QDialog::Rejected));
    QVERIFY(m_openings.isEmpty());
    QVERIFY(m_ui->messages.isEmpty());
}

void TestSavedWindows::loadingTwoOfThreeRecords()
{
    setExportFile(threeLines);
    auto window = openLoadWindow();
    QVERIFY(window);
    // Row 1 is Smith family, so this moves the choice away from the preselected Jones. The answers
    // 2, 1, 3 below can then come only from the clicked entry.
    click(control<QListWidget>(window.get(), u"lstsave"_s), 1);
    auto* records = control<QListWidget>(window.get(), u"lstRecords"_s);
    click(records, 2); // the first stays selected, the third joins it
    click(records, 1);
    click(records, 1); // and a second click deselects
    control<QPushButton>(window.get(), u"cmdload"_s)->click();

    QVERIFY(m_ui->messages.isEmpty());
    QCOMPARE(m_openings.size(), 1);
    const SavedContractOpening& opening = m_openings.first();
    QCOMPARE(opening.type, enrolment);
    QCOMPARE(opening.chosenAnswers, (QList<Answer>{2, 1, 3}));
    // The clicks leave rows 0 and 2 selected, so the lines of Smith and Brown arrive whole and in
    // the order of the file, while Doe is left out.
    QCOMPARE(opening.recordLines, (QStringList{threeLines.at(0), threeLines.at(2)}));
    QCOMPARE(opening.name, smith);
    QVERIFY(!window->isVisible());
    QCOMPARE(window->result(), int(QDialog::Accepted));

    // The contract window's state made from it: two records, the saved answers, no owner.
    GenerationState state;
    // From here on the opening is turned into a state as for a contract window, and the records
    // are read back through that state to show that it holds the chosen ones.
    QVERIFY(fillGenerationState(state, opening));
    QCOMPARE(state.contractType, enrolment);
    QCOMPARE(state.chosenAnswers(), (QList<Answer>{2, 1, 3}));
    // The position stands behind the last of the three saved answers, so no question is left to
    // ask.
    QCOMPARE(state.answerPosition, 3);
    QCOMPARE(state.savedName, smith);
    QVERIFY(!state.isOwned());
    // The record file is opened and the fields are reset before the first readRecord(). The loop
    // then reads to the end of the file, which gives one record for each chosen line.
    state.openRecordFile();
    state.restartRecordFields();
    while (!state.recordFileAtEnd())
        QVERIFY(!state.readRecord()->malformed);
    QCOMPARE(state.recordCount(), 2);
    // Records count from 0 and fields from 1. Field 2 of record 1 is Ann, because record 1 is the
    // third export line once Doe has been left out.
    QCOMPARE(state.recordField(0, 1), u"Smith"_s);
    QCOMPARE(state.recordField(1, 2), u"Ann"_s);
}

void TestSavedWindows::emptyLineIsListedAndCanBeChosen()
{
    // The brackets in the template make the empty line visible: with an empty F1 the entry reads
    // [] and can be told from an entry without text.
    setExportFile(QStringList{threeLines.at(0), QString(), threeLines.at(1)}, u"[<<F1>>]"_s);
    auto window = openLoadWindow();
    QVERIFY(window);
    auto* records = control<QListWidget>(window.get(), u"lstRecords"_s);
    QCOMPARE(records->count(), 3);
    QCOMPARE(records->item(1)->text(), u"[]"_s);
    // The first click deselects row 0, which was selected at the start, and the second selects the
    // empty line, so one record stays chosen.
    click(records, 0);
    click(records, 1);
    QCOMPARE(records->selectedItems().size(), 1);
    control<QPushButton>(window.get(), u"cmdload"_s)->click();

    QCOMPARE(m_openings.size(), 1);
    // A list holding one empty string, which is not the same as an empty list. Code that skipped
    // empty lines would lose the record here.
    QCOMPARE(m_openings.first().recordLines, QStringList{QString()});
}

void TestSavedWindows::exportFileWithoutLines()
{
    // The file exists and is named but holds nothing. That does not keep the window from opening;
    // the complaint comes when Load is pressed. Jones is preselected, so the missing record is the
    // sole thing to object to.
    setExportFile(QStringList{});
    auto window = openLoadWindow();
    QVERIFY(window);
    QCOMPARE(control<QListWidget>(window.get(), u"lstRecords"_s)->count(), 0);
    control<QPushButton>(window.get(), u"cmdload"_s)->click();

    QCOMPARE(m_ui->messageTexts(), QStringList{noRecord});
    QCOMPARE(m_ui->messages.first().icon, MessageIcon::Exclamation);
    QCOMPARE(m_ui->messages.first().title, applicationTitle);
    QVERIFY(m_openings.isEmpty());
    // The window stays open after this message, so the user can choose a record or cancel.
    QVERIFY(window->isVisible());
}

void TestSavedWindows::exportFileProblemsCloseTheWindow_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<ExportFileProblem>("problem");
    // The two rows differ in the stored path: none at all, or one that leads to a file that does
    // not exist.
    QTest::newRow("none named") << false << ExportFileProblem::NotSpecified;
    QTest::newRow("missing file") << true << ExportFileProblem::Invalid;
}

void TestSavedWindows::exportFileProblemsCloseTheWindow()
{
    QFETCH(bool, named);
    QFETCH(ExportFileProblem, problem);

    if (named) {
        // The row is written directly here, because setExportFile() would create the file that has
        // to be missing.
        OfficeProfileRow row{u"A"_s, u" "_s, u" "_s, u" "_s, m_fixture->filePath(u"gone.mrg"_s),
                             u" "_s};
        QVERIFY(writeOfficeProfileRow(store(), row));
    } else {
        setExportFile(std::nullopt);
    }
    // The window is not made, and showModal() shows nothing but the message.
    QVERIFY(!makeLoadWindow());
    QCOMPARE(m_ui->messageTexts(), QStringList{exportFileProblemText(problem)});
    QCOMPARE(m_ui->messages.first().title, exportFileProblemTitle(problem));
    QCOMPARE(m_ui->messages.first().icon, MessageIcon::Exclamation);
    QCOMPARE(OpenSavedContractDialog::showModal(*m_context), std::nullopt);
    // Each attempt tells the problem once: makeLoadWindow() gave the first message and showModal()
    // the second, so the same text is expected twice.
    QCOMPARE(m_ui->messageTexts(), QStringList(2, exportFileProblemText(problem)));
    QVERIFY(m_openings.isEmpty());
}

void TestSavedWindows::linesLostBeforeLoadAreListedAgain()
{
    setExportFile(threeLines);
    auto window = openLoadWindow();
    QVERIFY(window);
    auto* records = control<QListWidget>(window.get(), u"lstRecords"_s);
    // Rows 0 and 2 are now selected, the lines of Smith and Brown. The next step rewrites the file
    // with the line of Doe alone, so neither chosen line is left when Load is pressed.
    click(records, 2);
    setExportFile(QStringList{threeLines.at(1)});
    control<QPushButton>(window.get(), u"cmdload"_s)->click();

    QCOMPARE(m_ui->messages.size(), 1);
    QVERIFY(m_ui->messages.first().text.contains(u"export file has changed"_s));
    QVERIFY(m_openings.isEmpty());
    QVERIFY(window->isVisible());
    // The refused Load also reads the file again, so the list drops from three entries to the one
    // that remains. That entry is selected anew, which lets the next Load succeed without a click.
    QCOMPARE(records->count(), 1);
    QCOMPARE(records->item(0)->text(), u"John Doe"_s);

    // Load now takes the line that is there.
    control<QPushButton>(window.get(), u"cmdload"_s)->click();
    QCOMPARE(m_openings.size(), 1);
    QCOMPARE(m_openings.first().recordLines, QStringList{threeLines.at(1)});
}

void TestSavedWindows::savedContractGoneBeforeLoad()
{
    setExportFile(threeLines);
    const QString quoted = u"O'Brien's"_s;
    // The apostrophe would end a quoted text early if the name were pasted into a statement, so
    // the load below also shows that such names reach the store intact.
    QVERIFY(writeSavedContract(store(), {quoted, enrolment, {3, 3, 3}}));
    auto window = openLoadWindow();
    QVERIFY(window);
    auto* savedList = control<QListWidget>(window.get(), u"lstsave"_s);
    const QList<QListWidgetItem*> found = savedList->findItems(quoted, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);

    // A name with a quote is found like any other.
    click(savedList, savedList->row(found.first()));
    control<QPushButton>(window.get(), u"cmdload"_s)->click();
    QCOMPARE(m_openings.size(), 1);
    QCOMPARE(m_openings.first().chosenAnswers, (QList<Answer>{3, 3, 3}));

    window = openLoadWindow();
    QVERIFY(window);
    // Deleted after the window has read its names, so Jones is still listed and preselected but
    // can no longer be found when Load is pressed.
    QVERIFY(deleteSavedContract(store(), jones));
    control<QPushButton>(window.get(), u"cmdload"_s)->click();
    QCOMPARE(m_ui->messageTexts(), QStringList{loadError});
    QCOMPARE(m_ui->messages.first().icon, MessageIcon::None);
    QVERIFY(!window->isVisible());
    // Still the one opening of O'Brien's from the first half; the vanished contract added none.
    QCOMPARE(m_openings.size(), 1);
}

void TestSavedWindows::contractTypeChanged_data()
{
    QTest::addColumn<QList<Answer>>("chosenAnswers");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("opens");

    // The type has three questions, so two answers are one too few and four are one too many. Both
    // open after a message. The type Fees was never created, which stands for a deleted type and
    // keeps the contract from opening.
    QTest::newRow("gained a question") << QList<Answer>{2, 1} << enrolment << true;
    QTest::newRow("lost a question") << QList<Answer>{2, 1, 3, 1} << enrolment << true;
    QTest::newRow("type deleted") << QList<Answer>{2} << u"Fees"_s << false;
}

void TestSavedWindows::contractTypeChanged()
{
    QFETCH(QList<Answer>, chosenAnswers);
    QFETCH(QString, type);
    QFETCH(bool, opens);

    setExportFile(threeLines);
    // Writing under a name that exists replaces the contract from init(). Jones stays the first
    // entry, so Load takes it without a click.
    QVERIFY(writeSavedContract(store(), {jones, type, chosenAnswers}));
    auto window = openLoadWindow();
    QVERIFY(window);
    control<QPushButton>(window.get(), u"cmdload"_s)->click();

    QCOMPARE(m_ui->messages.size(), 1);
    QVERIFY2(m_ui->messages.first().text.contains(u'"' + type + u'"'),
             qPrintable(m_ui->messages.first().text));
    QCOMPARE(m_openings.size(), opens ? 1 : 0);
    // After the message the window closes if the contract opens, and stays if the type is gone, so
    // that another contract can be chosen.
    QCOMPARE(window->isVisible(), !opens);
    // The answers are handed on exactly as saved, neither cut to three nor filled up to three.
    if (opens)
        QCOMPARE(m_openings.first().chosenAnswers, chosenAnswers);
}

void TestSavedWindows::openerFailureIsReported()
{
    setExportFile(threeLines);
    // The opener is asked with a valid contract and record, and then refuses, as when a contract
    // window cannot be made.
    m_openerSucceeds = false;
    auto window = openLoadWindow();
    QVERIFY(window);
    control<QPushButton>(window.get(), u"cmdload"_s)->click();
    // The usual message, then why the contract window could not be made.
    QCOMPARE(m_ui->messageTexts(), QStringList{loadError + u"\n\n"_s + openerFailure});
    QVERIFY(!window->isVisible());
    // Rejected although Load was pressed: the result says whether a contract was opened, not which
    // button was used.
    QCOMPARE(window->result(), int(QDialog::Rejected));
}

void TestSavedWindows::unreadableContractTypeIsNotCalledDeleted()
{
    // The type's table is there but cannot be read as one: the engine's reason is told, not that
    // the type no longer exists, and the window stays open.
    setExportFile(threeLines);
    // The table has a Forder column but no Fquests, so reading the questions fails and the
    // engine's text names the missing column. The check below looks for that name.
    QVERIFY(store().exec(u"CREATE TABLE \"Odd\" (Forder INTEGER)"_s));
    QVERIFY(writeSavedContract(store(), {jones, u"Odd"_s, {1}}));
    auto window = openLoadWindow();
    QVERIFY(window);
    control<QPushButton>(window.get(), u"cmdload"_s)->click();

    QCOMPARE(m_ui->messages.size(), 1);
    const QString told = m_ui->messages.first().text;
    QVERIFY2(told.startsWith(loadError + u"\n\n"_s) &&
                 told.contains(u"Fquests"_s, Qt::CaseInsensitive),
             qPrintable(told));
    QCOMPARE(m_ui->messages.first().icon, MessageIcon::Exclamation);
    QVERIFY(m_openings.isEmpty());
    QVERIFY(window->isVisible());
}

void TestSavedWindows::loadShowsTheContractsInAContractWindow()
{
    setExportFile(threeLines);
    ContractTypeRow opening;
    // This text is filled in from the record, so each contract names its own client. For the first
    // line it becomes Client: Jane Smith.
    opening.fend = u"Client: <<F2>> <<F1>>."_s;
    QVERIFY(writeContractTypeRow(store(), enrolment, opening));
    const auto window = makeLoadWindow();
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    click(control<QListWidget>(window.get(), u"lstsave"_s), 1);
    // Adds Ann Brown to the preselected Jane Smith, so two contracts are expected and none for
    // John Doe.
    click(control<QListWidget>(window.get(), u"lstRecords"_s), 2);
    control<QPushButton>(window.get(), u"cmdload"_s)->click();
    QVERIFY(m_ui->messages.isEmpty());
    QVERIFY(!window->isVisible());

    QPointer<ContractWindow> contract = shownContractWindow();
    QVERIFY(contract);
    // The contract window must not belong to the load window, as it would then be destroyed along
    // with it.
    QVERIFY(!contract->parent());
    GenerationState& state = contract->state();
    QCOMPARE(state.contractType, enrolment);
    QCOMPARE(state.chosenAnswers(), (QList<Answer>{2, 1, 3}));
    QCOMPARE(state.answerPosition, 3);
    QVERIFY(!state.isOwned());
    // Copied out of the state, because the state goes away with the window and the path is needed
    // afterwards to check that the file is gone.
    const QString recordFile = state.recordFilePath();
    QVERIFY(QFile::exists(recordFile));

    // Two contracts, one per chosen record, each with the saved answers' texts and its client.
    QTRY_VERIFY(state.pageStart(0).has_value());
    QStringList texts;
    QList<int> records;
    while (true) {
        const std::optional<PageStart> entry = state.pageStart(contract->shownPage());
        // A page without a start is noted as -1, so it fails the checks below if it is the first
        // or the last page.
        records << (entry ? entry->record : -1);
        texts << shownPageTexts(*contract);
        const int shown = contract->shownPage();
        contract->nextPage();
        // On the last page nextPage() leaves the page number as it is, and that is how the walk
        // ends. The page has been noted by then, so no page is missed or counted twice.
        if (contract->shownPage() == shown)
            break;
    }
    QCOMPARE(records.first(), 0);
    QCOMPARE(records.last(), 1);
    // Each answer text is expected twice, once for each of the two contracts. The count of 0 for
    // the first answer to question 1 shows that the answers of Jones were not mixed in.
    for (const QString& answer : {u"Q1 answer 2."_s, u"Q2 answer 1."_s, u"Q3 answer 3."_s})
        QCOMPARE(texts.count(answer), 2);
    QCOMPARE(texts.count(u"Q1 answer 1."_s), 0);
    QCOMPARE(texts.count(u"AGREEMENT"_s), 2);
    QCOMPARE(texts.count(u"Client: Jane Smith."_s), 1);
    QCOMPARE(texts.count(u"Client: Ann Brown."_s), 1);
    QCOMPARE(texts.count(u"Client: John Doe."_s), 0);

    // Save keeps the answers under another name; the window stays as it was.
    m_ui->inputAnswers << u"Smith again"_s;
    const qsizetype messagesBefore = m_ui->messages.size();
    control<QPushButton>(contract, u"cmdsave"_s)->click();
    // A failed read becomes nullopt here, the same as a contract that is not there, so either one
    // fails the comparison.
    QCOMPARE(loadSavedContract(store(), u"Smith again"_s).valueOr(std::nullopt),
             (SavedContract{u"Smith again"_s, enrolment, {2, 1, 3}}));
    QVERIFY(contract->isVisible());
    // ...and says under which name, without a box to close.
    QCOMPARE(control<QLabel>(contract, u"lblStatus"_s)->text(), u"Saved as \"Smith again\"."_s);
    QCOMPARE(m_ui->messages.size(), messagesBefore);

    // Closing asks nothing of anyone else, removes the record file and the window->
    control<QPushButton>(contract, u"cmdClose"_s)->click();
    // The window is destroyed some time after the click, so the test waits for the pointer to
    // clear itself. The record file is checked after that.
    QTRY_VERIFY(contract.isNull());
    QVERIFY(!QFile::exists(recordFile));
}

void TestSavedWindows::answersMissingForNewQuestionsLayOutBodyTexts()
{
    setExportFile(threeLines);
    // Jones now has an answer to the first of three questions, so questions 2 and 3 have none.
    QVERIFY(writeSavedContract(store(), {jones, enrolment, {2}}));
    const auto window = makeLoadWindow();
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    control<QPushButton>(window.get(), u"cmdload"_s)->click();
    QCOMPARE(m_ui->messages.size(), 1);
    // The message is built from the name of the type, its three questions and the one saved
    // answer.
    QCOMPARE(m_ui->messages.first().text, contractTypeChangedMessage(enrolment, 3, 1));

    QPointer<ContractWindow> contract = shownContractWindow();
    QVERIFY(contract);
    QTRY_VERIFY(contract->state().pageStart(0).has_value());
    const QStringList texts = shownPageTexts(*contract);
    QVERIFY(texts.contains(u"Q1 answer 2."_s));
    // The text that follows a question is laid out whether or not the question has an answer. What
    // is missing for questions 2 and 3 is just the answer text, as the last loop checks.
    for (const QString& body :
         {u"After question 1."_s, u"After question 2."_s, u"After question 3."_s})
        QVERIFY2(texts.contains(body), qPrintable(body));
    for (const QString& text : texts)
        QVERIFY2(!text.startsWith(u"Q2"_s) && !text.startsWith(u"Q3"_s), qPrintable(text));
}

void TestSavedWindows::deleteWindowControls()
{
    const auto window = makeDeleteWindow();
    QVERIFY(window);
    QCOMPARE(window->objectName(), u"Contractdel"_s);
    QCOMPARE(window->windowTitle(), u"Delete Contract(s)"_s);
    QCOMPARE(control<QLabel>(window.get(), u"Label1"_s)->text(), u"Contract Name"_s);
    QCOMPARE(control<QPushButton>(window.get(), u"cmdDelete"_s)->text(), u"Delete"_s);
    QCOMPARE(control<QPushButton>(window.get(), u"CmdCancel"_s)->text(), u"Cancel"_s);
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        QVERIFY2(window->rect().contains(child->geometry()), qPrintable(child->objectName()));

    auto* savedList = control<QListWidget>(window.get(), u"lstsave"_s);
    QCOMPARE(savedList->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(savedList->count(), 2);
    // Unlike in the load window, no entry is selected beforehand, so pressing Delete at once finds
    // nothing to delete.
    QVERIFY(savedList->selectedItems().isEmpty());
    QVERIFY(m_ui->messages.isEmpty());
}

void TestSavedWindows::listWindowsShowWholeEntriesAndResize()
{
    // A record line and a contract name as long as offices write them.
    const QString longLine = u"\"Fitzgerald-Montgomery\",\"Alexandra Josephine\",42,"
                             "\"14 Long Meadow Crescent, Upper Riverside\",\"Room 3\""_s;
    setExportFile(QStringList{longLine, threeLines.at(1)});
    const QString longName = u"Fitzgerald-Montgomery, Alexandra (enrolment, 2027)"_s;
    // Guards the test data: if the name were shortened while editing, the width checks below would
    // pass without showing much.
    QCOMPARE(longName.size(), 50);
    QVERIFY(writeSavedContract(store(), {longName, enrolment, {1, 1, 1}}));

    auto load = openLoadWindow();
    QVERIFY(load);
    const auto remove = makeDeleteWindow();
    QVERIFY(remove);
    remove->show();
    QVERIFY(QTest::qWaitForWindowExposed(remove.get()));

    // Compares the room inside the list, without its frame and scroll bars, with the width of its
    // widest entry. A failure also logs both widths, since the bare condition would not tell how
    // much is missing.
    const auto showsWhole = [](QListWidget* list) {
        if (list->viewport()->width() >= list->sizeHintForColumn(0))
            return true;
        qWarning("%s shows %d of %d pixels", qPrintable(list->objectName()),
                 list->viewport()->width(), list->sizeHintForColumn(0));
        return false;
    };
    auto* records = control<QListWidget>(load.get(), u"lstRecords"_s);
    QVERIFY2(
        showsWhole(records),
        qPrintable(
            u"%1 < %2"_s.arg(records->viewport()->width()).arg(records->sizeHintForColumn(0))));
    QVERIFY(showsWhole(control<QListWidget>(load.get(), u"lstsave"_s)));
    QVERIFY(showsWhole(control<QListWidget>(remove.get(), u"lstsave"_s)));

    // Both can be made larger, and the lists grow with them.
    for (QWidget* window :
         {static_cast<QWidget*>(load.get()), static_cast<QWidget*>(remove.get())}) {
        // Equal minimum and maximum sizes would mean a window of fixed size.
        QVERIFY(window->minimumSize() != window->maximumSize());
        auto* list = control<QListWidget>(window, u"lstsave"_s);
        const int before = list->width();
        window->resize(window->width() + 200, window->height() + 100);
        // The layout may follow the new size only when events are handled, so the growth is waited
        // for.
        QTRY_VERIFY(list->width() > before);
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(window->rect().contains(child->geometry()), qPrintable(child->objectName()));
    }
}

void TestSavedWindows::deletingRemovesOnlyThatContract()
{
    const QString quoted = u"O'Brien's"_s;
    // Names now stand in the order Jones, O'Brien's, Smith family. Two of the three are deleted,
    // so what remains shows that the others were hit by name and the rest left alone.
    QVERIFY(writeSavedContract(store(), {quoted, enrolment, {3}}));
    const auto window = makeDeleteWindow();
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto* savedList = control<QListWidget>(window.get(), u"lstsave"_s);

    for (const QString& name : {smith, quoted}) {
        // The row is looked up by name in each round, because the list in the same open window is
        // shorter after the first deletion.
        click(savedList,
              int(savedList->row(savedList->findItems(name, Qt::MatchExactly).value(0))));
        // One Yes for each round, queued before the click because the question is answered while
        // click() runs.
        m_ui->messageAnswers << MessageResult::Yes;
        control<QPushButton>(window.get(), u"cmdDelete"_s)->click();
    }

    QCOMPARE(m_ui->messageTexts(), (QStringList{u"Are you sure you want to delete this Contract?"_s,
                                                u"The contract was successfully deleted."_s,
                                                u"Are you sure you want to delete this Contract?"_s,
                                                u"The contract was successfully deleted."_s}));
    QCOMPARE(m_ui->messages.first().buttons, MessageButtons::YesNoDefaultNo);
    QCOMPARE(m_ui->messages.first().icon, MessageIcon::None);
    QCOMPARE(contractsRows(store()), (QList<ContractsRow>{{jones, enrolment}}));
    // Three detail rows are left, one for each answer of Jones, numbered from 0. Rows of the
    // deleted contracts would show up here even if their names had gone from the list of
    // contracts.
    QCOMPARE(detailRows(store()), (QList<DetailRow>{{jones, 0, 1}, {jones, 1, 1}, {jones, 2, 1}}));
    QVERIFY(window->isVisible());
    QCOMPARE(savedList->count(), 1);
    QCOMPARE(savedList->item(0)->text(), jones);
}

void TestSavedWindows::answeringNoChangesNothing()
{
    const auto window = makeDeleteWindow();
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto* savedList = control<QListWidget>(window.get(), u"lstsave"_s);
    click(savedList, 0);
    m_ui->messageAnswers << MessageResult::No;
    control<QPushButton>(window.get(), u"cmdDelete"_s)->click();

    // Just the question was told; no message of success or failure follows a No.
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(contractsRows(store()).size(), 2);
    // Two contracts with three answers each make six detail rows, so no answer has been lost
    // either.
    QCOMPARE(detailRows(store()).size(), 6);
    QCOMPARE(savedList->count(), 2);
}

void TestSavedWindows::deleteWithoutChoiceAsksNothing()
{
    const auto window = makeDeleteWindow();
    QVERIFY(window);
    control<QPushButton>(window.get(), u"cmdDelete"_s)->click();
    // The hint comes instead of the question whether to delete, so no answer has to be queued. The
    // window need not be shown, as click() on a button works without it.
    QCOMPARE(m_ui->messageTexts(), QStringList{u"Select a contract to delete."_s});
    QCOMPARE(m_ui->messages.first().buttons, MessageButtons::Ok);
    QCOMPARE(contractsRows(store()).size(), 2);
}

void TestSavedWindows::failedDeletionKeepsTheContract()
{
    const auto window = makeDeleteWindow();
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Reopened for reading only after the window has its names. Reading still works, so the
    // deletion is what fails, and the rows can be counted afterwards.
    QVERIFY(store().open(m_fixture->storePath(), Store::Access::ReadOnly));
    click(control<QListWidget>(window.get(), u"lstsave"_s), 0);
    m_ui->messageAnswers << MessageResult::Yes;
    control<QPushButton>(window.get(), u"cmdDelete"_s)->click();

    // The usual message, then the engine's reason.
    const QString told = m_ui->messageTexts().last();
    const QString deleteError =
        u"There was an error deleting the contract.  Please try again later."_s;
    // The 2 stands for the two line breaks, so the message must go on with some reason after them.
    // The wording of the reason is left open, as it comes from the engine.
    QVERIFY2(told.startsWith(deleteError + u"\n\n"_s) && told.size() > deleteError.size() + 2,
             qPrintable(told));
    QCOMPARE(m_ui->messages.last().icon, MessageIcon::None);
    // Nothing may be half deleted: both contracts and all six of their answers are still there.
    QCOMPARE(contractsRows(store()).size(), 2);
    QCOMPARE(detailRows(store()).size(), 6);
    QVERIFY(window->isVisible());
}

void TestSavedWindows::withoutSavedContractsBothWindowsClose_data()
{
    QTest::addColumn<bool>("loadWindow");
    QTest::newRow("Contractload") << true;
    QTest::newRow("Contractdel") << false;
}

void TestSavedWindows::withoutSavedContractsBothWindowsClose()
{
    QFETCH(bool, loadWindow);

    // A usable export file is set so that the missing contracts are the only reason for the load
    // window not to open.
    setExportFile(threeLines);
    QVERIFY(deleteSavedContract(store(), smith));
    QVERIFY(deleteSavedContract(store(), jones));

    // The window is not made: the user is told why instead.
    if (loadWindow)
        QVERIFY(!makeLoadWindow());
    else
        QVERIFY(!makeDeleteWindow());
    QCOMPARE(m_ui->messageTexts(), QStringList{noSavedContracts});
    QCOMPARE(m_ui->messages.first().icon, MessageIcon::None);
    QCOMPARE(m_ui->messages.first().title, applicationTitle);

    // showModal() says the same and returns nothing, without showing a window.
    if (loadWindow)
        QCOMPARE(OpenSavedContractDialog::showModal(*m_context), std::nullopt);
    else
        QCOMPARE(DeleteSavedContractDialog::showModal(*m_context), std::nullopt);
    // One message from the attempt to make the window and one from showModal(). Both windows use
    // the same words.
    QCOMPARE(m_ui->messageTexts(), (QStringList{noSavedContracts, noSavedContracts}));
}

void TestSavedWindows::unreadableNamesAreToldWithTheEnginesText_data()
{
    QTest::addColumn<bool>("loadWindow");
    QTest::newRow("Contractload") << true;
    QTest::newRow("Contractdel") << false;
}

void TestSavedWindows::unreadableNamesAreToldWithTheEnginesText()
{
    QFETCH(bool, loadWindow);

    setExportFile(threeLines);
    // Both tables of saved contracts are dropped, so reading the names fails. That has to be told
    // as an error, not as there being no saved contracts.
    QVERIFY(store().exec(u"DROP TABLE \"ContractDetail\""_s));
    QVERIFY(store().exec(u"DROP TABLE \"Contracts\""_s));
    if (loadWindow)
        QVERIFY(!makeLoadWindow());
    else
        QVERIFY(!makeDeleteWindow());
    QCOMPARE(m_ui->messages.size(), 1);
    const QString told = m_ui->messages.first().text;
    // The usual message, then the engine's reason, which names the table it did not find.
    QVERIFY2(told.startsWith(loadError + u"\n\n"_s), qPrintable(told));
    // The usual message contains the word contract but not Contracts, so this match can come only
    // from the appended reason.
    QVERIFY2(told.contains(u"Contracts"_s, Qt::CaseInsensitive), qPrintable(told));
}

void TestSavedWindows::recordFileOfAWindowOpenAtTheEndIsRemoved()
{
    setExportFile(threeLines);
    const auto window = makeLoadWindow();
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    click(control<QListWidget>(window.get(), u"lstsave"_s), 1);
    // The first record and Ann Brown are chosen, as in loadShowsTheContractsInAContractWindow().
    click(control<QListWidget>(window.get(), u"lstRecords"_s), 2);
    control<QPushButton>(window.get(), u"cmdload"_s)->click();
    QPointer<ContractWindow> contract = shownContractWindow();
    QVERIFY(contract);
    const QString recordFile = contract->state().recordFilePath();
    QVERIFY(QFile::exists(recordFile));

    // Leaving the program only hides this window, which then never goes; the end of the run
    // removes its record file all the same.
    contract->hide();
    // The folder goes while the window is still alive and still holds the path of its file.
    removeRecordFileFolder();
    QVERIFY(!QFile::exists(recordFile));
    QVERIFY(contract);
    // Deleted after its record file has gone, which the window has to cope with. It is hidden and
    // was not closed, so nothing else in this test would destroy it.
    delete contract.data();
}

void TestSavedWindows::changedAnswersAreSavedAgainUnderTheContractsName()
{
    setExportFile(threeLines);
    QPointer<ContractWindow> contract = loadContract(smith);
    QVERIFY(contract);
    QVERIFY(shownPageTexts(*contract).contains(u"Q2 answer 1."_s));

    // Saved unchanged, the name box starts empty as ever.
    m_ui->inputAnswers << std::nullopt;
    contract->save();
    QCOMPARE(m_ui->inputTexts, QStringList{QString()});

    // The second answer changed from Yes to Maybe, the others kept.
    QList<int> opened;
    WindowScript script;
    for (int q = 1; q <= 3; ++q) {
        // q is captured by value because the steps run later, inside changeAnswers(), when the
        // loop and its counter are gone. The other variables are captured by reference and outlive
        // the script's run.
        script.whenTitled(u"question1"_s, u"Question %1"_s.arg(q), [&, q](QWidget* dialog) {
            opened << chosenOption(dialog);
            if (q == 2)
                option(dialog, 3)->click();
            clickOk(dialog);
        });
    }
    QVERIFY(changeAnswers(*contract, script));
    // Each question opens with the answer it had, so the walk meets 2, 1, 3. Choosing option 3 in
    // the second question then gives 2, 3, 3.
    QCOMPARE(opened, (QList<int>{2, 1, 3}));
    QCOMPARE(contract->state().chosenAnswers(), (QList<Answer>{2, 3, 3}));
    QVERIFY(shownPageTexts(*contract).contains(u"Q2 answer 3."_s));
    QVERIFY(!shownPageTexts(*contract).contains(u"Q2 answer 1."_s));
    // Neither the loading nor the walk told anything, so the question about replacing is the sole
    // message compared below.
    QVERIFY(m_ui->messages.isEmpty());

    // Save now offers the contract's name; keeping it and answering Yes replaces the contract.
    m_ui->inputAnswers << smith;
    // Two answers are needed for one Save: the name for the box, then Yes to the question that an
    // existing name brings up.
    m_ui->messageAnswers << MessageResult::Yes;
    control<QPushButton>(contract, u"cmdsave"_s)->click();
    QCOMPARE(m_ui->inputTexts, (QStringList{QString(), smith}));
    QCOMPARE(m_ui->messageTexts(), QStringList{replaceQuestion});
    QCOMPARE(loadSavedContract(store(), smith).valueOr(std::nullopt),
             (SavedContract{smith, enrolment, {2, 3, 3}}));
    // One row under this name shows that the contract was replaced and not stored a second time.
    QCOMPARE(contractsRows(store()).count({smith, enrolment}), 1);
    QCOMPARE(control<QLabel>(contract, u"lblStatus"_s)->text(), u"Saved as \"%1\"."_s.arg(smith));

    // Once saved, it is unchanged again: the next Save offers no name.
    m_ui->inputAnswers << std::nullopt;
    contract->save();
    QCOMPARE(m_ui->inputTexts.last(), QString());
    control<QPushButton>(contract, u"cmdClose"_s)->click();
    QTRY_VERIFY(contract.isNull());
}

void TestSavedWindows::questionsNewToTheTypeOpenWithoutAnswer()
{
    // Jones was saved when the type had one question; it has three now.
    setExportFile(threeLines);
    QVERIFY(writeSavedContract(store(), {jones, enrolment, {2}}));
    QPointer<ContractWindow> contract = loadContract(jones);
    QVERIFY(contract);
    QCOMPARE(m_ui->messages.size(), 1); // what the opening says of the changed type

    QList<int> opened;
    // Starts at -1, a count that cannot occur, so it shows if the first step never ran.
    qsizetype messagesBeforeTheWalk = -1;
    bool okWithoutChoiceStays = false;
    WindowScript script;
    script.whenTitled(u"question1"_s, u"Question 1"_s, [&](QWidget* dialog) {
        messagesBeforeTheWalk = m_ui->messages.size();
        opened << chosenOption(dialog);
        clickOk(dialog);
    });
    script.whenTitled(u"question1"_s, u"Question 2"_s, [&](QWidget* dialog) {
        opened << chosenOption(dialog);
        // OK with no answer chosen waits for one.
        clickOk(dialog);
        // Checked inside the step, while the dialog is open. It must still be visible, still be at
        // question 2 and still have nothing chosen; moving on to question 3 would change the
        // title.
        okWithoutChoiceStays = dialog->isVisible() && dialog->windowTitle() == u"Question 2"_s &&
                               !chosenOption(dialog);
        option(dialog, 1)->click();
        clickOk(dialog);
    });
    script.whenTitled(u"question1"_s, u"Question 3"_s, [&](QWidget* dialog) {
        opened << chosenOption(dialog);
        option(dialog, 2)->click();
        clickOk(dialog);
    });
    QVERIFY(changeAnswers(*contract, script));

    // Before the walk a message named the new questions.
    QCOMPARE(messagesBeforeTheWalk, 2);
    const ScriptedUiServices::Message& named = m_ui->messages.at(1);
    QCOMPARE(named.title, changeAnswersTitle());
    QVERIFY2(named.text.contains(
                 u"    Question 2: Question 2 (new)\n    Question 3: Question 3 (new)"_s),
             qPrintable(named.text));
    // Question 1 has its saved answer and so must not be listed among the new ones.
    QVERIFY2(!named.text.contains(u"Question 1:"_s), qPrintable(named.text));

    // chosenOption() gives 0 when nothing is chosen, so question 1 opened with its saved answer 2
    // and the new questions opened blank.
    QCOMPARE(opened, (QList<int>{2, 0, 0}));
    QVERIFY(okWithoutChoiceStays);
    QCOMPARE(contract->state().chosenAnswers(), (QList<Answer>{2, 1, 2}));
    const QStringList texts = shownPageTexts(*contract);
    for (const QString& answer : {u"Q1 answer 2."_s, u"Q2 answer 1."_s, u"Q3 answer 2."_s})
        QVERIFY2(texts.contains(answer), qPrintable(answer));
    // The answers now differ from the saved ones, so Save would offer the contract's own name.
    QCOMPARE(contract->state().nameToOffer(), jones);
    control<QPushButton>(contract, u"cmdClose"_s)->click();
}

// Makes the application object and runs the private slots in the order of their declaration. The
// test class is declared in a .cpp file, so the code that moc generates for it is included below;
// without it the program would not link.
QTEST_MAIN(TestSavedWindows)
#include "tst_savedwindows.moc"
