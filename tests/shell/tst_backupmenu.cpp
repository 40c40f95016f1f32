/*
 * Triggers the backup and restore items of a main window and checks the messages, the files and
 * the store contents they leave behind. Questions are answered from queues in the scripted UI, and
 * the chooser for a copy is replaced by a callback returning m_choice, so answers have to be in
 * place before an item is triggered. Where the result has to tell store and copy apart, the store
 * gets a further contract type after the copy is taken. The last test leaves the window out and
 * works the real restore dialog from a timer.
 */
#include "StoreFixture.h"
#include "TestFiles.h"
#include "shell/MainWindow.h"
#include "shell/RestoreBackupDialog.h"
#include "store/ContractTypeTables.h"
#include "store/OfficeProfileTable.h"
#include "store/Store.h"
#include "store/StoreBackup.h"
#include "store/StoreFile.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The fixed time behind the expected names and texts: a copy made at this moment carries
// "2026-12-16 1432" in its file name. Changing it means changing those strings too.
const QDateTime now(QDate(2026, 12, 16), QTime(14, 32));

const QString contractsOpenText = u"Modifications cannot be made while any contracts are open.\n"
                                  "Please close all contracts before continuing."_s;

} // namespace

// File > Back Up Store... and Restore from Backup... of the main window, and the restore list.
class TestBackupMenu : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each test function, and around each data row of a
    // data-driven one, so no row sees the store left by another.
    void init();
    void cleanup();

    void backUpToAChosenFolder();
    void restoreReplacesTheStoreAndReopensIt();
    void restoreRefusedWhileAContractIsOpen();
    void restoreRefusedWhileAnotherWindowWrites();
    void damagedCopyIsRefusedWithAMessage();
    // Qt Test pairs this with the function of the same name without "_data" and calls it first to
    // get the rows; the two must be renamed together.
    void copyIsCheckedAndItsOfficeShown_data();
    void copyIsCheckedAndItsOfficeShown();
    void restoreListShowsTheCopies();

private:
    std::unique_ptr<MainWindow> makeWindow();
    // Gives null both for a missing item and for a disabled one, so callers check the pointer
    // before triggering.
    QAction* item(MainWindow& window, const QString& name);
    // A copy of the store as it is now, in its backups folder.
    QString backUpNow();

    // What the restore chooser was shown, and what it answers.
    QList<BackupEntry> m_offered;
    // Counts the calls of the chooser, which lets a test prove that a restore was refused before
    // any list was offered.
    int m_choices = 0;
    // Empty unless a test sets it; otherwise the path the chooser hands back, as if the user had
    // picked that copy.
    std::optional<QString> m_choice;
};

void TestBackupMenu::init()
{
    QVERIFY(setUpFixture());
    // The tests name the office with UPDATE statements, which would change nothing if Userinfo had
    // no row.
    QVERIFY(addBlankOfficeProfileRow(*m_store));
    // Without the fixed clock the names of copies made through the window would depend on when the
    // test runs.
    m_context->setTimeClock([] { return now; });
    m_offered.clear();
    m_choices = 0;
    m_choice.reset();
}

void TestBackupMenu::cleanup()
{
    tearDownFixture();
}

std::unique_ptr<MainWindow> TestBackupMenu::makeWindow()
{
    auto window = std::make_unique<MainWindow>(*m_context);
    window->setExitAction([] {});
    window->setContractStarter([](const QString&) {});
    // The callback keeps a pointer to this test object and reads m_choice at the time of the call,
    // so a test may set its choice after the window is made.
    window->setBackupChooser([this](const QList<BackupEntry>& backups, const QString&) {
        ++m_choices;
        m_offered = backups;
        return m_choice;
    });
    return window;
}

QAction* TestBackupMenu::item(MainWindow& window, const QString& name)
{
    QAction* action = window.findChild<QAction*>(name);
    // The caller sees null in either case; the warning tells a disabled item from one that was not
    // found.
    if (action && !action->isEnabled())
        qWarning("The item %s is disabled", qPrintable(name));
    return action && action->isEnabled() ? action : nullptr;
}

QString TestBackupMenu::backUpNow()
{
    const QString storePath = m_fixture->storePath();
    // Dated one day before the test clock, 2026-12-15 14:32, so that this copy can't be confused
    // with one made by the window during the test. A failure comes back as an empty string.
    const Result<QString> copy =
        backUpStore(storePath, backupsFolder(storePath), now.addDays(-1), BackupKind::Automatic);
    return copy ? *copy : QString();
}

void TestBackupMenu::backUpToAChosenFolder()
{
    QVERIFY(createContractType(*m_store, u"Fees"_s));
    auto window = makeWindow();
    QAction* backUp = item(*window, u"menFileBackup"_s);
    QVERIFY(backUp);

    // Cancel in the folder dialog: nothing is made or said.
    m_ui->folderAnswers.enqueue(std::nullopt);
    // The command runs to its end inside trigger(), so the result can be checked on the next line.
    backUp->trigger();
    QCOMPARE(m_ui->messages.size(), 0);

    const QString folder = m_fixture->filePath(u"usb"_s);
    QVERIFY(QDir().mkpath(folder));
    m_ui->folderAnswers.enqueue(folder);
    backUp->trigger();
    // Two titles, because the cancelled attempt asked for a folder as well.
    QCOMPARE(m_ui->folderTitles, (QStringList{u"Back Up Store"_s, u"Back Up Store"_s}));
    const QString copy = QDir(folder).filePath(u"office 2026-12-16 1432 manual.dkt"_s);
    // Hidden files are listed too, so that a leftover working file beside the copy would fail the
    // test.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(copy).fileName()});
    QCOMPARE(typesOf(copy), QStringList{u"Fees"_s});
    QCOMPARE(m_ui->messageTexts(),
             QStringList{u"The store has been copied to\n"_s + QDir::toNativeSeparators(copy)});
    QCOMPARE(m_ui->messages.constFirst().title, u"Back Up Store"_s);
}

void TestBackupMenu::restoreReplacesTheStoreAndReopensIt()
{
    QVERIFY(createContractType(*m_store, u"Fees"_s));
    const QString copy = backUpNow();
    QVERIFY(!copy.isEmpty());
    // Added after the copy, so the store holds Fees and Meals and the copy only Fees: after a
    // restore, Meals must be gone.
    QVERIFY(createContractType(*m_store, u"Meals"_s));
    auto window = makeWindow();
    QAction* restore = item(*window, u"menFileRestore"_s);
    QVERIFY(restore);
    // Searches the window afresh at each call, since the restore changes which types the menu
    // shows. Hidden actions and separators bear the same object name and are left out.
    const auto shownTypes = [&window] {
        QStringList shown;
        for (QAction* action : window->findChildren<QAction*>(u"menNewContract"_s)) {
            if (action->isVisible() && !action->isSeparator())
                shown << action->text();
        }
        return shown;
    };
    QCOMPARE(shownTypes(), (QStringList{u"&Fees"_s, u"&Meals"_s}));

    // The user answers No to the question: nothing changes.
    m_choice = copy;
    m_ui->messageAnswers.enqueue(MessageResult::No);
    restore->trigger();
    QCOMPARE(m_choices, 1);
    QCOMPARE(m_offered.size(), 1);
    QCOMPARE(m_offered.constFirst().path, copy);
    // One type, Fees: the entry describes the content of the copy, not of the present store, which
    // has two.
    QCOMPARE(m_offered.constFirst().contractTypes, std::optional(1));
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages.constFirst().buttons, MessageButtons::YesNoDefaultNo);
    QCOMPARE(listContractTypes(*m_store).valueOr({}), (QStringList{u"Fees"_s, u"Meals"_s}));

    // Cleared so that the second attempt counts from zero: message 0 is the question, message 1
    // the outcome.
    m_ui->messages.clear();
    m_ui->messageAnswers.enqueue(MessageResult::Yes);
    restore->trigger();
    QCOMPARE(m_ui->messages.size(), 2);
    // The name of the store set aside comes from the clock of the test, the 16th, while the
    // restored copy is dated the 15th.
    const QString kept = QDir(backupsFolder(m_fixture->storePath()))
                             .filePath(u"office 2026-12-16 1432 before restore.dkt"_s);
    QCOMPARE(m_ui->messages.at(1).text,
             u"The store has been restored from %1.\nThe store as it was is kept as %2."_s.arg(
                 QFileInfo(copy).fileName(), QDir::toNativeSeparators(kept)));

    // The store of the run is the restored one, open, and the menu shows its types; the store as
    // it was is kept.
    QVERIFY(m_store->isOpen());
    // Checked through the same m_store pointer as before: the restore swaps the content under the
    // Store object that the rest of the run holds.
    QCOMPARE(m_store->path(), m_fixture->storePath());
    QCOMPARE(listContractTypes(*m_store).valueOr({}), QStringList{u"Fees"_s});
    QCOMPARE(shownTypes(), QStringList{u"&Fees"_s});
    // The replaced store must be kept with both types, so that a restore can itself be undone.
    QCOMPARE(typesOf(kept), (QStringList{u"Fees"_s, u"Meals"_s}));
}

void TestBackupMenu::restoreRefusedWhileAContractIsOpen()
{
    // A valid choice is ready, so the refusal can't come from the chooser having nothing to
    // return.
    m_choice = backUpNow();
    auto window = makeWindow();
    QAction* restore = item(*window, u"menFileRestore"_s);
    QVERIFY(restore);
    {
        // A plain shown window with this object name stands for an open contract. The block
        // destroys it once the item has been triggered.
        QWidget contract;
        contract.setObjectName(u"conform"_s);
        contract.show();
        restore->trigger();
    }
    QCOMPARE(m_choices, 0);
    QCOMPARE(m_ui->messageTexts(), QStringList{contractsOpenText});
    QCOMPARE(m_ui->messages.constFirst().title, u"Contracts Open"_s);
}

void TestBackupMenu::restoreRefusedWhileAnotherWindowWrites()
{
    QVERIFY(createContractType(*m_store, u"Fees"_s));
    m_choice = backUpNow();
    QVERIFY(createContractType(*m_store, u"Meals"_s));
    auto window = makeWindow();
    QAction* restore = item(*window, u"menFileRestore"_s);
    QVERIFY(restore);

    // Another window, or another workstation, is in the middle of a change.
    Store::setBusyWait(200);
    // The wait is set for all stores at once, so the guard puts 5000 back even when a failed check
    // leaves the function early; later tests would otherwise run with the short wait.
    const auto wait = qScopeGuard([] { Store::setBusyWait(5000); });
    Store other;
    QVERIFY(other.open(m_fixture->storePath()));
    // The transaction stays open across the trigger below and is committed only after the refusal
    // has been checked.
    QVERIFY(other.transaction());
    QVERIFY(other.exec(u"INSERT INTO Contracts (Fname, Ftype) VALUES (?, ?)"_s,
                       {u"Smith"_s, u"Fees"_s}));
    m_ui->messageAnswers.enqueue(MessageResult::Yes);
    restore->trigger();

    // The question, answered Yes, and then the refusal: the conflict is reported only after the
    // user has agreed.
    QCOMPARE(m_ui->messages.size(), 2);
    const ScriptedUiServices::Message& told = m_ui->messages.at(1);
    QCOMPARE(told.icon, MessageIcon::Exclamation);
    QCOMPARE(told.text,
             u"The store could not be restored from %1.\nAnother window or another workstation is "
             "using the store file and did not let go of it in time, so nothing has been changed. "
             "Try again when it has finished.\n\nThe store is left as it was."_s.arg(
                 QDir::toNativeSeparators(*m_choice)));
    // The store is open as it was, no copy of it kept, and the other change goes through.
    QVERIFY(other.commit());
    QVERIFY(m_store->isOpen());
    QCOMPARE(listContractTypes(*m_store).valueOr({}), (QStringList{u"Fees"_s, u"Meals"_s}));
    // Only the copy made by the test may be there; a "before restore" copy would mean that the
    // failed attempt left something behind.
    QCOMPARE(QDir(backupsFolder(m_fixture->storePath())).entryList(QDir::Files),
             QStringList{QFileInfo(*m_choice).fileName()});
}

void TestBackupMenu::damagedCopyIsRefusedWithAMessage()
{
    QVERIFY(createContractType(*m_store, u"Fees"_s));
    const QString copy = backUpNow();
    QFile file(copy);
    // Cutting the file in half leaves a copy that exists and can be chosen but is not whole.
    QVERIFY(file.resize(file.size() / 2));
    m_choice = copy;
    auto window = makeWindow();
    QAction* restore = item(*window, u"menFileRestore"_s);
    QVERIFY(restore);
    restore->trigger();

    // Refused before the user is asked anything; the store stays as it was and open.
    QCOMPARE(m_ui->messages.size(), 1);
    const ScriptedUiServices::Message& told = m_ui->messages.constFirst();
    QCOMPARE(told.title, u"Restore from Backup"_s);
    QCOMPARE(told.icon, MessageIcon::Exclamation);
    QVERIFY2(told.text.startsWith(
                 u"The copy %1 cannot be restored.\n"_s.arg(QDir::toNativeSeparators(copy))),
             qPrintable(told.text));
    QVERIFY2(told.text.contains(u"is damaged"_s), qPrintable(told.text));
    QVERIFY(told.text.endsWith(u"The store is left as it is."_s));
    QVERIFY(m_store->isOpen());
    QCOMPARE(listContractTypes(*m_store).valueOr({}), QStringList{u"Fees"_s});
    QCOMPARE(QDir(backupsFolder(m_fixture->storePath())).entryList(QDir::Files),
             QStringList{QFileInfo(copy).fileName()});
}

void TestBackupMenu::copyIsCheckedAndItsOfficeShown_data()
{
    QTest::addColumn<QString>("change");   // a statement run on the copy before the restore
    // Read in two ways: for another office's copy it is the index of the offered choice, where 0
    // is Cancel; otherwise it is a MessageResult value. The refused rows reach no question, so
    // their 0 decides nothing.
    QTest::addColumn<int>("answer");       // to the question, when one is asked
    QTest::addColumn<QString>("refusal");  // what a refused copy's message names
    QTest::addColumn<bool>("otherOffice"); // whether the question is the other office's
    QTest::addColumn<bool>("restored");

    QTest::newRow("a profile column renamed")
        << u"ALTER TABLE Userinfo RENAME COLUMN FName TO Name"_s << 0
        << u"table \"Userinfo\" has no column FName"_s << false << false;
    QTest::newRow("a contract type's column dropped")
        << u"ALTER TABLE Fees DROP COLUMN Fend"_s << 0 << u"table \"Fees\" has no column Fend"_s
        << false << false;
    QTest::newRow("saved contracts without their type")
        << u"ALTER TABLE Contracts DROP COLUMN Ftype"_s << 0
        << u"table \"Contracts\" has no column Ftype"_s << false << false;
    QTest::newRow("another office, Cancel")
        << u"UPDATE Userinfo SET FName = 'Hillside Nursery'"_s << 0 << QString() << true << false;
    QTest::newRow("another office, restored all the same")
        << u"UPDATE Userinfo SET FName = 'Hillside Nursery'"_s << 1 << QString() << true << true;
    // Compared with "Sunny Days", this name differs only in letter case and outer spaces, so it
    // counts as the same office and gets the ordinary Yes/No question.
    QTest::newRow("the same office, letter case aside")
        << u"UPDATE Userinfo SET FName = ' SUNNY days '"_s << int(MessageResult::Yes) << QString()
        << false << true;
}

void TestBackupMenu::copyIsCheckedAndItsOfficeShown()
{
    QFETCH(QString, change);
    QFETCH(int, answer);
    QFETCH(QString, refusal);
    QFETCH(bool, otherOffice);
    QFETCH(bool, restored);

    // Named before the copy is taken, so store and copy start with the same office and only the
    // row's statement can make them differ.
    QVERIFY(m_store->exec(u"UPDATE Userinfo SET FName = ?"_s, {u"Sunny Days"_s}));
    QVERIFY(createContractType(*m_store, u"Fees"_s));
    const QString copy = backUpNow();
    QVERIFY(!copy.isEmpty());
    {
        // Lives in its own block so that this second connection to the copy is gone before the
        // restore reads the file.
        Store changed;
        QVERIFY(changed.open(copy));
        QVERIFY2(changed.exec(change), qPrintable(change));
    }
    QVERIFY(createContractType(*m_store, u"Meals"_s));
    m_choice = copy;
    // The two kinds of question take their answers from separate queues, so the answer has to go
    // into the one that the expected question uses.
    if (otherOffice)
        m_ui->choiceAnswers.enqueue(answer);
    else
        m_ui->messageAnswers.enqueue(MessageResult(answer));
    auto window = makeWindow();
    QAction* restore = item(*window, u"menFileRestore"_s);
    QVERIFY(restore);
    restore->trigger();

    // Checked for all rows, before they part: Fees alone means the copy was taken over, Fees and
    // Meals that the store was left as it was.
    const QStringList types = listContractTypes(*m_store).valueOr({});
    QCOMPARE(types, restored ? QStringList{u"Fees"_s} : (QStringList{u"Fees"_s, u"Meals"_s}));
    QVERIFY(m_store->isOpen());
    const QString shownCopy = QDir::toNativeSeparators(copy);
    if (!refusal.isEmpty()) {
        // Refused before anything is asked, naming the copy and what is wrong with it.
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->choicesOffered.size(), 0);
        const QString told = m_ui->messages.constFirst().text;
        QVERIFY2(told.startsWith(u"The copy %1 cannot be restored.\n"_s.arg(shownCopy)),
                 qPrintable(told));
        QVERIFY2(told.contains(refusal), qPrintable(told));
        QCOMPARE(QDir(backupsFolder(m_fixture->storePath())).entryList(QDir::Files),
                 QStringList{QFileInfo(copy).fileName()});
        // A refused row ends here, as the checks below expect a question to have been asked.
        return;
    }
    // One question, naming the copy's office and date; for another office's copy it says so,
    // Cancel first.
    QCOMPARE(m_ui->messages.size(), restored ? 2 : 1);
    // A question with choices is counted in messages as well as here: another office with Cancel
    // gives one message and one set of choices.
    QCOMPARE(m_ui->choicesOffered.size(), otherOffice ? 1 : 0);
    const QString asked = m_ui->messages.constFirst().text;
    QVERIFY2(asked.contains(shownCopy), qPrintable(asked));
    if (otherOffice) {
        // With Cancel in first place, index 0 is the answer that changes nothing.
        QCOMPARE(m_ui->choicesOffered.constFirst().constFirst(), u"Cancel"_s);
        QVERIFY2(asked.contains(u"another office's store: the office \"Hillside Nursery\", made "
                                "2026-12-15 14:32. This store is of the office \"Sunny Days\"."_s),
                 qPrintable(asked));
    } else {
        QCOMPARE(m_ui->messages.constFirst().buttons, MessageButtons::YesNoDefaultNo);
        // The copy holds " SUNNY days " with outer spaces; the message shows the name trimmed but
        // in the copy's own letter case.
        QVERIFY2(asked.contains(u"It holds the office \"SUNNY days\" and was made 2026-12-15 "
                                "14:32."_s),
                 qPrintable(asked));
    }
    if (restored)
        QVERIFY(m_ui->messages.constLast().text.startsWith(u"The store has been restored"_s));
    QCOMPARE(m_ui->unanswered, 0);
}

void TestBackupMenu::restoreListShowsTheCopies()
{
    QVERIFY(createContractType(*m_store, u"Fees"_s));
    // Taken while the profile is still blank, which is why this copy is listed as "(not named)";
    // the office gets its name only afterwards.
    QVERIFY(!backUpNow().isEmpty());
    QVERIFY(m_store->exec(u"UPDATE Userinfo SET FName = ?"_s, {u"Sunny Days"_s}));
    const QString storePath = m_fixture->storePath();
    const Result<QString> manual =
        backUpStore(storePath, backupsFolder(storePath), now, BackupKind::Manual);
    QVERIFY(manual);
    const QList<BackupEntry> backups = listBackups(storePath);
    QCOMPARE(backups.size(), 2);

    QStringList shown;
    // Has to be set up before choose(), which does not return until the dialog is closed. The
    // timer then fires in the dialog's own event loop, and the locals it captures by reference are
    // still alive.
    QTimer::singleShot(0, qApp, [&] {
        QWidget* dialog = nullptr;
        // A failed check must not leave the dialog waiting for a user.
        const auto closeDialog = qScopeGuard([&dialog] {
            if (dialog && dialog->isVisible())
                dialog->close();
        });
        // The timer may fire before the dialog is the active modal window, so this keeps trying
        // for a while. A failed check in here leaves only the lambda, not the test function.
        QTRY_VERIFY((dialog = QApplication::activeModalWidget()) != nullptr);
        QCOMPARE(dialog->objectName(), u"frmRestore"_s);
        auto* list = dialog->findChild<QTreeWidget*>(u"lstBackups"_s);
        auto* restore = dialog->findChild<QPushButton*>(u"cmdRestore"_s);
        QVERIFY(list && restore);
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* entry = list->topLevelItem(row);
            // Column 2 is left out of the comparison.
            shown << QStringList{entry->text(0), entry->text(1), entry->text(3), entry->text(4)}
                         .join(u" | "_s);
        }
        // Nothing is chosen yet, so nothing can be restored.
        QVERIFY(!restore->isEnabled());
        // Row 1 is the older copy, as the newest comes first. Choosing it rather than the first
        // row shows that the selection decides the result.
        list->setCurrentItem(list->topLevelItem(1));
        QVERIFY(restore->isEnabled());
        restore->click();
    });
    const std::optional<QString> chosen =
        RestoreBackupDialog::choose(backups, backupsFolder(storePath), *m_ui);
    QCOMPARE(shown, (QStringList{u"2026-12-16 14:32 (made by hand) | Sunny Days | 1 | 0"_s,
                                 u"2026-12-15 14:32 | (not named) | 1 | 0"_s}));
    // Ties the rows to the list passed in: row 1 of the dialog must yield the path of
    // backups.at(1).
    QCOMPARE(chosen, std::optional(backups.at(1).path));
}

QTEST_MAIN(TestBackupMenu)
#include "tst_backupmenu.moc"
