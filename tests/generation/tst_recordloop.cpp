#include "ContractTypeFixture.h"
#include "ScriptedUiServices.h"
#include "StoreFixture.h"
#include "WindowScript.h"
#include "common/AppContext.h"
#include "generation/ExportFile.h"
#include "generation/MultipleRecordsWindow.h"
#include "store/OfficeProfileTable.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the contract window: tells what it was shown with and, as the real one does, calls
// nextRecord on its owner when it closes.
class FakeContractWindow : public QWidget {
public:
    // What every fake saw when it was shown, in order, and the record files it was given.
    static inline QStringList* log = nullptr;
    static inline QStringList recordFiles;
    static inline QList<QFile::Permissions> recordFilePermissions;
    static inline int instances = 0;

    explicit FakeContractWindow(AppContext&)
    {
        ++instances;
        setObjectName(u"conform"_s);
        m_button = new QPushButton(u"Next Page"_s, this);
        connect(m_button, &QPushButton::clicked, this, [this] { ++clicks; });
        resize(300, 200);
    }
    ~FakeContractWindow() override { --instances; }

    GenerationState& state() { return m_state; }
    QPushButton* button() const { return m_button; }
    int clicks = 0;

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        const QStringList lines = readExportLines(m_state.recordFilePath()).valueOr({});
        QStringList answers;
        for (qint16 answer : m_state.chosenAnswers())
            answers << QString::number(answer);
        if (log)
            *log << u"contract %1: %2 answers %3"_s.arg(m_state.contractType, lines.join(u" / "_s),
                                                        answers.join(u','));
        recordFiles << m_state.recordFilePath();
        recordFilePermissions << QFile::permissions(m_state.recordFilePath());
    }

    void closeEvent(QCloseEvent* event) override
    {
        QWidget::closeEvent(event);
        m_state.closeRecordFile();
        if (m_state.owner())
            m_state.owner()->nextRecord();
    }

private:
    GenerationState m_state;
    QPushButton* m_button = nullptr;
};

const QString identified = u"Beginning questions for record identified as: "_s;
const QStringList threeRecords{u"Doe,Jane"_s, u"Roe,Rick"_s, u"Poe,Edgar"_s};

} // namespace

// The record loop of frmMultiple and the question dialog together, with a stand-in contract
// window: the passes, the modes, the temporary record files and the wait.
class TestRecordLoop : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void separatePasses();
    void togetherOnePass();
    void closingTheChoiceAsksNothing();
    void programExitEndsTheWait();
    void arrowKeysChooseTheMode();

private:
    void writeExportFile(const QStringList& records);
    // Runs generation for `type` as the main window does, under `script`.
    void run(WindowScript& script, const QString& type = u"Fees"_s);

    // Script steps. Each screen of the question dialog is logged as "<caption> / <text>".
    void answer(WindowScript& script, int k);
    void identify(WindowScript& script);
    void closeContract(WindowScript& script);
    void choose(WindowScript& script, const QString& option);

    QStringList m_log;
    int m_choiceShown = 0;
};

void TestRecordLoop::init()
{
    QVERIFY(setUpFixture());
    QVERIFY(addBlankOfficeProfileRow(m_context->store()));
    QVERIFY(createContractTypeWithQuestions(m_context->store(), u"Fees"_s, u"Opening."_s,
                                            {u"Days"_s, u"Meals"_s}));
    m_log.clear();
    m_choiceShown = 0;
    FakeContractWindow::log = &m_log;
    FakeContractWindow::recordFiles.clear();
    FakeContractWindow::recordFilePermissions.clear();
}

void TestRecordLoop::cleanup()
{
    FakeContractWindow::log = nullptr;
    tearDownFixture();
}

void TestRecordLoop::writeExportFile(const QStringList& records)
{
    QVERIFY(::writeExportFile(m_context->store(), m_fixture->filePath(u"export.mrg"_s), records));
}

void TestRecordLoop::run(WindowScript& script, const QString& type)
{
    script.start();
    MultipleRecordsWindow::start(*m_context, type, contractWindowFactory<FakeContractWindow>());
    script.stop();
    QVERIFY2(!script.timedOut(), "the windows did not come as the script expected");
    QVERIFY2(script.finished(), qPrintable(u"%1 steps never ran"_s.arg(script.stepsLeft())));
    // Everything of this choice is gone, the temporary record files included.
    for (const QString& name : {u"conform"_s, u"question1"_s, u"frmMultiple"_s})
        QCOMPARE(WindowScript::existingWindows(name), 0);
    QCOMPARE(FakeContractWindow::instances, 0);
    for (const QString& file : std::as_const(FakeContractWindow::recordFiles))
        QVERIFY2(!QFile::exists(file), qPrintable(file));
}

void TestRecordLoop::answer(WindowScript& script, int k)
{
    script.whenShown(u"question1"_s, [this, k](QWidget* dialog) {
        m_log << dialog->windowTitle() + u" / "_s + dialog->findChild<QLabel*>(u"lbl1"_s)->text();
        dialog->findChild<QRadioButton*>(u"opt%1"_s.arg(k))->setChecked(true);
        dialog->findChild<QPushButton*>(u"cmd1"_s)->click();
    });
}

void TestRecordLoop::identify(WindowScript& script)
{
    script.whenShown(u"question1"_s, [this](QWidget* dialog) {
        m_log << dialog->windowTitle() + u" / "_s + dialog->findChild<QLabel*>(u"lbl1"_s)->text();
        for (int k = 1; k <= maxAnswers; ++k) {
            if (dialog->findChild<QRadioButton*>(u"opt%1"_s.arg(k))->isVisible())
                m_log << u"option %1 shown"_s.arg(k);
        }
        dialog->findChild<QPushButton*>(u"cmd1"_s)->click();
    });
}

void TestRecordLoop::closeContract(WindowScript& script)
{
    script.whenShown(u"conform"_s, [this](QWidget* window) {
        // The window is usable while the loop waits: no modal window blocks a click on it. The
        // click goes through the window system, where a modal window would swallow it.
        auto* contract = static_cast<FakeContractWindow*>(window);
        QPushButton* button = contract->button();
        QTest::mouseClick(contract->windowHandle(), Qt::LeftButton, {},
                          button->mapTo(contract, button->rect().center()));
        if (contract->clicks != 1)
            m_log << u"contract window blocked"_s;
        contract->clicks = 0;
        contract->close();
    });
}

void TestRecordLoop::choose(WindowScript& script, const QString& option)
{
    script.whenShown(u"frmMultiple"_s, [this, option](QWidget* window) {
        ++m_choiceShown;
        if (!option.isEmpty())
            window->findChild<QRadioButton*>(option)->setChecked(true);
        window->findChild<QPushButton*>(u"cmdContinue"_s)->click();
    });
}

void TestRecordLoop::separatePasses()
{
    writeExportFile(threeRecords);
    WindowScript script;
    choose(script, u"optSeparate"_s);
    const QList<QList<int>> answers{{1, 2}, {3, 1}, {2, 2}};
    for (const QList<int>& pass : answers) {
        identify(script);
        for (int k : pass)
            answer(script, k);
        closeContract(script);
    }
    run(script);

    QCOMPARE(m_choiceShown, 1);
    QStringList expected;
    const QStringList names{u"Jane Doe"_s, u"Rick Roe"_s, u"Edgar Poe"_s};
    for (int r = 0; r < 3; ++r) {
        // The identification screen shows no option; the questions count from 1 again.
        expected << u"Question 0 / "_s + identified + names.at(r) << u"Question 1 / Days"_s
                 << u"Question 2 / Meals"_s
                 << u"contract Fees: %1 answers %2,%3"_s.arg(threeRecords.at(r),
                                                             QString::number(answers.at(r).at(0)),
                                                             QString::number(answers.at(r).at(1)));
    }
    QCOMPARE(m_log, expected);

    // Each pass had a record file of its own, private to the user.
    const QStringList& files = FakeContractWindow::recordFiles;
    QCOMPARE(files.size(), 3);
    QCOMPARE(QSet<QString>(files.cbegin(), files.cend()).size(), 3);
    for (const QFile::Permissions permissions : FakeContractWindow::recordFilePermissions)
        QCOMPARE(permissions & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
}

void TestRecordLoop::togetherOnePass()
{
    writeExportFile(threeRecords);
    WindowScript script;
    choose(script, u"optTogether"_s);
    answer(script, 3);
    answer(script, 1);
    closeContract(script);
    run(script);

    QCOMPARE(m_log, (QStringList{u"Question 1 / Days"_s, u"Question 2 / Meals"_s,
                                 u"contract Fees: Doe,Jane / Roe,Rick / Poe,Edgar answers 3,1"_s}));
    QCOMPARE(FakeContractWindow::recordFiles.size(), 1);
}

void TestRecordLoop::closingTheChoiceAsksNothing()
{
    writeExportFile(threeRecords);
    WindowScript script;
    script.whenShown(u"frmMultiple"_s, [](QWidget* window) { window->close(); });
    run(script);
    QVERIFY(m_log.isEmpty());
    QVERIFY(FakeContractWindow::recordFiles.isEmpty());
}

void TestRecordLoop::programExitEndsTheWait()
{
    // A confirmed exit of the program ends every event loop; the record loop must then stop
    // instead of asking for the next record.
    qApp->setQuitOnLastWindowClosed(false);
    writeExportFile(threeRecords);
    WindowScript script;
    choose(script, u"optSeparate"_s);
    identify(script);
    answer(script, 1);
    answer(script, 1);
    script.whenShown(u"conform"_s, [](QWidget* contract) {
        contract->hide();
        QCoreApplication::exit(0);
    });
    bool returned = false;
    QTimer::singleShot(0, qApp, [&] {
        run(script);
        returned = true;
    });
    QTimer::singleShot(30000, qApp, [] { QCoreApplication::exit(99); });
    QCOMPARE(QCoreApplication::exec(), 0);
    qApp->setQuitOnLastWindowClosed(true);

    QVERIFY(returned);
    QCOMPARE(m_log.size(), 4); // one identification screen, two questions, one contract
    QCOMPARE(m_log.last(), u"contract Fees: Doe,Jane answers 1,1"_s);
}

void TestRecordLoop::arrowKeysChooseTheMode()
{
    MultipleRecordsWindow window(*m_context, contractWindowFactory<FakeContractWindow>());
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* together = window.findChild<QRadioButton*>(u"optTogether"_s);
    auto* separate = window.findChild<QRadioButton*>(u"optSeparate"_s);
    together->setFocus(Qt::TabFocusReason);
    QVERIFY(!together->isChecked() && !separate->isChecked());

    // The option the focus moves to is the one chosen, so Enter runs what the user sees.
    QTest::keyClick(together, Qt::Key_Down);
    QVERIFY(separate->isChecked());
    QVERIFY(separate->hasFocus());
    QTest::keyClick(separate, Qt::Key_Up);
    QVERIFY(together->isChecked());
    QVERIFY(!separate->isChecked());
    QVERIFY(together->hasFocus());
}

QTEST_MAIN(TestRecordLoop)
#include "tst_recordloop.moc"
