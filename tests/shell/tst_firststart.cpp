/*
 * Plays a new user's first start against the real windows, with HOME and the XDG folders pointed
 * at an empty folder inside the fixture. The calls under test block in modal windows, so each test
 * first queues its answers for the scripted UI services and registers its WindowScript steps, and
 * only then starts the action. Afterwards it checks that the script ran to its end without a
 * timeout, and looks at the store, the settings and the recorded messages. The last test carries
 * one store from creation through a contract type and a question to a finished contract.
 */
#include "MainWindowWiring.h"
#include "ScriptedUiServices.h"
#include "StoreFixture.h"
#include "WindowScript.h"
#include "authoring/AddContractTypeDialog.h"
#include "authoring/QuestionEditorWindow.h"
#include "common/AppContext.h"
#include "generation/ContractWindow.h"
#include "shell/MainWindow.h"
#include "shell/UserInfoDialog.h"
#include "shell/Welcome.h"
#include "store/OfficeProfileTable.h"
#include "store/Settings.h"
#include "store/StoreFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString createQuestion = u"Database does not exist. Do you wish to create it?"_s;

// Aborts on a wrong name or type, so the steps run inside a WindowScript can use the result
// directly. A null pointer there would crash without saying which control was wanted.
template <typename T> T* control(QWidget* window, const QString& name)
{
    T* found = window->findChild<T*>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

} // namespace

// The first start of a new user, from an empty home folder: the welcome, the user-information
// dialog and its store buttons, and on through the real windows to a first contract.
class TestFirstStart : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void leavingTheDialogReturnsToTheWelcome_data();
    void leavingTheDialogReturnsToTheWelcome();
    void newStoreProposesOfficeInTheDocuments_data();
    void newStoreProposesOfficeInTheDocuments();
    void typedPathTakesOneOkAndOneQuestion();
    void emptyHomeToAFirstContract();

private:
    // The main window wired for a first start as the program wires it.
    std::unique_ptr<MainWindow> makeMainWindow();
    // A user-information dialog shown and active, so that clicks move the focus as they would.
    std::unique_ptr<UserInfoDialog> showDialog();
    // Worked out from m_home without asking Qt, so the tests compare the program's choice of
    // folder with a value of their own.
    QString documents() const { return m_home + u"/Documents"_s; }

    QString m_home;
    // The process-wide values from before the test, which init saves and cleanup puts back.
    QByteArray m_savedHome;
    QByteArray m_savedConfigHome;
    QByteArray m_savedDataHome;
};

void TestFirstStart::init()
{
    QVERIFY(setUpFixture(StoreFixture::StoreFile::None));
    // An empty home: no documents folder yet, no desktop settings that name one.
    m_home = m_fixture->filePath(u"home"_s);
    // Only the home folder itself is made. The documents folder must stay absent, because two of
    // the tests depend on the program coping without it.
    QVERIFY(QDir().mkpath(m_home));
    m_savedHome = qgetenv("HOME");
    m_savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    m_savedDataHome = qgetenv("XDG_DATA_HOME");
    // Qt reads these variables when it is asked for a standard folder, so code in this same
    // process sees the new home at once. encodeName gives the bytes the file system uses for the
    // path.
    qputenv("HOME", QFile::encodeName(m_home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home + u"/.config"_s));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home + u"/.local/share"_s));
    // The callback stays with the context and reads m_home when it is called, so m_home must keep
    // its value for the whole test.
    m_context->setFirstStart([this](AppContext& context) {
        return askOnFirstStart(context, m_home + u"/demo"_s);
    });
}

void TestFirstStart::cleanup()
{
    // Restored before the fixture goes, so the variables do not name a home folder that belongs to
    // a fixture already torn down.
    qputenv("HOME", m_savedHome);
    qputenv("XDG_CONFIG_HOME", m_savedConfigHome);
    qputenv("XDG_DATA_HOME", m_savedDataHome);
    tearDownFixture();
}

std::unique_ptr<MainWindow> TestFirstStart::makeMainWindow()
{
    auto window = std::make_unique<MainWindow>(*m_context);
    // An exit asked for by the window must not end the test process.
    window->setExitAction([] {});
    // The callbacks outlive this function, so they hold the plain pointer and not a reference to
    // the local unique_ptr. The pointer stays good after the move on return, and the window that
    // owns the callbacks is the object it points to.
    MainWindow* owner = window.get();
    window->setUserInfoDialog([this, owner] { UserInfoDialog::showModal(*m_context, owner); });
    window->setAddContractTypeDialog(
        [this, owner] { AddContractTypeDialog::showModal(*m_context, owner); });
    window->setQuestionEditor(
        [this, owner] { QuestionEditorWindow::showModal(*m_context, owner); });
    startContractsAsTheProgramDoes(*window, *m_context);
    return window;
}

std::unique_ptr<UserInfoDialog> TestFirstStart::showDialog()
{
    auto dialog = std::make_unique<UserInfoDialog>(*m_context);
    dialog->show();
    dialog->activateWindow();
    // Returns null when the window does not become active in time; callers must check the result
    // before using it.
    if (!QTest::qWaitForWindowActive(dialog.get()))
        return nullptr;
    return dialog;
}

void TestFirstStart::leavingTheDialogReturnsToTheWelcome_data()
{
    QTest::addColumn<bool>("escape"); // Escape, or a click on Cancel
    QTest::newRow("Cancel") << false;
    QTest::newRow("Escape") << true;
}

void TestFirstStart::leavingTheDialogReturnsToTheWelcome()
{
    QFETCH(bool, escape);

    auto mainWindow = makeMainWindow();
    // "Create or Choose a Database...", then, back at the welcome, Quit.
    m_ui->choiceAnswers << 1 << 2;
    // openStartUpStore does not return while the dialog is up, so what happens inside the dialog
    // is registered here beforehand.
    WindowScript script;
    script.whenShown(u"userinfo"_s, [escape](QWidget* dialog) {
        // A key press goes to the widget with the focus first and passes on to its parents if
        // unused. Sending Escape there tests that path too; the dialog is the target only when
        // nothing has the focus.
        if (escape)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog,
                            Qt::Key_Escape);
        else
            QTest::mouseClick(control<QPushButton>(dialog, u"cmdCancel"_s), Qt::LeftButton);
    });
    script.start();
    const bool opened = mainWindow->openStartUpStore();
    script.stop();

    QVERIFY(script.finished() && !script.timedOut());
    QVERIFY(!opened);
    // Two offers mean that the welcome came back after the dialog was left; a single one would
    // mean the start ended with the dialog.
    QCOMPARE(m_ui->choicesOffered.size(), 2);
    // A message with another title would be a complaint about leaving the dialog. The loop also
    // passes when there were no messages.
    for (const ScriptedUiServices::Message& message : std::as_const(m_ui->messages))
        QCOMPARE(message.title, welcomeTitle);
    QVERIFY(!m_context->store().isOpen());
}

void TestFirstStart::newStoreProposesOfficeInTheDocuments_data()
{
    QTest::addColumn<QStringList>("existing"); // files in the documents folder beforehand
    QTest::addColumn<QString>("proposed");

    QTest::newRow("empty home") << QStringList{} << u"Office.dkt"_s;
    QTest::newRow("Office.dkt taken") << QStringList{u"Office.dkt"_s} << u"Office 2.dkt"_s;
}

void TestFirstStart::newStoreProposesOfficeInTheDocuments()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, proposed);

    // The folder is made only for rows with files in it, so the "empty home" row leaves it to the
    // dialog to create the folder as well as the store.
    for (const QString& name : existing) {
        QVERIFY(QDir().mkpath(documents()));
        QVERIFY(createStoreFile(documents() + u'/' + name));
    }
    auto dialog = showDialog();
    QVERIFY(dialog);
    auto* newStore = control<QPushButton>(dialog.get(), u"cmdNewStore"_s);
    QCOMPARE(newStore->text(), u"New Store..."_s);
    QCOMPARE(control<QPushButton>(dialog.get(), u"cmdData"_s)->text(), u"Open Store..."_s);

    m_ui->saveAnswers << QString(); // the name proposed
    QTest::mouseClick(newStore, Qt::LeftButton);

    // The path as the user sees it, with the platform's separators, since it is compared with the
    // text in the dialog.
    const QString path = QDir::toNativeSeparators(documents() + u'/' + proposed);
    QCOMPARE(m_ui->savePropositions, QStringList{path});
    QCOMPARE(m_ui->fileFilters, QStringList{});
    // Made at once, without a question: the user asked for a new store.
    QVERIFY(m_ui->messages.isEmpty());
    QVERIFY(isValidStore(path));
    QCOMPARE(control<QLineEdit>(dialog.get(), u"txtdatabase"_s)->text(), path);

    // A name that exists is never replaced: said so, and the save dialog comes again.
    m_ui->saveAnswers << path << std::nullopt;
    // The first answer is the path just created and is refused; the second, nullopt, leaves the
    // save dialog that comes back.
    QTest::mouseClick(newStore, Qt::LeftButton);
    QCOMPARE(m_ui->messages.size(), 1);
    QVERIFY2(m_ui->messages.first().text.contains(u"already exists"_s),
             qPrintable(m_ui->messages.first().text));
    // One proposal from the first click and two from the second, where the refusal brought the
    // dialog up again. Cancelling that one leaves the path box on the store already made.
    QCOMPARE(m_ui->savePropositions.size(), 3);
    QCOMPARE(control<QLineEdit>(dialog.get(), u"txtdatabase"_s)->text(), path);

    // The store exists by now, so OK has no question left to ask; it accepts the dialog and the
    // path is then found in the settings.
    QTest::mouseClick(control<QPushButton>(dialog.get(), u"cmdOk"_s), Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(readSetting(configSection, dataPathValue), path);
}

void TestFirstStart::typedPathTakesOneOkAndOneQuestion()
{
    const QString path = m_fixture->filePath(u"typed.dkt"_s);
    auto dialog = showDialog();
    QVERIFY(dialog);
    auto* pathBox = control<QLineEdit>(dialog.get(), u"txtdatabase"_s);
    // Focus as from a mouse click, so that the click on OK later takes it away from the box just
    // as it would for a user.
    pathBox->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(pathBox, path);
    m_ui->messageAnswers << MessageResult::Yes;
    // This one click both takes the focus out of the path box and presses the button. If each of
    // them asked about the unknown path there would be two questions, and only one answer is
    // queued.
    QTest::mouseClick(control<QPushButton>(dialog.get(), u"cmdOk"_s), Qt::LeftButton);

    QCOMPARE(m_ui->messageTexts().size(), 1);
    QCOMPARE(m_ui->messages.first().title, u"Create Database?"_s);
    QVERIFY(m_ui->messages.first().text.startsWith(createQuestion));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(m_context->store().path(), path);
    QCOMPARE(readSetting(configSection, dataPathValue), path);
}

void TestFirstStart::emptyHomeToAFirstContract()
{
    // Makes sure the redirected home is in force before the windows are started, since the test
    // goes on to create a store in the documents folder.
    QVERIFY(QStandardPaths::writableLocation(QStandardPaths::HomeLocation) == m_home);
    QVERIFY(!QFileInfo::exists(documents()));
    const QString exportFile = m_home + u"/clients.mrg"_s;
    {
        QFile file(exportFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One record of two fields, enough for cmdEZ to be given a real file.
        file.write("Doe,Jane\r\n");
    }
    auto mainWindow = makeMainWindow();

    // The welcome twice: the first visit to the dialog is left with Cancel.
    m_ui->choiceAnswers << 1 << 1;
    // Both steps wait for a window of the same name. They are used in the order they were added:
    // the first visit cancels, the second fills in the dialog.
    WindowScript start;
    start.whenShown(u"userinfo"_s, [](QWidget* dialog) {
        control<QPushButton>(dialog, u"cmdCancel"_s)->click();
    });
    start.whenShown(u"userinfo"_s, [this, exportFile](QWidget* dialog) {
        // Each answer is queued just before the click that uses it. The store is made first, so
        // the office name entered next goes into it; the end of the test reads that name back.
        m_ui->saveAnswers << QString();
        control<QPushButton>(dialog, u"cmdNewStore"_s)->click();
        control<QLineEdit>(dialog, u"txtname"_s)->setText(u"Little Acorns"_s);
        m_ui->fileAnswers << exportFile;
        control<QPushButton>(dialog, u"cmdEZ"_s)->click();
        control<QLineEdit>(dialog, u"txtIdent"_s)->setText(u"<<F2>> <<F1>>"_s);
        control<QPushButton>(dialog, u"cmdOk"_s)->click();
    });
    start.start();
    // True this time, in contrast to the start that was left with Cancel and Quit: a store is open
    // when the call returns.
    QVERIFY(mainWindow->openStartUpStore());
    start.stop();
    QVERIFY(start.finished() && !start.timedOut());
    const QString store = documents() + u"/Office.dkt"_s;
    QCOMPARE(m_context->store().path(), store);
    QCOMPARE(readSetting(configSection, dataPathValue), store);
    mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
    // The same label is read after each stage. Its text moves from adding a contract, to writing
    // questions, to choosing a type, and so shows that the window noticed each change.
    auto* hint = control<QLabel>(mainWindow.get(), u"lblHint"_s);
    QVERIFY2(hint->text().contains(u"Add New Contract"_s), qPrintable(hint->text()));

    // The first contract type.
    WindowScript add;
    add.whenShown(u"addContract"_s, [](QWidget* dialog) {
        QTest::keyClicks(control<QLineEdit>(dialog, u"Text1"_s), u"Enrolment"_s);
        control<QPushButton>(dialog, u"Command1"_s)->click();
    });
    add.start();
    // Returns once the script has closed the dialog, so the hint checked below already reflects
    // the new type.
    mainWindow->findChild<QAction*>(u"menAddContract"_s)->trigger();
    add.stop();
    QVERIFY(add.finished() && !add.timedOut());
    QVERIFY2(hint->text().contains(u"Modify questions"_s), qPrintable(hint->text()));

    // Its first question, with one answer.
    WindowScript questions;
    questions.whenShown(u"frmQuestions"_s, [](QWidget* editor) {
        control<QPushButton>(editor, u"cmdAdd"_s)->click();
        QTest::keyClicks(control<QLineEdit>(editor, u"Text1"_s), u"Full days?"_s);
        QTest::keyClicks(control<QLineEdit>(editor, u"txt1"_s), u"Yes"_s);
        // Saved before cmdExit is pressed, so the editor closes with no unsaved change.
        control<QPushButton>(editor, u"cmdSave"_s)->click();
        control<QPushButton>(editor, u"cmdExit"_s)->click();
    });
    questions.start();
    mainWindow->findChild<QAction*>(u"modify"_s)->trigger();
    questions.stop();
    QVERIFY(questions.finished() && !questions.timedOut());
    QVERIFY2(hint->text().startsWith(u"Choose a contract type from the New Contracts menu"_s),
             qPrintable(hint->text()));

    // The first contract: the record named, the question answered, the contract on show.
    QAction* item = nullptr;
    // The items of the New Contracts menu share one object name, and hidden ones stay in the menu.
    // Visibility and caption together find the right one; the "&" marks the shortcut letter.
    for (QAction* action : mainWindow->findChildren<QAction*>(u"menNewContract"_s)) {
        if (action->isVisible() && action->text() == u"&Enrolment"_s)
            item = action;
    }
    QVERIFY(item && item->isEnabled());
    // Collects what the windows showed, in order. It also serves as the failure text, where it
    // tells how far the run got before it stopped.
    QStringList seen;
    WindowScript contract;
    contract.whenShown(u"question1"_s, [&seen](QWidget* dialog) {
        seen << control<QLabel>(dialog, u"lbl1"_s)->text();
        // Picks the first answer, the "Yes" typed in the question editor.
        control<QRadioButton>(dialog, u"opt1"_s)->setChecked(true);
        control<QPushButton>(dialog, u"cmd1"_s)->click();
    });
    contract.whenShown(u"conform"_s, [&seen](QWidget* window) {
        seen << window->windowTitle();
        control<QPushButton>(window, u"cmdClose"_s)->click();
    });
    contract.start();
    item->trigger();
    contract.stop();
    QVERIFY2(contract.finished() && !contract.timedOut(), qPrintable(seen.join(u", "_s)));
    QCOMPARE(seen, (QStringList{u"Full days?"_s, u"Enrolment Contract"_s}));

    // No dead end on the way: nothing went wrong, nothing was left unanswered.
    for (const ScriptedUiServices::Message& message : std::as_const(m_ui->messages))
        QVERIFY2(message.icon != MessageIcon::Exclamation, qPrintable(message.text));
    // valueOr turns a failed read into an empty optional, the same as a missing row, so the one
    // check below covers both.
    const std::optional<OfficeProfileRow> profile =
        readOfficeProfileRow(m_context->store()).valueOr(std::nullopt);
    QVERIFY(profile);
    QCOMPARE(profile->fname, NullableText(u"Little Acorns"_s));
}

QTEST_MAIN(TestFirstStart)
#include "tst_firststart.moc"
