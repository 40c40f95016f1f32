/*
 * Drives the New Contracts menu item the way a user would and checks what each window shows, using
 * a store and export file rebuilt for each run. A test writes its records, queues the windows it
 * expects as steps on a WindowScript, then calls choose(), which triggers the menu item while the
 * script works the windows. Steps don't assert what they see; they append it to m_log, which the
 * test compares once generation has ended. Message and input boxes go to the scripted UI services
 * instead, which hold queued answers and keep what was asked.
 */
#include "ContractTypeFixture.h"
#include "MainWindowWiring.h"
#include "PageCapture.h"
#include "ScriptedUiServices.h"
#include "StoreFixture.h"
#include "WindowScript.h"
#include "authoring/ContractCheck.h"
#include "common/AppContext.h"
#include "common/MenuText.h"
#include "generation/ContractWindow.h"
#include "generation/ExportFile.h"
#include "saved/SavedContractWindow.h"
#include "saved/SavedContracts.h"
#include "shell/MainWindow.h"
#include "store/ContractTypeTables.h"
#include "store/OfficeProfileTable.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One record per string, its fields parted by commas and counted from 1. With the opening text
// "Agreement for <<F2>> <<F1>>." the first record gives "Agreement for Jane Doe."
const QStringList threeRecords{u"Doe,Jane,12 Elm Street"_s, u"Roe,Rick,3 Oak Lane"_s,
                               u"Poe,Edgar,7 Ash Road"_s};
// Start of the label on the dialog titled "Question 0", which comes before a record's own
// questions in separate mode. The client's name follows it, as in "Jane Doe".
const QString identified = u"Beginning questions for record identified as: "_s;
// Shown by ensureNoContractsOpen() when it refuses. readAndClose() provokes it once per contract
// window, so a test that reads a contract finds this text among its messages.
const QString contractsOpen = u"Modifications cannot be made while any contracts are open.\n"
                              "Please close all contracts before continuing."_s;

// The texts of the contract on show that come from the test's contract types: the openings, which
// name the client, and the chosen answers' texts.
QStringList contractTexts(ContractWindow& window)
{
    // The filter rests on the wording of the texts made in init(): an opening holds " for " and an
    // answer's text ends in " chosen.". A contract type with other wording would drop out of the
    // log without any failure here.
    QStringList texts;
    for (const QString& text : shownPageTexts(window)) {
        if (text.contains(u" for "_s) || text.endsWith(u" chosen."_s))
            texts << text.trimmed();
    }
    return texts;
}

} // namespace

// New Contracts from end to end: the main window's item, frmMultiple, the question dialog and the
// contract window, on a store and an export file made by the test, answered by a script.
class TestNewContract : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function and, for a function with a _data
    // partner, around each of its rows. No row therefore sees the store, windows or log of the one
    // before.
    void init();
    void cleanup();

    void oneRecord();
    void threeRecordsSeparately();
    void threeRecordsTogether();
    void typeWithOnlyItsOpeningRow_data();
    void typeWithOnlyItsOpeningRow();
    void startChecks_data();
    void startChecks();
    void typeWithFaultsAsksOnce_data();
    void typeWithFaultsAsksOnce();
    void separateModeChangesTheAnswersOfTheRecordOnShow();

private:
    void writeExportFile(const QStringList& records);
    // Chooses `type` under New Contracts and returns when generation has ended.
    void choose(WindowScript& script, const QString& type);

    // These helpers only queue steps; nothing is clicked until choose() starts the script. The
    // order in which a test calls them is thus the order in which it expects the windows.
    void answer(WindowScript& script, int k);
    void identify(WindowScript& script);
    void cancelQuestion(WindowScript& script);
    // Logs the contract on show page by page, then closes the window with its Close button.
    void readAndClose(WindowScript& script);
    // On the contract window: Change Answers, whose questions the steps of `picks` answer (0
    // keeps the answer the question opens with), then Save, whose name box is logged and
    // cancelled. `savedAs`, when not empty, is the name the contract is saved under first.
    void changeAnswersAndSave(WindowScript& script, const QList<int>& picks,
                              const QString& savedAs = {});

    // Holds a reference to the fixture's context, so it must go before the fixture does.
    std::unique_ptr<MainWindow> m_mainWindow;
    // What the steps saw, in the order they ran. Comparing the whole list also catches a window
    // that came too early or twice.
    QStringList m_log;
    // Record file paths noted while their windows were open, as the windows are gone by the time
    // choose() checks that the files were removed.
    QStringList m_recordFiles;
};

void TestNewContract::init()
{
    QVERIFY(setUpFixture());
    // A fixed date keeps the results independent of the day on which the test runs.
    m_context->setClock([] { return QDate(2031, 7, 19); });
    Store& store = m_context->store();
    QVERIFY(addBlankOfficeProfileRow(store));
    // The text of answer k names the question and the k-th letter: choosing 2 for Days puts "Days
    // B chosen." into the contract. The tests read their expected logs from this pattern.
    QVERIFY(createContractTypeWithQuestions(
        store, u"Enrolment"_s, u"Agreement for <<F2>> <<F1>>."_s, {u"Days"_s, u"Meals"_s}));
    QVERIFY(
        createContractTypeWithQuestions(store, u"Notice"_s, u"Notice for <<F2>> <<F1>>."_s, {}));
    m_context->setExportConfigured(true);

    // Created after the contract types, so that its New Contracts menu already lists them.
    // startChecks() adds a type later and therefore rebuilds the menu itself.
    m_mainWindow = std::make_unique<MainWindow>(*m_context);
    m_mainWindow->setExitAction([] {});
    // Each contract window gets the real save handler, so a save() in a step writes to the store
    // and the test can load the contract back.
    startContractsAsTheProgramDoes(*m_mainWindow, *m_context, [](ContractWindow& window) {
        window.setSaveHandler(&saveContractOfWindow);
    });
    m_mainWindow->show();
    m_log.clear();
    m_recordFiles.clear();
}

void TestNewContract::cleanup()
{
    // The window uses the context that the fixture is about to tear down, so this order must stay.
    m_mainWindow.reset();
    tearDownFixture();
}

void TestNewContract::writeExportFile(const QStringList& records)
{
    // The leading :: reaches the free function of the fixture headers. Without it the name would
    // find this member, which hides the free one and takes other arguments.
    QVERIFY(::writeExportFile(m_context->store(), m_fixture->filePath(u"export.mrg"_s), records));
}

void TestNewContract::choose(WindowScript& script, const QString& type)
{
    // Several actions share one object name, so the type is found by its text, compared without
    // the mnemonic's ampersand. Hidden actions are passed over, and item stays null when the type
    // is not on the menu.
    QAction* item = nullptr;
    const QList<QAction*> actions = m_mainWindow->findChildren<QAction*>(u"menNewContract"_s);
    for (QAction* action : actions) {
        if (action->isVisible() && removeAmpersand(action->text()) == type)
            item = action;
    }
    QVERIFY(item);
    QVERIFY(item->isEnabled());

    // The script must be running before the trigger, because trigger() does not return until
    // generation is over and the windows have to be worked meanwhile.
    script.start();
    item->trigger();
    script.stop();
    // Both ways of going wrong are checked: a window that never came as expected, and steps left
    // over because generation ended sooner than the test foresaw.
    QVERIFY2(!script.timedOut(), "the windows did not come as the script expected");
    QVERIFY2(script.finished(), qPrintable(u"%1 steps never ran"_s.arg(script.stepsLeft())));

    // Generation has ended: no contract window is left, and the editors may open again.
    const int messages = int(m_ui->messages.size());
    // ensureNoContractsOpen() puts up a message when it refuses. The unchanged count therefore
    // shows that it agreed silently, and that this check adds nothing to the messages a test
    // examines afterwards.
    QVERIFY(m_mainWindow->ensureNoContractsOpen());
    QCOMPARE(m_ui->messages.size(), messages);
    // Empty when no step of readAndClose() ran, as for a run stopped by a message; then there is
    // nothing to check.
    for (const QString& file : std::as_const(m_recordFiles))
        QVERIFY2(!QFile::exists(file), qPrintable(file));
}

void TestNewContract::answer(WindowScript& script, int k)
{
    // k is captured by value because the step runs long after this method has returned. The title
    // and question are logged before the click, which closes the dialog's turn.
    script.whenShown(u"question1"_s, [this, k](QWidget* dialog) {
        m_log << dialog->windowTitle() + u": "_s + dialog->findChild<QLabel*>(u"lbl1"_s)->text();
        dialog->findChild<QRadioButton*>(u"opt%1"_s.arg(k))->setChecked(true);
        dialog->findChild<QPushButton*>(u"cmd1"_s)->click();
    });
}

void TestNewContract::identify(WindowScript& script)
{
    // Same dialog as in answer(), but no option is chosen: this page only names the record, and
    // Continue is enough to get to its first question.
    script.whenShown(u"question1"_s, [this](QWidget* dialog) {
        m_log << dialog->windowTitle() + u": "_s + dialog->findChild<QLabel*>(u"lbl1"_s)->text();
        dialog->findChild<QPushButton*>(u"cmd1"_s)->click();
    });
}

void TestNewContract::cancelQuestion(WindowScript& script)
{
    // Logged before cancelling, so the log shows at which question the run was broken off.
    script.whenShown(u"question1"_s, [this](QWidget* dialog) {
        m_log << dialog->windowTitle() + u": "_s + dialog->findChild<QLabel*>(u"lbl1"_s)->text();
        dialog->findChild<QPushButton*>(u"cmdCancel"_s)->click();
    });
}

void TestNewContract::readAndClose(WindowScript& script)
{
    // The cast is unchecked: the object name "conform" must belong to a ContractWindow.
    script.whenShown(u"conform"_s, [this](QWidget* shown) {
        auto* window = static_cast<ContractWindow*>(shown);
        m_recordFiles << window->state().recordFilePath();
        // While a contract is open the editors stay closed.
        if (m_mainWindow->ensureNoContractsOpen())
            m_log << u"editors allowed while a contract is open"_s;
        QStringList texts = contractTexts(*window);
        auto* next = window->findChild<QPushButton*>(u"cmdnext"_s);
        // Starts from the page on show and goes on until the next button is disabled. The bound
        // allows at most 19 clicks, so a button that never gets disabled yields a wrong log rather
        // than an endless loop.
        for (int pages = 1; next->isEnabled() && pages < 20; ++pages) {
            next->click();
            texts << contractTexts(*window);
        }
        m_log << window->windowTitle() + u": "_s + texts.join(u" | "_s);
        // Closed with a click through the window system, which a modal window would swallow:
        // the contract window is fully usable while the record loop waits for it.
        QPushButton* close = window->findChild<QPushButton*>(u"cmdClose"_s);
        // The click is sent to the native window, so the button's centre has to be mapped from the
        // button's own coordinates to the window's.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          close->mapTo(window, close->rect().center()));
    });
}

void TestNewContract::changeAnswersAndSave(WindowScript& script, const QList<int>& picks,
                                           const QString& savedAs)
{
    // savedAs is copied into the step, since the caller's argument no longer exists when the step
    // runs. The answers for the input boxes are queued just before each save(), so each box takes
    // its own.
    script.whenShown(u"conform"_s, [this, savedAs](QWidget* shown) {
        auto* window = static_cast<ContractWindow*>(shown);
        if (!savedAs.isEmpty()) {
            m_ui->inputAnswers << savedAs;
            window->save();
        }
        // Blocks while the steps below answer the questions.
        window->findChild<QAction*>(u"actChangeAnswers"_s)->trigger();
        // An empty optional cancels the name box: the offered name can be logged while the store
        // keeps what was saved before.
        m_ui->inputAnswers << std::nullopt;
        window->save();
        m_log << u"Save offers \"%1\""_s.arg(m_ui->inputTexts.value(m_ui->inputTexts.size() - 1));
    });
    // These steps run inside the trigger() of the step above, which is still waiting. Question q
    // takes picks[q - 1], so picks needs one entry for each question of the type; with {0, 3}
    // question 1 keeps its answer and question 2 changes to the third.
    for (qsizetype q = 1; q <= picks.size(); ++q) {
        const int pick = picks.at(q - 1);
        script.whenTitled(u"question1"_s, u"Question %1"_s.arg(q), [this, pick](QWidget* dialog) {
            // Stays 0 when no option is checked, so the log tells an unanswered question from one
            // that opens on an earlier answer.
            int chosen = 0;
            for (int k = 1; k <= maxAnswers; ++k) {
                if (dialog->findChild<QRadioButton*>(u"opt%1"_s.arg(k))->isChecked())
                    chosen = k;
            }
            m_log << u"%1 opens on %2"_s.arg(dialog->windowTitle(), QString::number(chosen));
            if (pick > 0)
                dialog->findChild<QRadioButton*>(u"opt%1"_s.arg(pick))->click();
            dialog->findChild<QPushButton*>(u"cmd1"_s)->click();
        });
    }
}

void TestNewContract::oneRecord()
{
    writeExportFile({threeRecords.at(0)});
    WindowScript script;
    answer(script, 2);
    answer(script, 3);
    readAndClose(script);
    choose(script, u"Enrolment"_s);

    // A single record brings up neither frmMultiple nor the identifying page: the first step
    // already meets Question 1.
    QCOMPARE(m_log, (QStringList{
                        u"Question 1: Days"_s,
                        u"Question 2: Meals"_s,
                        u"Enrolment Contract: Agreement for Jane Doe. | Days B chosen. | "
                        "Meals C chosen."_s,
                    }));
    // The one message comes from the check in readAndClose() while the window was open; generation
    // itself had nothing to say.
    QCOMPARE(m_ui->messageTexts(), QStringList{contractsOpen});
}

void TestNewContract::threeRecordsSeparately()
{
    writeExportFile(threeRecords);
    WindowScript script;
    script.whenShown(u"frmMultiple"_s, [](QWidget* window) {
        window->findChild<QRadioButton*>(u"optSeparate"_s)->setChecked(true);
        window->findChild<QPushButton*>(u"cmdContinue"_s)->click();
    });
    identify(script);
    answer(script, 1);
    answer(script, 2);
    readAndClose(script);
    // The second record is cancelled at its second question. No contract window follows for it,
    // and the third record is never asked about, so the log ends with Question 2 of Rick Roe.
    identify(script);
    answer(script, 3);
    cancelQuestion(script);
    choose(script, u"Enrolment"_s);

    QCOMPARE(m_log, (QStringList{
                        u"Question 0: "_s + identified + u"Jane Doe"_s,
                        u"Question 1: Days"_s,
                        u"Question 2: Meals"_s,
                        u"Enrolment Contract: Agreement for Jane Doe. | Days A chosen. | "
                        "Meals B chosen."_s,
                        u"Question 0: "_s + identified + u"Rick Roe"_s,
                        u"Question 1: Days"_s,
                        u"Question 2: Meals"_s,
                    }));
}

void TestNewContract::separateModeChangesTheAnswersOfTheRecordOnShow()
{
    // Answered separately, each pass's window holds the answers of its own record: a change
    // there is that record's, and the next record is asked afresh.
    writeExportFile({threeRecords.at(0), threeRecords.at(1)});
    WindowScript script;
    script.whenShown(u"frmMultiple"_s, [](QWidget* window) {
        window->findChild<QRadioButton*>(u"optSeparate"_s)->setChecked(true);
        window->findChild<QPushButton*>(u"cmdContinue"_s)->click();
    });
    identify(script);
    answer(script, 1);
    answer(script, 2);
    // Jane Doe was answered 1 and 2 and is saved so; the picks then keep Days at A and move Meals
    // from B to C. Rick Roe, answered 2 and 2, goes the other way below: Days to A, Meals kept at
    // B.
    changeAnswersAndSave(script, {0, 3}, u"Doe"_s);
    readAndClose(script);
    identify(script);
    answer(script, 2);
    answer(script, 2);
    changeAnswersAndSave(script, {1, 0});
    readAndClose(script);
    choose(script, u"Enrolment"_s);

    QCOMPARE(m_log, (QStringList{
                        u"Question 0: "_s + identified + u"Jane Doe"_s,
                        u"Question 1: Days"_s,
                        u"Question 2: Meals"_s,
                        u"Question 1 opens on 1"_s,
                        u"Question 2 opens on 2"_s,
                        // Changed after it was saved: Save offers its name.
                        u"Save offers \"Doe\""_s,
                        u"Enrolment Contract: Agreement for Jane Doe. | Days A chosen. | "
                        "Meals C chosen."_s,
                        u"Question 0: "_s + identified + u"Rick Roe"_s,
                        u"Question 1: Days"_s,
                        u"Question 2: Meals"_s,
                        u"Question 1 opens on 2"_s,
                        u"Question 2 opens on 2"_s,
                        // Another record's contract: the first one's name is not offered.
                        u"Save offers \"\""_s,
                        u"Enrolment Contract: Agreement for Rick Roe. | Days A chosen. | "
                        "Meals B chosen."_s,
                    }));
    // The store still holds 1 and 2, the answers at the time of the save, because the change to 3
    // was followed by a cancelled save. A failed load becomes an empty optional and so fails the
    // comparison too.
    QCOMPARE(loadSavedContract(m_context->store(), u"Doe"_s).valueOr(std::nullopt),
             (SavedContract{u"Doe"_s, u"Enrolment"_s, {1, 2}}));
}

void TestNewContract::threeRecordsTogether()
{
    writeExportFile(threeRecords);
    WindowScript script;
    // Continue without a choice answers the questions once for all records.
    script.whenShown(u"frmMultiple"_s, [](QWidget* window) {
        window->findChild<QPushButton*>(u"cmdContinue"_s)->click();
    });
    answer(script, 2);
    answer(script, 1);
    readAndClose(script);
    choose(script, u"Enrolment"_s);

    // One window holds all three contracts in record order, each with the same answers, 2 for Days
    // and 1 for Meals.
    QCOMPARE(m_log, (QStringList{
                        u"Question 1: Days"_s,
                        u"Question 2: Meals"_s,
                        u"Enrolment Contract: "
                        "Agreement for Jane Doe. | Days B chosen. | Meals A chosen. | "
                        "Agreement for Rick Roe. | Days B chosen. | Meals A chosen. | "
                        "Agreement for Edgar Poe. | Days B chosen. | Meals A chosen."_s,
                    }));
}

void TestNewContract::typeWithOnlyItsOpeningRow_data()
{
    QTest::addColumn<MessageResult>("answer");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("No stops") << MessageResult::No << QStringList{};
    QTest::newRow("Yes goes on") << MessageResult::Yes
                                 << QStringList{u"Notice Contract: Notice for Rick Roe."_s};
}

void TestNewContract::typeWithOnlyItsOpeningRow()
{
    QFETCH(MessageResult, answer);
    QFETCH(QStringList, log);

    // A type without questions yet is asked about once, before anything else is shown.
    writeExportFile({threeRecords.at(1)});
    m_ui->messageAnswers.enqueue(answer);
    WindowScript script;
    if (answer == MessageResult::Yes)
        readAndClose(script);
    choose(script, u"Notice"_s);
    QCOMPARE(m_log, log);
    const ScriptedUiServices::Message& asked = m_ui->messages.at(0);
    QCOMPARE(asked.title, startDespiteErrorsTitle);
    QCOMPARE(asked.buttons, MessageButtons::YesNo);
    QVERIFY2(asked.text.contains(u"contract type: has no questions yet"_s), qPrintable(asked.text));
    // Counted by title rather than by the size of the list, because in the Yes row readAndClose()
    // adds the message about open contracts.
    QCOMPARE(std::count_if(m_ui->messages.cbegin(), m_ui->messages.cend(),
                           [](const ScriptedUiServices::Message& message) {
                               return message.title == startDespiteErrorsTitle;
                           }),
             1);
}

void TestNewContract::startChecks_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("exportFile"); // "" for none named, "missing", or "records"
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<MessageIcon>("icon");

    // The export file is good here, so the message can only be about the type itself.
    QTest::newRow("type without rows")
        << u"Empty"_s << u"records"_s << threeRecords
        << u"Error loading contract: Empty!\nThe contract type is corrupted!"_s << applicationTitle
        << MessageIcon::None;
    QTest::newRow("no export file") << u"Enrolment"_s << QString() << QStringList()
                                    << exportFileProblemText(ExportFileProblem::NotSpecified)
                                    << u"No Export File!"_s << MessageIcon::Exclamation;
    QTest::newRow("unreadable export file")
        << u"Enrolment"_s << u"missing"_s << QStringList()
        << exportFileProblemText(ExportFileProblem::Invalid) << u"Invalid Export File!"_s
        << MessageIcon::Exclamation;
    QTest::newRow("no records") << u"Enrolment"_s << u"records"_s << QStringList{u"x"_s, u""_s}
                                << exportFileProblemText(ExportFileProblem::NoRecords)
                                << u"Empty Export File!"_s << MessageIcon::Exclamation;
}

void TestNewContract::startChecks()
{
    QFETCH(QString, type);
    QFETCH(QString, exportFile);
    QFETCH(QStringList, records);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(MessageIcon, icon);

    QVERIFY(createContractType(m_context->store(), u"Empty"_s));
    // Leaves the type known but its table without a single row, not even the opening one. The menu
    // has to be rebuilt for choose() to find the new type.
    QVERIFY(m_context->store().exec(u"DELETE FROM "_s + quoteIdentifier(u"Empty"_s)));
    m_mainWindow->rebuildContractMenu();
    if (exportFile == u"records"_s)
        writeExportFile(records);
    else if (exportFile == u"missing"_s)
        QVERIFY(setExportFile(m_context->store(), m_fixture->filePath(u"gone.mrg"_s), u" "_s));

    // Nothing is shown after the message.
    WindowScript script;
    choose(script, type);
    QVERIFY(m_log.isEmpty());
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages.at(0).text, text);
    QCOMPARE(m_ui->messages.at(0).title, title);
    QCOMPARE(m_ui->messages.at(0).icon, icon);
    QCOMPARE(m_ui->messages.at(0).buttons, MessageButtons::Ok);
}

void TestNewContract::typeWithFaultsAsksOnce_data()
{
    QTest::addColumn<MessageResult>("answer");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("No stops") << MessageResult::No << QStringList{};
    QTest::newRow("Yes goes on") << MessageResult::Yes << QStringList{u"Question 1: Days"_s};
}

void TestNewContract::typeWithFaultsAsksOnce()
{
    QFETCH(MessageResult, answer);
    QFETCH(QStringList, log);

    // Field 0 names no field; field 5 lies beyond the records' three fields.
    QVERIFY(writeContractRow(m_context->store(), u"Enrolment"_s, 0, std::nullopt, {},
                             u"Agreement for <<F0>> at <<F5>>."_s));
    writeExportFile({threeRecords.at(0)});
    m_ui->messageAnswers.enqueue(answer);
    WindowScript script;
    if (answer == MessageResult::Yes)
        cancelQuestion(script);
    choose(script, u"Enrolment"_s);

    QCOMPARE(m_log, log);
    // Both faults share one message. The exact count holds in the Yes row as well, since
    // cancelling at the first question means that no contract window opens to cause another.
    QCOMPARE(m_ui->messages.size(), 1);
    const ScriptedUiServices::Message& asked = m_ui->messages.at(0);
    QCOMPARE(asked.title, startDespiteErrorsTitle);
    QCOMPARE(asked.buttons, MessageButtons::YesNo);
    QVERIFY2(asked.text.contains(u"opening text: \"<<F0>>\" names field 0"_s),
             qPrintable(asked.text));
    QVERIFY2(asked.text.contains(u"opening text: \"<<F5>>\" names field 5"_s),
             qPrintable(asked.text));
    QCOMPARE(m_ui->unanswered, 0);
}

QTEST_MAIN(TestNewContract)
#include "tst_newcontract.moc"
