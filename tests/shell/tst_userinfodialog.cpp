/*
 * Runs the user-information dialog against store files in a test folder, with message boxes, file
 * choices and offered choices answered from queues in the scripted UI services. A typical test
 * makes a store with openStore(), shows a dialog with showDialog(), queues the answers, then types
 * or clicks. Answers must be queued before the action that needs them, since the dialog asks for
 * them while the action runs. The checks then cover the boxes, the messages recorded, the saved
 * path setting, the store the context holds open, and the profile read back from the file through
 * a separate connection.
 */
#include "ScriptedUiServices.h"
#include "StoreFixture.h"
#include "common/AppContext.h"
#include "shell/MainWindow.h"
#include "shell/UserInfoDialog.h"
#include "store/OfficeProfileTable.h"
#include "store/Settings.h"
#include "store/StoreFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// These texts are compared with askedTexts(), so they hold just the part of a message before its
// first blank line.
const QString invalidStore = u"Invalid Database.  Please select a valid database."_s;
const QString createQuestion = u"Database does not exist. Do you wish to create it?"_s;
const QString notSet = u"The data path is not set!"_s;

// The fields run name, two address lines, phone, export path and identifying text. This is what OK
// writes from empty boxes: a single space for each text, and null for the export path.
const OfficeProfileRow blankRow{u" "_s, u" "_s, u" "_s, u" "_s, std::nullopt, u" "_s};
// Each field has a different value, so two boxes wired to each other's column would show up in the
// comparisons.
const OfficeProfileRow acornsRow{u"Acorns Day Care"_s, u"1 Oak Lane"_s,      u"Elmtown"_s,
                                 u"555 0100"_s,        u"/srv/acorns.mrg"_s, u"<<F2>> <<F3>>"_s};

} // namespace

// The user-information dialog driven offscreen, its boxes answered by scripted UI services.
class TestUserInfoDialog : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsAndCaptions();
    void openingFillsTheBoxesFromTheStore();
    void openingShowsTheBlankProfileWithoutWriting();
    void leavingThePathBoxAppliesThePathRule_data();
    void leavingThePathBoxAppliesThePathRule();
    void refusedPathKeepsTheFocus_data();
    void refusedPathKeepsTheFocus();
    void blankPathIsAcceptedOnLeaving();
    void cancelDoesNotCheckThePath();
    void pressingOkWhileLeavingARefusedPathDoesNotConfirm();
    void newStoreKeepsTheBoxesAndOkSavesThem();
    void browsingAStoreFillsTheBoxes();
    void unreadableProfileIsTold();
    void browsingRetriesAfterARefusal();
    void browsingShowsWhyAStoreCannotBeCreated();
    void browsedNewNameGetsTheStoreExtension();
    void opensWideEnoughForTheWholePath();
    void exportBrowse();
    void helpText();
    void okRefusesAMissingOrInvalidPath();
    void okWritesTheProfile_data();
    void okWritesTheProfile();
    void okPointsOutAnUnreadableExportFile();
    void okReportsAnUnwritableSetting();
    void okOnAStoreThatRefusesTheProfile();
    void okOnAProfileChangedAtAnotherWorkstation_data();
    void okOnAProfileChangedAtAnotherWorkstation();
    void returnInThePathBoxShowsTheOtherProfileFirst();
    void storeForThisRunKeepsTheSetting();
    void okOnAStoreInUse();
    void cancelWritesNothing();
    void startupCancelEndsTheProgram();
    void startupWithANewStoreFinishes();

private:
    // The texts of the boxes shown, each without what follows its first blank line: the file a
    // question names.
    QStringList askedTexts() const
    {
        QStringList texts = m_ui->messageTexts();
        for (QString& text : texts)
            text = text.section(u"\n\n"_s, 0, 0);
        return texts;
    }

    // A store at `name` in the test folder holding `row`, set as the store of the run.
    QString openStore(const QString& name, const std::optional<OfficeProfileRow>& row);
    // A dialog shown and active, so focus changes reach it as they would from the user.
    std::unique_ptr<UserInfoDialog> showDialog();
    // Finds a control by its object name and type. A control that is not there ends the run, so
    // callers use the result without a null check.
    template <typename T> T* control(QWidget* dialog, const QString& name);
    QString box(QWidget* dialog, const QString& name)
    {
        return control<QLineEdit>(dialog, name)->text();
    }
    // Types `text` into the path box and moves the focus on to the company name.
    void typePathAndLeave(QWidget* dialog, const QString& text);
    static std::optional<OfficeProfileRow> userInfoOf(const QString& path);
};

// Qt Test calls this before each test function and again for each data row, so a test starts with
// no store file and no path set. Tests that need a store call openStore().
void TestUserInfoDialog::init()
{
    QVERIFY(setUpFixture(StoreFixture::StoreFile::None));
}

// Runs after a failed test as well, so one failure does not leave its fixture to the next test.
void TestUserInfoDialog::cleanup()
{
    tearDownFixture();
}

// Returns the path of the new store, or an empty string if a step failed, which callers check with
// QVERIFY. Passing nullopt as `row` leaves the store without a profile row, which differs from a
// store holding blankRow.
QString TestUserInfoDialog::openStore(const QString& name,
                                      const std::optional<OfficeProfileRow>& row)
{
    const QString path = m_fixture->filePath(name);
    if (!createStoreFile(path))
        return {};
    if (row) {
        // This connection lives only inside the block, so it is gone before the context opens the
        // same file below.
        Store store;
        if (!store.open(path) || !writeOfficeProfileRow(store, *row))
            return {};
    }
    // The setting has to come first: openDataStore() takes the path from it, and without one it
    // reports that the data path is not set.
    if (!writeSetting(configSection, dataPathValue, path) || !m_context->openDataStore())
        return {};
    return path;
}

// Uses show() and not exec(), so the test keeps control and can still read result() after the
// dialog has closed. Returns null if the window does not become active in time; without an active
// window, the focus changes that trigger the path check would not arrive.
std::unique_ptr<UserInfoDialog> TestUserInfoDialog::showDialog()
{
    auto dialog = std::make_unique<UserInfoDialog>(*m_context);
    dialog->show();
    dialog->activateWindow();
    if (!QTest::qWaitForWindowActive(dialog.get()))
        return nullptr;
    return dialog;
}

template <typename T> T* TestUserInfoDialog::control(QWidget* dialog, const QString& name)
{
    T* found = dialog->findChild<T*>(name);
    // QVERIFY returns without a value and so cannot be used in a function that returns a pointer;
    // qFatal stops the run and names the control instead.
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

// The path check runs inside the last setFocus() call, when the box loses the focus. Answers to
// the boxes it may show must therefore be queued before this is called.
void TestUserInfoDialog::typePathAndLeave(QWidget* dialog, const QString& text)
{
    auto* path = control<QLineEdit>(dialog, u"txtdatabase"_s);
    path->setFocus(Qt::MouseFocusReason);
    path->clear();
    QTest::keyClicks(path, text);
    control<QLineEdit>(dialog, u"txtname"_s)->setFocus(Qt::MouseFocusReason);
}

// Reads the profile through its own read-only connection, so it sees what is in the file and not
// what the dialog or the context holds. A store that cannot be opened, a profile that cannot be
// read and a missing row all give nullopt.
std::optional<OfficeProfileRow> TestUserInfoDialog::userInfoOf(const QString& path)
{
    Store store;
    if (!store.open(path, Store::Access::ReadOnly))
        return std::nullopt;
    return readOfficeProfileRow(store).valueOr(std::nullopt);
}

void TestUserInfoDialog::controlsAndCaptions()
{
    UserInfoDialog dialog(*m_context);
    QCOMPARE(dialog.objectName(), u"userinfo"_s);
    QCOMPARE(dialog.windowTitle(), u"Userinfo"_s);
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // The dialog is centred without being shown. The small tolerance covers rounding, since the
    // centre of a rectangle with an even side falls between two pixels.
    QVERIFY((dialog.geometry().center() - screenCentre).manhattanLength() <= 2);

    const QList<std::pair<QString, QString>> labels{
        {u"Label1"_s, u"Company Name"_s},        {u"Label2"_s, u"Address line 1"_s},
        {u"Label3"_s, u"Address line 2"_s},      {u"P"_s, u"Phone Number"_s},
        {u"Label4"_s, u"Database path"_s},       {u"Label5"_s, u"Location"_s},
        {u"Label6"_s, u"Identifying Field(s)"_s}};
    for (const auto& [name, caption] : labels)
        QCOMPARE(control<QLabel>(&dialog, name)->text(), caption);

    const QList<std::pair<QString, QString>> buttons{{u"cmdData"_s, u"Open Store..."_s},
                                                     {u"cmdNewStore"_s, u"New Store..."_s},
                                                     {u"cmdEZ"_s, u"..."_s},
                                                     {u"Command1"_s, u"?"_s},
                                                     {u"cmdOk"_s, u"OK"_s},
                                                     {u"cmdCancel"_s, u"Cancel"_s}};
    for (const auto& [name, caption] : buttons)
        QCOMPARE(control<QPushButton>(&dialog, name)->text(), caption);

    auto* frame = control<QGroupBox>(&dialog, u"Frame1"_s);
    QCOMPARE(frame->title(), u"Export File from the Other Program"_s);
    // The search starts from the frame, so it succeeds only for controls that lie inside it and
    // not elsewhere in the dialog.
    for (const QString& inside :
         {u"Label5"_s, u"txtEZCare"_s, u"cmdEZ"_s, u"Label6"_s, u"txtIdent"_s, u"Command1"_s})
        QVERIFY2(frame->findChild<QWidget*>(inside), qPrintable(inside));

    // Each profile box takes no more than its column holds.
    const QList<std::pair<QString, int>> widths{{u"txtname"_s, 50},    {u"txtadd1"_s, 70},
                                                {u"txtadd2"_s, 70},    {u"Txtphone"_s, 50},
                                                {u"txtEZCare"_s, 100}, {u"txtIdent"_s, 30}};
    for (const auto& [name, width] : widths) {
        auto* edit = control<QLineEdit>(&dialog, name);
        // Types five characters more than the box may hold: for the company name 55 are typed and
        // 50 must remain.
        QTest::keyClicks(edit, QString(width + 5, u'x'));
        QCOMPARE(edit->text().size(), width);
    }
}

void TestUserInfoDialog::openingFillsTheBoxesFromTheStore()
{
    const QString path = openStore(u"office.dkt"_s, acornsRow);
    QVERIFY(!path.isEmpty());

    // The dialog is not shown here: constructing it is enough to fill the boxes from the context's
    // open store.
    UserInfoDialog dialog(*m_context);
    QCOMPARE(box(&dialog, u"txtdatabase"_s), path);
    QCOMPARE(box(&dialog, u"txtname"_s), *acornsRow.fname);
    QCOMPARE(box(&dialog, u"txtadd1"_s), *acornsRow.fadd1);
    QCOMPARE(box(&dialog, u"txtadd2"_s), *acornsRow.fadd2);
    QCOMPARE(box(&dialog, u"Txtphone"_s), *acornsRow.fphone);
    QCOMPARE(box(&dialog, u"txtEZCare"_s), *acornsRow.fpath);
    QCOMPARE(box(&dialog, u"txtIdent"_s), *acornsRow.identifier);
}

void TestUserInfoDialog::openingShowsTheBlankProfileWithoutWriting()
{
    // The store is open but has no profile row.
    const QString path = openStore(u"office.dkt"_s, std::nullopt);
    QVERIFY(!path.isEmpty());

    UserInfoDialog dialog(*m_context);
    // A failed read would give blankRow here and fail the comparison, so it cannot be mistaken for
    // a row that is not there. Opening the dialog must not have written one.
    QCOMPARE(readOfficeProfileRow(m_context->store()).valueOr(blankRow), std::nullopt);
    // The text boxes show the blank profile's single space, while its null export path shows as an
    // empty box.
    QCOMPARE(box(&dialog, u"txtname"_s), u" "_s);
    QCOMPARE(box(&dialog, u"txtEZCare"_s), QString());
}

void TestUserInfoDialog::leavingThePathBoxAppliesThePathRule_data()
{
    QTest::addColumn<QString>("typed"); // relative to the test folder, made current
    QTest::addColumn<QString>("expected");

    // The rule the rows describe: a name ending in .dkt or .mdb is kept as typed, in either case,
    // and another name gets .dkt added. An unknown extension is not replaced, so office.txt
    // becomes office.txt.dkt.
    QTest::newRow("no extension") << u"office"_s << u"office.dkt"_s;
    QTest::newRow(".mdb") << u"office.mdb"_s << u"office.mdb"_s;
    QTest::newRow(".MDB") << u"office.MDB"_s << u"office.MDB"_s;
    QTest::newRow(".DKT") << u"office.DKT"_s << u"office.DKT"_s;
    QTest::newRow("another extension") << u"office.txt"_s << u"office.txt.dkt"_s;
}

void TestUserInfoDialog::leavingThePathBoxAppliesThePathRule()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    const QString previous = QDir::currentPath();
    // The names typed are relative, so the current folder decides where the store is created. It
    // must be the test folder while the path rule runs.
    QVERIFY(QDir::setCurrent(m_fixture->folder()));
    auto dialog = showDialog();
    QVERIFY(dialog);
    // No file of that name exists yet, so leaving the box asks whether to create it; Yes lets the
    // path through.
    m_ui->messageAnswers << MessageResult::Yes;
    typePathAndLeave(dialog.get(), typed);
    // Put back before the comparisons, because a failing one returns from the function at once.
    QDir::setCurrent(previous);

    const QString path = QDir::toNativeSeparators(m_fixture->filePath(expected));
    // The box now holds the full path with its extension, no longer the short name typed.
    QCOMPARE(box(dialog.get(), u"txtdatabase"_s), path);
    QCOMPARE(askedTexts(), QStringList{createQuestion});
    QCOMPARE(m_ui->messages.first().title, u"Create Database?"_s);
    QCOMPARE(m_ui->messages.first().buttons, MessageButtons::YesNo);
    QCOMPARE(m_ui->messages.first().icon, MessageIcon::None);
    QVERIFY(isValidStore(path));
    // An accepted path lets the focus move on to the box the user went to.
    QCOMPARE(QApplication::focusWidget(), dialog->findChild<QWidget*>(u"txtname"_s));

    // Leaving the accepted path again asks nothing more.
    dialog->findChild<QWidget*>(u"txtdatabase"_s)->setFocus(Qt::MouseFocusReason);
    dialog->findChild<QWidget*>(u"txtadd1"_s)->setFocus(Qt::MouseFocusReason);
    // The count is still the one question from the first time the box was left.
    QCOMPARE(m_ui->messages.size(), 1);
}

void TestUserInfoDialog::refusedPathKeepsTheFocus_data()
{
    QTest::addColumn<bool>("existing"); // an existing file that is no store, or a missing file
    QTest::addColumn<QString>("message");
    // Both rows refuse the path, but for different reasons: the first because the file is there
    // and is no store, the second because the user declines to create a missing one.
    QTest::newRow("not a store") << true << invalidStore;
    QTest::newRow("missing, No") << false << createQuestion;
}

void TestUserInfoDialog::refusedPathKeepsTheFocus()
{
    QFETCH(bool, existing);
    QFETCH(QString, message);

    const QString path = m_fixture->filePath(u"notes.dkt"_s);
    // The file object goes out of scope with this block, which closes it, so the text is on disk
    // before the dialog looks at it.
    if (existing) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("just some text");
    }
    auto dialog = showDialog();
    QVERIFY(dialog);
    // The invalid-store box has nothing to decide and is just acknowledged; the question about a
    // missing file is declined.
    m_ui->messageAnswers << (existing ? MessageResult::Ok : MessageResult::No);
    typePathAndLeave(dialog.get(), path);

    QCOMPARE(askedTexts(), QStringList{message});
    if (existing) {
        QCOMPARE(m_ui->messages.first().title, u"Invalid Database"_s);
        QCOMPARE(m_ui->messages.first().icon, MessageIcon::Exclamation);
        // After a blank line, why the file is no store, in the engine's words.
        QVERIFY2(!m_ui->messages.first().text.section(u"\n\n"_s, 1).isEmpty(),
                 qPrintable(m_ui->messages.first().text));
    }
    // Neither case changes the disk: the text file is still there, and No has not created the
    // missing one.
    QCOMPARE(QFileInfo::exists(path), existing);
    // A refusal brings the focus back to the path box and leaves the typed text in it, so the user
    // can correct it.
    QCOMPARE(QApplication::focusWidget(), dialog->findChild<QWidget*>(u"txtdatabase"_s));
    QCOMPARE(box(dialog.get(), u"txtdatabase"_s), path);
}

void TestUserInfoDialog::blankPathIsAcceptedOnLeaving()
{
    // Opens with a full profile, so that emptying the path can be seen to leave the other boxes
    // alone.
    QVERIFY(!openStore(u"office.dkt"_s, acornsRow).isEmpty());
    auto dialog = showDialog();
    QVERIFY(dialog);
    // A path of nothing but spaces counts as no path: the box ends up empty, and no message
    // appears on leaving it. OK is where a missing path is refused.
    typePathAndLeave(dialog.get(), u"   "_s);

    QVERIFY(m_ui->messages.isEmpty());
    QCOMPARE(box(dialog.get(), u"txtdatabase"_s), QString());
    QCOMPARE(box(dialog.get(), u"txtname"_s), *acornsRow.fname);
}

void TestUserInfoDialog::cancelDoesNotCheckThePath()
{
    const QString path = m_fixture->filePath(u"new.dkt"_s);
    auto dialog = showDialog();
    QVERIFY(dialog);
    auto* pathBox = control<QLineEdit>(dialog.get(), u"txtdatabase"_s);
    pathBox->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(pathBox, path);
    // The click takes the focus from the path box, which would normally check the path. Leaving by
    // way of Cancel must skip that, or the user would be asked to create a file while giving up.
    QTest::mouseClick(control<QPushButton>(dialog.get(), u"cmdCancel"_s), Qt::LeftButton);

    QVERIFY(m_ui->messages.isEmpty());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    // The path named a missing file, and cancelling must not have created it.
    QVERIFY(!QFileInfo::exists(path));
}

void TestUserInfoDialog::pressingOkWhileLeavingARefusedPathDoesNotConfirm()
{
    const QString path = m_fixture->filePath(u"new.dkt"_s);
    auto dialog = showDialog();
    QVERIFY(dialog);
    auto* pathBox = control<QLineEdit>(dialog.get(), u"txtdatabase"_s);
    pathBox->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(pathBox, path);
    m_ui->messageAnswers << MessageResult::No;
    // The press moves the focus first, which asks about the missing file. No sends the focus back
    // to the path box, and the release must not then count as a click on OK.
    QTest::mouseClick(control<QPushButton>(dialog.get(), u"cmdOk"_s), Qt::LeftButton);

    // Only the question of leaving the box: the press that moved the focus is not a click.
    QCOMPARE(askedTexts(), QStringList{createQuestion});
    QVERIFY(dialog->isVisible());
    QCOMPARE(QApplication::focusWidget(), pathBox);

    // A later click is one.
    QTest::mouseClick(control<QPushButton>(dialog.get(), u"cmdOk"_s), Qt::LeftButton);
    QCOMPARE(askedTexts(), (QStringList{createQuestion, createQuestion}));
}

void TestUserInfoDialog::newStoreKeepsTheBoxesAndOkSavesThem()
{
    const QString first = openStore(u"first.dkt"_s, acornsRow);
    QVERIFY(!first.isEmpty());
    const QString second = m_fixture->filePath(u"second.dkt"_s);

    auto dialog = showDialog();
    QVERIFY(dialog);
    auto* name = control<QLineEdit>(dialog.get(), u"txtname"_s);
    // Typed before the store is changed. The new store has no profile to load, so this name and
    // the address from the first store both stay in the boxes.
    name->setText(u"Birches"_s);
    m_ui->messageAnswers << MessageResult::Yes;
    typePathAndLeave(dialog.get(), second);
    QVERIFY(isValidStore(second));
    QCOMPARE(name->text(), u"Birches"_s);
    QCOMPARE(box(dialog.get(), u"txtadd1"_s), *acornsRow.fadd1);

    QTest::mouseClick(control<QPushButton>(dialog.get(), u"cmdOk"_s), Qt::LeftButton);
    // Still the one question from leaving the box: OK does not ask again about a path already
    // accepted.
    QCOMPARE(askedTexts(), QStringList{createQuestion});
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // OK moves the saved setting, the context's data path and its open store to the second file
    // together.
    QCOMPARE(readSetting(configSection, dataPathValue), second);
    QCOMPARE(m_context->dataPath(), second);
    QCOMPARE(m_context->store().path(), second);
    // What must land in the new store is the first store's profile with the typed name. The first
    // store keeps its own row unchanged.
    OfficeProfileRow expected = acornsRow;
    expected.fname = u"Birches"_s;
    QCOMPARE(userInfoOf(second), std::optional(expected));
    QCOMPARE(userInfoOf(first), std::optional(acornsRow));
    // The export path came over from the first store's boxes, so the export is configured for the
    // new store too.
    QVERIFY(m_context->exportConfigured());
}

void TestUserInfoDialog::browsingAStoreFillsTheBoxes()
{
    const QString first = openStore(u"first.dkt"_s, blankRow);
    QVERIFY(!first.isEmpty());
    const QString other = m_fixture->filePath(u"other.dkt"_s);
    QVERIFY(createStoreFile(other));
    {
        // The block closes this connection before the dialog opens the same file.
        Store store;
        QVERIFY(store.open(other) && writeOfficeProfileRow(store, acornsRow));
    }

    auto dialog = showDialog();
    QVERIFY(dialog);
    // The scripted file dialog hands back this path when the button below asks for a file.
    m_ui->fileAnswers << other;
    QTest::mouseClick(control<QPushButton>(dialog.get(), u"cmdData"_s), Qt::LeftButton);

    QCOMPARE(m_ui->fileFilters, QStringList{u"Quillmere|*.dkt;*.mdb|"_s});
    // An existing, valid store is taken without a question, and its profile replaces the blank one
    // in the boxes.
    QVERIFY(m_ui->messages.isEmpty());
    QCOMPARE(box(dialog.get(), u"txtdatabase"_s), other);
    QCOMPARE(box(dialog.get(), u"txtname"_s), *acornsRow.fname);
    QCOMPARE(box(dialog.get(), u"Txtphone"_s), *acornsRow.fphone);
    QCOMPARE(box(dialog.get(), u"txtEZCare"_s), *acornsRow.fpath);
    QCOMPARE(box(dialog.get(), u"txtIdent"_s), *acornsRow.identifier);
    QCOMPARE(QApplication::focusWidget(), dialog->findChild<QWidget*>(u"txtdatabase"_s));
    // The open store is not touched before OK.
    QCOMPARE(m_context->store().path(), first);
    QCOMPARE(readOfficeProfileRow(m_context->store()).valueOr(std::nullopt),
             std::optional(blankRow));
}

void TestUserInfoDialog::unreadableProfileIsTold()
{
    // A store whose profile table has lost its columns: the store is accepted, its profile
    // cannot be read, and the boxes keep what they held.
    const QString path = m_fixture->filePath(u"odd.dkt"_s);
    QVERIFY(createStoreFile(path));
    {
        Store store;
        QVERIFY(store.open(path));
        // The table is replaced by one of the same name without the profile columns. The file
        // still passes as a store, and it is the reading of the profile that fails.
        QVERIFY(store.exec(u"DROP TABLE \"Userinfo\""_s));
        QVERIFY(store.exec(u"CREATE TABLE \"Userinfo\" (Other TEXT)"_s));
    }
    auto dialog = showDialog();
    QVERIFY(dialog);
    // A marker that shows whether a failed read clears or overwrites the boxes.
    control<QLineEdit>(dialog.get(), u"txtname"_s)->setText(u"Typed"_s);
    typePathAndLeave(dialog.get(), path);

    QCOMPARE(m_ui->messages.size(), 1);
    const QString told = m_ui->messages.first().text;
    const QString heading =
        u"The office profile of the database '%1' could not be read.\n"_s.arg(path);
    // The message must go on after the heading with a reason, hence the check that it is longer
    // than the heading alone.
    QVERIFY2(told.startsWith(heading) && told.size() > heading.size(), qPrintable(told));
    QCOMPARE(m_ui->messages.first().icon, MessageIcon::Exclamation);
    QCOMPARE(box(dialog.get(), u"txtname"_s), u"Typed"_s);
    // The path stays accepted in spite of the unreadable profile.
    QCOMPARE(box(dialog.get(), u"txtdatabase"_s), path);
}

void TestUserInfoDialog::browsingRetriesAfterARefusal()
{
    const QString first = openStore(u"first.dkt"_s, acornsRow);
    QVERIFY(!first.isEmpty());
    const QString text = m_fixture->filePath(u"notes.dkt"_s);
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a store");
    // Closed now so that the text is written out before the dialog examines the file.
    file.close();
    const QString declined = m_fixture->filePath(u"declined.dkt"_s);
    const QString created = m_fixture->filePath(u"created.dkt"_s);

    auto dialog = showDialog();
    QVERIFY(dialog);
    // The browse repeats until a path is accepted, so files and answers pair up in order:
    // notes.dkt is no store and its message is acknowledged, declined.dkt is missing and refused
    // with No, created.dkt is missing and made with Yes.
    m_ui->fileAnswers << text << declined << created;
    m_ui->messageAnswers << MessageResult::Ok << MessageResult::No << MessageResult::Yes;
    QTest::mouseClick(control<QPushButton>(dialog.get(), u"cmdData"_s), Qt::LeftButton);

    QCOMPARE(askedTexts(), (QStringList{invalidStore, createQuestion, createQuestion}));
    // Three browses from a single click, one for each file offered.
    QCOMPARE(m_ui->fileFilters.size(), 3);
    QVERIFY(!QFileInfo::exists(declined));
    QVERIFY(isValidStore(created));
    QCOMPARE(box(dialog.get(), u"txtdatabase"_s), created);
    // The new store has no profile: the boxes keep theirs.
    QCOMPARE(box(dialog.get(), u"txtname"_s), *acornsRow.fname);

    // Cancelling the browse leaves the path as it was.
    QTest::mouseClick(control<QPushButton>(dialog.get(), u"cmdData"_s), Qt::LeftButton);
    // The queue of files is empty by now, which the scripted services treat as Cancel and count in
    // `unanswered`.
    QCOMPARE(box(dialog.get(), u"txtdatabase"_s), created);
    QCOMPARE(m_ui->unanswered, 1);
}

void TestUserInfoDialog::browsingShowsWhyAStoreCannotBeCreated()
{
    // The folder "nowhere" does not exist, so creating the file fails even after the user agrees
    // to it.
    const QString nowhere = m_fixture->filePath(u"nowhere/new.dkt"_s);
    auto dialog = showDialog();
    QVERIFY(dialog);
    m_ui->fileAnswers << nowhere;
    m_ui->messageAnswers << MessageResult::Yes;
    QTest::mouseClick(control<QPushButton>(dialog.get(), u"cmdData"_s), Qt::LeftButton);

    // First the question, then the failure. askedTexts() drops what follows the blank line in
    // each.
    QCOMPARE(askedTexts(), (QStringList{createQuestion, u"Invalid Path"_s}));
    // The question names the file it would create.
    QVERIFY(m_ui->messages.at(0).text.endsWith(u"\n\n"_s + QDir::toNativeSeparators(nowhere)));
    const ScriptedUiServices::Message& failure = m_ui->messages.at(1);
    QCOMPARE(failure.title, applicationTitle);
    QCOMPARE(failure.buttons, MessageButtons::Ok);
    QCOMPARE(failure.icon, MessageIcon::None);
    // The browse is offered again; cancelling it leaves the path box as it was.
    QCOMPARE(m_ui->fileFilters.size(), 2);
    QCOMPARE(box(dialog.get(), u"txtdatabase"_s), QString());
    QVERIFY(!QFileInfo::exists(nowhere));
}

void TestUserInfoDialog::browsedNewNameGetsTheStoreExtension()
{
    auto dialog = showDialog();
    QVERIFY(dialog);
    // The name has no extension and no such file exists, so it is treated as a new store and gets
    // .dkt before the question is asked.
    m_ui->fileAnswers << m_fixture->filePath(u"Our office"_s);
    m_ui->messageAnswers << MessageResult::Yes;
    QTest::mouseClick(control<QPushButton>(dialog.get(), u"cmdData"_s), Qt::LeftButton);

    const QString created = m_fixture->filePath(u"Our office.dkt"_s);
    // value(0) gives an empty message if none was shown, so the check fails cleanly instead of
    // reading past the end of the list. The question must name the file with its extension, as
    // that is the one to be created.
    QVERIFY(m_ui->messages.value(0).text.endsWith(QDir::toNativeSeparators(created)));
    QVERIFY(isValidStore(created));
    // No file may be left under the bare name.
    QVERIFY(!QFileInfo::exists(m_fixture->filePath(u"Our office"_s)));
    QCOMPARE(box(dialog.get(), u"txtdatabase"_s), created);
}

void TestUserInfoDialog::opensWideEnoughForTheWholePath()
{
    // A store deep in folders with long names, as on an office's shared drive.
    const QString folder = u"Office documents/Contracts 2027"_s;
    // mkpath() makes both folder levels; the store file cannot be created in a folder that does
    // not exist.
    QVERIFY(QDir(m_fixture->folder()).mkpath(folder));
    const QString path = openStore(folder + u"/Little Acorns.dkt"_s, acornsRow);
    QVERIFY(!path.isEmpty());

    auto dialog = showDialog();
    QVERIFY(dialog);
    auto* database = control<QLineEdit>(dialog.get(), u"txtdatabase"_s);
    QCOMPARE(database->text(), path);
    // The whole path shows, unless the dialog has grown as wide as it may (nine tenths of the
    // screen) for a path longer still, as in a deep temporary folder.
    const int needed = database->fontMetrics().horizontalAdvance(path);
    // Multiplies before dividing, because 9 / 10 in whole numbers is 0. A screen 800 pixels wide
    // gives 720, and the check below allows one pixel for rounding.
    const int widest = dialog->screen()->availableGeometry().width() * 9 / 10;
    QVERIFY2(database->width() > needed || dialog->width() >= widest - 1,
             qPrintable(u"%1 px for %2 px in a dialog %3 px wide"_s.arg(database->width())
                            .arg(needed)
                            .arg(dialog->width())));
}

void TestUserInfoDialog::exportBrowse()
{
    auto dialog = showDialog();
    QVERIFY(dialog);
    auto* exportBox = control<QLineEdit>(dialog.get(), u"txtEZCare"_s);
    auto* browse = control<QPushButton>(dialog.get(), u"cmdEZ"_s);

    m_ui->fileAnswers << u"/srv/kids.mrg"_s;
    QTest::mouseClick(browse, Qt::LeftButton);
    QCOMPARE(m_ui->fileFilters,
             QStringList{u"Export File|*.mrg|Text File|*.txt|Comma-separated values|*.csv|All "
                         "Files|*|"_s});
    // The export file is not opened or checked when it is chosen: this path is taken although the
    // test creates no such file.
    QCOMPARE(exportBox->text(), u"/srv/kids.mrg"_s);
    QCOMPARE(QApplication::focusWidget(), exportBox);

    // A path the store could not keep whole is refused, not cut short.
    const QString tooLong = u"/srv/"_s + QString(100, u'k') + u".mrg"_s;
    m_ui->fileAnswers << tooLong;
    QTest::mouseClick(browse, Qt::LeftButton);
    QCOMPARE(m_ui->messages.size(), 1);
    QVERIFY(m_ui->messages.first().text.contains(tooLong));
    // The refusal leaves the earlier choice in place.
    QCOMPARE(exportBox->text(), u"/srv/kids.mrg"_s);

    // Cancel empties the box.
    QTest::mouseClick(browse, Qt::LeftButton);
    // Here Cancel clears the box, unlike the browse for a store, where it leaves the path as it
    // was. It gives the user a way to remove the export file.
    QCOMPARE(exportBox->text(), QString());
}

void TestUserInfoDialog::helpText()
{
    UserInfoDialog dialog(*m_context);
    // click() works on a dialog that is not shown, so no window is needed here.
    control<QPushButton>(&dialog, u"Command1"_s)->click();
    QCOMPARE(m_ui->messages.size(), 1);
    const ScriptedUiServices::Message& help = m_ui->messages.first();
    // Compared character by character: the space before the line break and the indents of the
    // numbered lines are part of the text.
    QCOMPARE(help.text,
             u"Enter any text that you wish.  To insert the data from a field of the export file, "
             "type the following: \n     1. <<F \n     2. the number of the field you want to "
             "insert\n     3. >>\nFor example, to insert the sixth field in the file, type "
             "'<<F6>>'"_s);
    QCOMPARE(help.title, u"Help"_s);
    QCOMPARE(help.buttons, MessageButtons::Ok);
    QCOMPARE(help.icon, MessageIcon::None);
}

void TestUserInfoDialog::okRefusesAMissingOrInvalidPath()
{
    auto dialog = showDialog();
    QVERIFY(dialog);
    auto* ok = control<QPushButton>(dialog.get(), u"cmdOk"_s);
    // click() does not move the focus, unlike a mouse press. The checks here are therefore made by
    // OK itself and not by leaving the path box.
    ok->click();
    QCOMPARE(askedTexts(), QStringList{u"You must specify a database!"_s});
    QCOMPARE(m_ui->messages.first().icon, MessageIcon::Exclamation);
    QCOMPARE(m_ui->messages.first().title, u"DKT"_s);
    QCOMPARE(QApplication::focusWidget(), dialog->findChild<QWidget*>(u"txtdatabase"_s));

    // A path typed and not yet checked is checked as leaving the box does: a missing file is
    // offered for creation, and No keeps the dialog on the box.
    m_ui->messages.clear();
    const QString none = m_fixture->filePath(u"none.dkt"_s);
    // setText() moves no focus, so the path stays unchecked until OK is pressed.
    control<QLineEdit>(dialog.get(), u"txtdatabase"_s)->setText(none);
    ok->click();
    QCOMPARE(askedTexts(), QStringList{createQuestion});
    QVERIFY(dialog->isVisible());
    QCOMPARE(QApplication::focusWidget(), dialog->findChild<QWidget*>(u"txtdatabase"_s));
    QVERIFY(!QFileInfo::exists(none));

    // A store accepted into the box that is no longer one when OK is pressed.
    const QString gone = m_fixture->filePath(u"gone.dkt"_s);
    QVERIFY(createStoreFile(gone));
    // The store exists at this point, so leaving the box accepts it without a message.
    typePathAndLeave(dialog.get(), gone);
    QCOMPARE(box(dialog.get(), u"txtdatabase"_s), gone);
    // The file disappears after its path was accepted. OK must look at the file again and not rely
    // on the earlier check.
    QVERIFY(QFile::remove(gone));
    m_ui->messages.clear();
    ok->click();
    // A different text from the one shown on leaving the box, where a missing file leads to the
    // offer to create it.
    QCOMPARE(askedTexts(), QStringList{u"The database returned was not valid"_s});
    QCOMPARE(m_ui->messages.first().icon, MessageIcon::None);
    // After a blank line, why it is not valid.
    QVERIFY2(!m_ui->messages.first().text.section(u"\n\n"_s, 1).isEmpty(),
             qPrintable(m_ui->messages.first().text));
    QVERIFY(dialog->isVisible());
    // None of the three refused presses has saved a path.
    QCOMPARE(readSetting(configSection, dataPathValue), QString());
}

void TestUserInfoDialog::okWritesTheProfile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("exportPath");
    QTest::addColumn<OfficeProfileRow>("expected");

    // Empty boxes are stored as single spaces and the empty export path as null, which is exactly
    // blankRow.
    QTest::newRow("empty boxes") << QString() << QString() << blankRow;
    QTest::newRow("export file") << u"Acorns"_s << u"/srv/kids.mrg"_s
                                 << OfficeProfileRow{u"Acorns"_s,        u" "_s, u" "_s, u" "_s,
                                                     u"/srv/kids.mrg"_s, u" "_s};
}

void TestUserInfoDialog::okWritesTheProfile()
{
    QFETCH(QString, name);
    QFETCH(QString, exportPath);
    QFETCH(OfficeProfileRow, expected);

    // Starts from a profile with all fields filled, so a box that is cleared but not saved would
    // leave its old value in the row.
    const QString path = openStore(u"office.dkt"_s, acornsRow);
    QVERIFY(!path.isEmpty());
    QVERIFY(m_context->exportConfigured());

    auto dialog = showDialog();
    QVERIFY(dialog);
    for (const QString& boxName : {u"txtadd1"_s, u"txtadd2"_s, u"Txtphone"_s, u"txtIdent"_s})
        control<QLineEdit>(dialog.get(), boxName)->clear();
    control<QLineEdit>(dialog.get(), u"txtname"_s)->setText(name);
    control<QLineEdit>(dialog.get(), u"txtEZCare"_s)->setText(exportPath);
    control<QPushButton>(dialog.get(), u"cmdOk"_s)->click();

    QVERIFY(m_ui->messages.isEmpty());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // Read once through the context's own store and once more below through a separate connection,
    // to show that the row has really reached the file.
    QCOMPARE(readOfficeProfileRow(m_context->store()).valueOr(std::nullopt),
             std::optional(expected));
    // The context must follow the new profile at once: the export was configured before OK, and an
    // empty export path has to turn it off.
    QCOMPARE(m_context->exportConfigured(), !exportPath.isEmpty());
    QCOMPARE(userInfoOf(path), std::optional(expected));
}

void TestUserInfoDialog::okPointsOutAnUnreadableExportFile()
{
    const QString path = openStore(u"office.dkt"_s, blankRow);
    QVERIFY(!path.isEmpty());
    // Opening a folder for reading as a file fails, so this is a path that exists and still cannot
    // be used.
    const QString folder = m_fixture->folder(); // exists, but cannot be read as a file

    auto dialog = showDialog();
    QVERIFY(dialog);
    control<QLineEdit>(dialog.get(), u"txtEZCare"_s)->setText(folder);
    control<QPushButton>(dialog.get(), u"cmdOk"_s)->click();

    // The message is a warning and does not stop the save: the dialog is accepted and the path is
    // stored as typed.
    QCOMPARE(m_ui->messages.size(), 1);
    QVERIFY(m_ui->messages.first().text.startsWith(
        u"The export file '%1' cannot be read"_s.arg(folder)));
    QCOMPARE(m_ui->messages.first().icon, MessageIcon::Exclamation);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // Two fallbacks in a row: valueOr() covers a read that failed, value_or() a row that is
    // missing. Either way an empty profile is compared, which does not match the folder.
    QCOMPARE(readOfficeProfileRow(m_context->store())
                 .valueOr(std::nullopt)
                 .value_or(OfficeProfileRow())
                 .fpath,
             NullableText(folder));
    // Configured means that a path is set, not that the file can be read.
    QVERIFY(m_context->exportConfigured());
}

void TestUserInfoDialog::okReportsAnUnwritableSetting()
{
    const QString path = openStore(u"office.dkt"_s, acornsRow);
    QVERIFY(!path.isEmpty());
    const QString other = m_fixture->filePath(u"other.dkt"_s);
    QVERIFY(createStoreFile(other));

    auto dialog = showDialog();
    QVERIFY(dialog);
    // Set without a focus change, so the new path is first checked when OK is pressed.
    control<QLineEdit>(dialog.get(), u"txtdatabase"_s)->setText(other);
    control<QLineEdit>(dialog.get(), u"txtname"_s)->setText(u"Birches"_s);

    // The settings folder becomes a plain file: nothing can be written below it.
    const QString blocked = m_fixture->filePath(u"blocked"_s);
    QFile blocker(blocked);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Both formats are redirected, so the setting is blocked whichever one is in use. setPath()
    // affects only QSettings objects made after it, and so takes effect for the ones that OK
    // creates.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocked);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, blocked);
    control<QPushButton>(dialog.get(), u"cmdOk"_s)->click();
    // Restored before the checks, because readSetting() below has to find the real settings again.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_fixture->settingsFolder());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_fixture->settingsFolder());

    QCOMPARE(m_ui->messages.size(), 1);
    QVERIFY(m_ui->messages.first().text.startsWith(u"The database path could not be saved"_s));
    QVERIFY(dialog->isVisible());
    // When the path cannot be saved, nothing else may change: the setting, the open store and the
    // profiles of both files must be as they were before OK.
    QCOMPARE(readSetting(configSection, dataPathValue), path);
    QCOMPARE(m_context->store().path(), path);
    QCOMPARE(userInfoOf(path), std::optional(acornsRow));
    // The other store was made without a profile and must still have none.
    QCOMPARE(userInfoOf(other), std::nullopt);
}

void TestUserInfoDialog::okOnAStoreThatRefusesTheProfile()
{
    const QString path = openStore(u"office.dkt"_s, acornsRow);
    QVERIFY(!path.isEmpty());
    // The three tables are there, so the file counts as a store, but its profile cannot be
    // written.
    const QString broken = m_fixture->filePath(u"broken.dkt"_s);
    {
        // Creates an empty file, which is opened as a store below to receive its tables.
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    {
        Store store;
        QVERIFY(store.open(broken));
        // Each table has the right name and a single column x. That satisfies the check for a
        // store but leaves no place for the profile.
        for (const QString& table : {u"Userinfo"_s, u"Contracts"_s, u"ContractDetail"_s})
            QVERIFY(store.exec(u"CREATE TABLE %1 (x)"_s.arg(table)));
    }
    QVERIFY(isValidStore(broken));
    int nested = 0;
    // Replaces the context's own way of asking for a store with a counter. If the failed save made
    // the context ask for another store, a second dialog would open on top of this one.
    m_context->setUserInfoDialog([&nested](AppContext&) { ++nested; });

    auto dialog = showDialog();
    QVERIFY(dialog);
    control<QLineEdit>(dialog.get(), u"txtdatabase"_s)->setText(broken);
    control<QPushButton>(dialog.get(), u"cmdOk"_s)->click();

    // Its profile could not be read when the path was applied, and it cannot be written: each is
    // a message, and the same dialog stays open on the path box; no second dialog.
    QCOMPARE(nested, 0);
    QCOMPARE(m_ui->messages.size(), 2);
    QVERIFY2(m_ui->messages.first().text.startsWith(
                 u"The office profile of the database '%1' could not be read."_s.arg(broken)),
             qPrintable(m_ui->messages.first().text));
    QVERIFY2(m_ui->messages.last().text.startsWith(
                 u"The office profile could not be saved in the database '%1'"_s.arg(broken)),
             qPrintable(m_ui->messages.last().text));
    // The reason names the first column that the table lacks.
    QVERIFY(m_ui->messages.last().text.contains(u"FName"_s));
    QVERIFY(dialog->isVisible());
    QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(dialog.get(), u"txtdatabase"_s));
    // After the failed save the context still has the first store open, the setting still points
    // to it, and its profile is unchanged.
    QCOMPARE(m_context->store().path(), path);
    QCOMPARE(readSetting(configSection, dataPathValue), path);
    QCOMPARE(userInfoOf(path), std::optional(acornsRow));

    // Another store chosen in the same dialog then takes the boxes as they are.
    control<QLineEdit>(dialog.get(), u"txtdatabase"_s)->setText(path);
    control<QPushButton>(dialog.get(), u"cmdOk"_s)->click();
    // The dialog has recovered from the failure and can be confirmed with the earlier store.
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(m_context->store().path(), path);
    // userInfoOf() gives nullopt for a profile it cannot read, so this shows that the broken store
    // still has no readable one.
    QCOMPARE(userInfoOf(broken), std::nullopt);
}

void TestUserInfoDialog::okOnAProfileChangedAtAnotherWorkstation_data()
{
    QTest::addColumn<bool>("reload");

    QTest::newRow("keep editing") << false;
    QTest::newRow("reload") << true;
}

void TestUserInfoDialog::okOnAProfileChangedAtAnotherWorkstation()
{
    QFETCH(bool, reload);

    const QString path = openStore(u"office.dkt"_s, acornsRow);
    QVERIFY(!path.isEmpty());
    // The dialog loads the profile now. What it has loaded is the state that OK later compares
    // with the file.
    auto dialog = showDialog();
    QVERIFY(dialog);
    control<QLineEdit>(dialog.get(), u"txtname"_s)->setText(u"Acorns Nursery"_s);

    // Meanwhile another workstation saves the profile.
    const OfficeProfileRow theirs{u"Oak Tree Nursery"_s, u"9 Birch Way"_s, u" "_s,
                                  u"555 0199"_s,         std::nullopt,     u"<<F1>>"_s};
    {
        Store other;
        QVERIFY(other.open(path));
        // Written through a second connection, behind the back of the open dialog, as another
        // program would do it.
        QVERIFY(writeOfficeProfileRow(other, theirs));
    }
    // The answer is a position in the buttons offered: 0 is Keep Editing, 1 is Reload.
    m_ui->choiceAnswers.enqueue(reload ? 1 : 0);
    control<QPushButton>(dialog.get(), u"cmdOk"_s)->click();

    // Told and asked; nothing written, and the dialog stays open.
    QCOMPARE(m_ui->choicesOffered, (QList<QStringList>{{u"Keep Editing"_s, u"Reload"_s}}));
    // The choice box is recorded as a message as well, which gives access to its title and text.
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages.constFirst().title, u"Changed at Another Workstation"_s);
    QVERIFY2(m_ui->messages.constFirst().text.startsWith(
                 u"The office profile was changed at another workstation since you opened it, "
                 "so your changes were not saved."_s),
             qPrintable(m_ui->messages.constFirst().text));
    QCOMPARE(userInfoOf(path), std::optional(theirs));
    QVERIFY(dialog->isVisible());
    QCOMPARE(readSetting(configSection, dataPathValue), path);

    // Keep Editing leaves the typed name and the address loaded at first. Reload replaces both
    // with the other workstation's values, and the typed name is lost.
    QCOMPARE(box(dialog.get(), u"txtname"_s), reload ? u"Oak Tree Nursery"_s : u"Acorns Nursery"_s);
    QCOMPARE(box(dialog.get(), u"txtadd1"_s), reload ? u"9 Birch Way"_s : u"1 Oak Lane"_s);
    if (!reload)
        return;
    // From the reloaded profile, OK saves.
    control<QLineEdit>(dialog.get(), u"txtname"_s)->setText(u"Oak Tree Day Care"_s);
    control<QPushButton>(dialog.get(), u"cmdOk"_s)->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // After the reload their row is what the dialog compares with, so this OK finds no conflict.
    // The result is their profile with just the name changed.
    OfficeProfileRow saved = theirs;
    saved.fname = u"Oak Tree Day Care"_s;
    QCOMPARE(userInfoOf(path), std::optional(saved));
}

void TestUserInfoDialog::returnInThePathBoxShowsTheOtherProfileFirst()
{
    const QString path = openStore(u"office.dkt"_s, acornsRow);
    QVERIFY(!path.isEmpty());
    const QString other = m_fixture->filePath(u"birches.dkt"_s);
    // A profile of its own in the other store: writing the boxes of the first store over it would
    // destroy it, which is what this test guards against.
    const OfficeProfileRow birchesRow{u"Birches Nursery"_s, u"2 Elm Road"_s, u"Ashby"_s,
                                      u"555 0200"_s,        std::nullopt,    u"<<F1>>"_s};
    QVERIFY(createStoreFile(other));
    {
        Store store;
        QVERIFY(store.open(other));
        QVERIFY(writeOfficeProfileRow(store, birchesRow));
    }

    auto dialog = showDialog();
    QVERIFY(dialog);
    auto* pathBox = control<QLineEdit>(dialog.get(), u"txtdatabase"_s);
    pathBox->setFocus(Qt::MouseFocusReason);
    pathBox->clear();
    QTest::keyClicks(pathBox, other);
    // Return presses OK while the focus is still in the path box, so the path has not been checked
    // and its profile has not been loaded yet.
    QTest::keyClick(pathBox, Qt::Key_Return);

    // Return pressed OK, which loaded the other store's profile instead of writing this one's
    // over it; the user sees it before anything is saved.
    QVERIFY(dialog->isVisible());
    // The boxes now show the other store's profile, and this first Return has saved nothing: the
    // setting and the open store are still the first ones.
    QCOMPARE(box(dialog.get(), u"txtname"_s), u"Birches Nursery"_s);
    QCOMPARE(box(dialog.get(), u"txtIdent"_s), u"<<F1>>"_s);
    QCOMPARE(userInfoOf(other), std::optional(birchesRow));
    QCOMPARE(readSetting(configSection, dataPathValue), path);
    QCOMPARE(m_context->store().path(), path);

    // A second Return saves what the boxes show.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // The boxes were not edited in between, so saving writes the same values back. The first
    // store's profile has not been touched either.
    QCOMPARE(userInfoOf(other), std::optional(birchesRow));
    QCOMPARE(userInfoOf(path), std::optional(acornsRow));
    // Only now do the setting and the open store move to the other file.
    QCOMPARE(readSetting(configSection, dataPathValue), other);
    QCOMPARE(m_context->store().path(), other);
    QVERIFY(m_ui->messages.isEmpty());
}

void TestUserInfoDialog::storeForThisRunKeepsTheSetting()
{
    const QString saved = openStore(u"office.dkt"_s, acornsRow);
    QVERIFY(!saved.isEmpty());
    {
        auto dialog = showDialog();
        QVERIFY(dialog);
        // In an ordinary run, where the store comes from the setting, the dialog has no such label
        // at all.
        QCOMPARE(dialog->findChild<QLabel*>(u"lblRunStore"_s), nullptr);
    }

    const QString once = m_fixture->filePath(u"demo.dkt"_s);
    QVERIFY(createStoreFile(once));
    // Names a store that takes precedence over the saved setting. openDataStore() then opens it in
    // place of the first one.
    m_context->useStoreForThisRun(once);
    QVERIFY(m_context->openDataStore());

    auto dialog = showDialog();
    QVERIFY(dialog);
    auto* note = dialog->findChild<QLabel*>(u"lblRunStore"_s);
    QVERIFY(note);
    // The note tells the user that the store shown applies to this run alone.
    QVERIFY(note->isVisible());
    QVERIFY(note->text().contains(u"chosen for it alone"_s));
    control<QLineEdit>(dialog.get(), u"txtname"_s)->setText(u"Demo Centre"_s);
    control<QPushButton>(dialog.get(), u"cmdOk"_s)->click();

    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // The profile goes to the store of this run. value_or() supplies an empty row if none was
    // written, so the comparison fails instead of reading a missing value.
    QCOMPARE(userInfoOf(once).value_or(OfficeProfileRow()).fname, NullableText(u"Demo Centre"_s));
    QCOMPARE(m_context->store().path(), once);
    // OK normally saves the path shown. Here it must not, or a store opened once would replace the
    // user's usual one.
    QCOMPARE(readSetting(configSection, dataPathValue), saved);
    QCOMPARE(userInfoOf(saved), std::optional(acornsRow));
}

void TestUserInfoDialog::okOnAStoreInUse()
{
    const QString path = openStore(u"office.dkt"_s, acornsRow);
    QVERIFY(!path.isEmpty());
    const QString other = m_fixture->filePath(u"other.dkt"_s);
    QVERIFY(createStoreFile(other));

    auto dialog = showDialog();
    QVERIFY(dialog);
    control<QLineEdit>(dialog.get(), u"txtdatabase"_s)->setText(other);
    // A short wait for locks, so the attempt on the locked store gives up quickly instead of
    // holding up the test. The function is static and affects later stores too, so the longer wait
    // is set again right after the click.
    Store::setBusyWait(50);
    Store holder;
    QVERIFY(holder.open(other));
    // A second connection takes the file for itself. It stays locked for the rest of the test,
    // since `holder` lives until the function ends.
    QVERIFY(holder.exec(u"BEGIN EXCLUSIVE"_s));
    // Declines the offer to try again. While the lock is held, a new attempt could not succeed.
    m_ui->messageAnswers << MessageResult::No;
    control<QPushButton>(dialog.get(), u"cmdOk"_s)->click();
    Store::setBusyWait(5000);

    // Named as in use, with the offer to try again, and not as an invalid database.
    QCOMPARE(m_ui->messages.size(), 1);
    QVERIFY2(
        m_ui->messages.first().text.contains(u"'%1' is in use by another program"_s.arg(other)),
        qPrintable(m_ui->messages.first().text));
    QCOMPARE(m_ui->messages.first().buttons, MessageButtons::YesNo);
    // A store in use is no reason to give up the dialog or the current store: both stay open, and
    // the setting is unchanged.
    QVERIFY(dialog->isVisible());
    QCOMPARE(m_context->store().path(), path);
    QCOMPARE(readSetting(configSection, dataPathValue), path);
}

void TestUserInfoDialog::cancelWritesNothing()
{
    const QString path = openStore(u"office.dkt"_s, acornsRow);
    QVERIFY(!path.isEmpty());
    const QString created = m_fixture->filePath(u"created.dkt"_s);

    auto dialog = showDialog();
    QVERIFY(dialog);
    m_ui->fileAnswers << created;
    m_ui->messageAnswers << MessageResult::Yes;
    // Creates the new store at once, before OK or Cancel is pressed.
    control<QPushButton>(dialog.get(), u"cmdData"_s)->click();
    control<QLineEdit>(dialog.get(), u"txtname"_s)->setText(u"Birches"_s);
    control<QLineEdit>(dialog.get(), u"txtEZCare"_s)->clear();
    control<QPushButton>(dialog.get(), u"cmdCancel"_s)->click();

    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    // The file made during the browse stays on disk after Cancel, but no profile has been written
    // to it.
    QVERIFY(isValidStore(created));
    QCOMPARE(userInfoOf(created), std::nullopt);
    QCOMPARE(readSetting(configSection, dataPathValue), path);
    QCOMPARE(m_context->store().path(), path);
    QCOMPARE(userInfoOf(path), std::optional(acornsRow));
    // The export box was cleared in the dialog alone, so the context still goes by the saved
    // profile.
    QVERIFY(m_context->exportConfigured());
}

void TestUserInfoDialog::startupCancelEndsTheProgram()
{
    int shown = 0;
    // The context calls this when it has no usable store. Here the saved path is empty from the
    // start, so openDataStore() first shows the "not set" message and then asks through this
    // function.
    m_context->setUserInfoDialog([&shown](AppContext& context) {
        // Queued before showModal(), which blocks until the dialog closes. The timer fires inside
        // the dialog's own event loop and presses Cancel there.
        QTimer::singleShot(0, qApp, [&shown] {
            QWidget* modal = nullptr;
            QTRY_VERIFY((modal = QApplication::activeModalWidget()) != nullptr);
            QCOMPARE(modal->objectName(), u"userinfo"_s);
            ++shown;
            modal->findChild<QPushButton*>(u"cmdCancel"_s)->click();
        });
        QCOMPARE(UserInfoDialog::showModal(context), int(QDialog::Rejected));
    });

    // Returns false, since the user has chosen no store; the caller can then end the program.
    QVERIFY(!m_context->openDataStore());
    // Cancel is final: the dialog is not offered a second time.
    QCOMPARE(shown, 1);
    QCOMPARE(askedTexts(), QStringList{notSet});
    QVERIFY(!m_context->store().isOpen());
    QCOMPARE(readSetting(configSection, dataPathValue), QString());
}

void TestUserInfoDialog::startupWithANewStoreFinishes()
{
    const QString path = m_fixture->filePath(u"office.dkt"_s);
    // Start-up as the program runs it: the main window exists, not yet shown, and owns the dialog.
    MainWindow mainWindow(*m_context);
    // Moves the window towards a corner, so that a dialog centred over it can be told from one
    // centred on the screen.
    mainWindow.move(40, 30);
    // The program's route: the window supplies the function and passes itself as the dialog's
    // parent, where the test above registered one with the context directly.
    mainWindow.setUserInfoDialog([&] {
        QTimer::singleShot(0, qApp, [&] {
            QWidget* modal = nullptr;
            QTRY_VERIFY((modal = QApplication::activeModalWidget()) != nullptr);
            QCOMPARE(modal->parentWidget(), &mainWindow);
            // Centred over its owner, not over the screen, give or take the frame.
            QVERIFY((modal->frameGeometry().center() - mainWindow.frameGeometry().center())
                        .manhattanLength() <= 8);
            // Both answers are queued before the browse button is pressed, because that click runs
            // the file choice and the question to their end before it returns.
            m_ui->fileAnswers << path;
            m_ui->messageAnswers << MessageResult::Yes;
            modal->findChild<QPushButton*>(u"cmdData"_s)->click();
            modal->findChild<QLineEdit*>(u"txtname"_s)->setText(u"Acorns"_s);
            // Comes last: by now the store exists, its path is in the box and the name is filled
            // in, so OK can close the dialog.
            modal->findChild<QPushButton*>(u"cmdOk"_s)->click();
        });
        QCOMPARE(UserInfoDialog::showModal(*m_context, &mainWindow), int(QDialog::Accepted));
    });

    // Opens the store without showing the window, so the program can settle on a store before
    // anything else appears.
    QVERIFY(mainWindow.openStartUpStore());
    QVERIFY(!mainWindow.isVisible());
    // Two messages in the whole start-up: the notice that no path is set, and the question whether
    // to create the file.
    QCOMPARE(askedTexts(), (QStringList{notSet, createQuestion}));
    QCOMPARE(readSetting(configSection, dataPathValue), path);
    QCOMPARE(m_context->dataPath(), path);
    QVERIFY(m_context->store().isOpen());
    QCOMPARE(m_context->store().path(), path);
    // Only the name was filled in. The other text boxes are saved as single spaces and the empty
    // export path as null, so no export is configured.
    QCOMPARE(
        readOfficeProfileRow(m_context->store()).valueOr(std::nullopt),
        std::optional(OfficeProfileRow{u"Acorns"_s, u" "_s, u" "_s, u" "_s, std::nullopt, u" "_s}));
    QVERIFY(!m_context->exportConfigured());
}

QTEST_MAIN(TestUserInfoDialog)
#include "tst_userinfodialog.moc"
