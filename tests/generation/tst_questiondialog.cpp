/*
 * Drives the question dialog through its real modal loop and checks what it leaves behind. Each
 * test registers steps with a WindowScript and then calls runDialog(), which blocks in exec()
 * while the steps click, type and measure from inside that loop. Steps pass their findings out
 * through captured local variables; the chosen answers end up in m_state and the cancel notices in
 * m_owner, and the test compares them once the dialog has closed. The last step of a script must
 * therefore close the dialog.
 */
#include "ContractTypeFixture.h"
#include "QuestionDialogDriver.h"
#include "ScriptedUiServices.h"
#include "StoreFixture.h"
#include "WindowScript.h"
#include "common/AppContext.h"
#include "generation/GenerationState.h"
#include "generation/QuestionDialog.h"
#include "store/ContractTypeTables.h"
#include "store/OfficeProfileTable.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Counts the notices instead of setting a flag, so that a way of closing that reports the cancel
// twice is caught as well.
class CountingOwner final : public InterviewOwner {
public:
    void interviewCancelled() override { ++cancels; }
    int cancels = 0;
};

// Gives null when the dialog has no button of that name; the callers use the result without a
// check.
QPushButton* button(QWidget* dialog, const QString& name)
{
    return dialog->findChild<QPushButton*>(name);
}

// Clicks `widget` through the window system, as a user's mouse would.
void userClick(QWidget* widget)
{
    // The event goes to the native window, so Qt itself finds the widget under the point and moves
    // the focus as for a real mouse. The point must be in window coordinates, and windowHandle()
    // exists only once the window has been created, so the widget must be on show.
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      widget->mapTo(window, widget->rect().center()));
}

} // namespace

// The question dialog on its own: its screens, its options, its ways of closing.
class TestQuestionDialog : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void unusedAnswersKeepTheirPlaces();
    void closing_data();
    void closing();
    void choosingAnAnswerHandsTheFocusToOk();
    void arrowKeysMoveBetweenAnswers();
    void longTextsStayReadable();
    void mainWindowIsMinimizedWithTheDialog();

private:
    // Runs one pass of the dialog over contract type `type` under `script`; returns exec()'s
    // result.
    int runDialog(WindowScript& script, const QString& type, QWidget* following = nullptr);

    // Outlives the dialog, which is local to runDialog(), so the tests can still read the chosen
    // answers after it has gone.
    std::unique_ptr<GenerationState> m_state;
    CountingOwner m_owner;
    // Set by runDialog() and checked in cleanup(), because QVERIFY returns without a value and
    // cannot stand in a function that returns int.
    bool m_scriptFailed = false;
};

void TestQuestionDialog::init()
{
    QVERIFY(setUpFixture());
    QVERIFY(addBlankOfficeProfileRow(m_context->store()));
    QVERIFY(createContractTypeWithQuestions(m_context->store(), u"Fees"_s, u"Opening."_s,
                                            {u"Days"_s, u"Meals"_s}));
    m_state = std::make_unique<GenerationState>();
    // Qt Test uses one test object for all tests, so the count would otherwise carry over from the
    // one before.
    m_owner.cancels = 0;
}

void TestQuestionDialog::cleanup()
{
    QVERIFY2(!m_scriptFailed, "the dialog did not come as the script expected");
    m_scriptFailed = false;
    m_state.reset();
    tearDownFixture();
}

int TestQuestionDialog::runDialog(WindowScript& script, const QString& type, QWidget* following)
{
    m_state->contractType = type;
    // The rows are read here, so a test must write its contract rows before it calls runDialog().
    // A failed read goes on with an empty list.
    m_state->typeRows =
        contractTypeRows(m_context->store(), type).valueOr(QList<ContractTypeRow>());
    m_state->questionOnShow = 0;
    m_state->answerPosition = GenerationState::beforeFirstQuestion;
    QuestionDialog dialog(*m_context);
    dialog.setOwner(&m_owner, *m_state);
    dialog.setFollowingWindow(following);
    // The script must be running before exec(), which does not return until the dialog has closed.
    script.start();
    const int result = dialog.exec();
    script.stop();
    // A script fails when it times out and also when the dialog closes with steps left over.
    m_scriptFailed = script.timedOut() || !script.finished();
    return result;
}

void TestQuestionDialog::unusedAnswersKeepTheirPlaces()
{
    // The first question uses all seven answers, which gives each option a place to compare with
    // on the second.
    QVERIFY(writeContractRow(m_context->store(), u"Fees"_s, 1, u"Days"_s,
                             {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s}));
    QVERIFY(writeContractRow(m_context->store(), u"Fees"_s, 2, u"Meals"_s,
                             {u"None"_s, u""_s, u"All"_s}));

    QList<QRect> places;
    QSize size;
    // Steps only record what they see: a QVERIFY in a lambda leaves just the lambda, and the
    // dialog would stay open.
    bool firstPreselected = false;
    QStringList shown;
    WindowScript script;
    script.whenShown(u"question1"_s, [&](QWidget* dialog) {
        firstPreselected = option(dialog, 1)->isChecked();
        for (int k = 1; k <= maxAnswers; ++k)
            places << option(dialog, k)->geometry();
        size = dialog->size();
        // Answer 5 is hidden on the second question, so the choice must go back to answer 1 there.
        option(dialog, 5)->setChecked(true);
        button(dialog, u"cmd1"_s)->click();
    });
    // Polled again once the dialog has laid itself out for the second question.
    script.whenShown(u"question1"_s, [&](QWidget* dialog) {
        // The second question: answers 2 and 4 to 7 hidden, the others where they were.
        for (int k = 1; k <= maxAnswers; ++k) {
            if (option(dialog, k)->isVisible())
                shown << option(dialog, k)->text();
            // Answer 3 is the one that would move up if the hidden answer 2 gave away its space.
            // Problems join the visible texts in one list, so a single comparison finds either
            // kind of error.
            if (k <= 3 && option(dialog, k)->geometry() != places.at(k - 1))
                shown << u"option %1 moved"_s.arg(k);
        }
        if (dialog->size() != size)
            shown << u"dialog resized"_s;
        if (!option(dialog, 1)->isChecked())
            shown << u"answer 1 not preselected"_s;
        button(dialog, u"cmd1"_s)->click();
    });
    QCOMPARE(runDialog(script, u"Fees"_s), int(QDialog::Accepted));

    QVERIFY(firstPreselected);
    QCOMPARE(shown, (QStringList{u"None"_s, u"All"_s}));
    // Answers are numbered by their place from 1: the fifth on the first question, the preselected
    // first on the second.
    QCOMPARE(m_state->chosenAnswers(), (QList<Answer>{5, 1}));
    QCOMPARE(m_owner.cancels, 0);
}

void TestQuestionDialog::closing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("cancels");

    QTest::newRow("OK to the end") << u"ok"_s << int(QDialog::Accepted) << 0;
    QTest::newRow("Cancel") << u"cancel"_s << int(QDialog::Rejected) << 1;
    QTest::newRow("Escape") << u"escape"_s << int(QDialog::Rejected) << 1;
    QTest::newRow("close box") << u"close"_s << int(QDialog::Rejected) << 1;
}

void TestQuestionDialog::closing()
{
    QFETCH(QString, how);
    QFETCH(int, result);
    QFETCH(int, cancels);

    WindowScript script;
    // Clicking OK shows the second question in the same dialog at once, so a single step can
    // handle both.
    script.whenShown(u"question1"_s, [how](QWidget* dialog) {
        // The first question is answered; the dialog closes on the second.
        button(dialog, u"cmd1"_s)->click();
        if (how == u"ok"_s)
            button(dialog, u"cmd1"_s)->click();
        else if (how == u"cancel"_s)
            button(dialog, u"cmdCancel"_s)->click();
        else if (how == u"escape"_s)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
    });
    QCOMPARE(runDialog(script, u"Fees"_s), result);
    QCOMPARE(m_owner.cancels, cancels);
    // Cancelling keeps the answer already confirmed, so the list holds one entry instead of two.
    QCOMPARE(m_state->chosenAnswers(), cancels ? QList<Answer>{1} : (QList<Answer>{1, 1}));
}

void TestQuestionDialog::choosingAnAnswerHandsTheFocusToOk()
{
    QString focusAfterClick;
    WindowScript script;
    script.whenShown(u"question1"_s, [&](QWidget* dialog) {
        // Without an active window there is no focus widget to receive the keys.
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        userClick(option(dialog, 2));
        // With no focus widget the name stays empty, and the comparison after the run fails.
        if (QWidget* focus = QApplication::focusWidget())
            focusAfterClick = focus->objectName();
        // Enter confirms the chosen answer; on the second question it is answer 1.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(runDialog(script, u"Fees"_s), int(QDialog::Accepted));
    QCOMPARE(focusAfterClick, u"cmd1"_s);
    QCOMPARE(m_state->chosenAnswers(), (QList<Answer>{2, 1}));
}

void TestQuestionDialog::arrowKeysMoveBetweenAnswers()
{
    WindowScript script;
    script.whenShown(u"question1"_s, [](QWidget* dialog) {
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // Each question opens with the focus on answer 1.
        for (int downs : {2, 1}) {
            for (int i = 0; i < downs; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
    });
    QCOMPARE(runDialog(script, u"Fees"_s), int(QDialog::Accepted));
    QCOMPARE(m_state->chosenAnswers(), (QList<Answer>{3, 2}));
}

void TestQuestionDialog::longTextsStayReadable()
{
    const QString longQuestion =
        u"How many days a week will the child attend the centre, counting the days of the "
        "holiday programme and the days of the late-care group as well?"_s;
    QStringList answers;
    for (int k = 1; k <= maxAnswers; ++k)
        answers << u"Answer %1: "_s.arg(k) + QString(u"word "_s).repeated(28).trimmed();
    // "Answer 1: " has 10 characters and the trimmed words 28 * 5 - 1 = 139, together 149. One
    // more word would make 154.
    QVERIFY(answers.constFirst().size() <= 150);
    QVERIFY(writeContractRow(m_context->store(), u"Fees"_s, 1, longQuestion, answers));

    QStringList problems;
    WindowScript script;
    script.whenShown(u"question1"_s, [&](QWidget* dialog) {
        auto* question = dialog->findChild<QLabel*>(u"lbl1"_s);
        // heightForWidth() is the height the wrapped text needs at the label's present width.
        if (question->height() < question->heightForWidth(question->width()))
            problems << u"question cut off"_s;
        const QRect buttons = button(dialog, u"cmd1"_s)->geometry();
        for (int k = 1; k <= maxAnswers; ++k) {
            QRadioButton* answer = option(dialog, k);
            if (answer->height() < answer->heightForWidth(answer->width()))
                problems << u"answer %1 cut off"_s.arg(k);
            if (answer->geometry().right() > dialog->width() ||
                answer->geometry().bottom() >= buttons.top())
                problems << u"answer %1 outside"_s.arg(k);
            // Wrapped onto more than one line.
            if (answer->height() < 2 * answer->fontMetrics().height())
                problems << u"answer %1 on one line"_s.arg(k);
        }
        dialog->close();
    });
    // The result is not looked at, since the step always closes the dialog without OK.
    runDialog(script, u"Fees"_s);
    QCOMPARE(problems, QStringList());
}

void TestQuestionDialog::mainWindowIsMinimizedWithTheDialog()
{
    QWidget mainWindow;
    mainWindow.setObjectName(u"MainForm"_s);
    // Starting maximized shows whether restoring brings back the earlier state or just a normal
    // window.
    mainWindow.showMaximized();

    QList<Qt::WindowStates> states;
    WindowScript script;
    script.whenShown(u"question1"_s, [&](QWidget* dialog) {
        states << mainWindow.windowState();
        // The main window's state is read right after each change, with no wait, so it must follow
        // at once.
        dialog->setWindowState(Qt::WindowMinimized);
        states << mainWindow.windowState();
        dialog->setWindowState(Qt::WindowNoState);
        states << mainWindow.windowState();
        dialog->close();
    });
    runDialog(script, u"Fees"_s, &mainWindow);
    // Window states are flags: minimizing adds one to Maximized, and restoring takes only that one
    // away.
    QCOMPARE(states, (QList<Qt::WindowStates>{Qt::WindowMaximized,
                                              Qt::WindowMaximized | Qt::WindowMinimized,
                                              Qt::WindowMaximized}));
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestQuestionDialog)
#include "tst_questiondialog.moc"
