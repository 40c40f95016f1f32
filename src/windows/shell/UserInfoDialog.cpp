#include "shell/UserInfoDialog.h"

#include "common/AppContext.h"
#include "common/FailureMessage.h"
#include "common/TwipsLayout.h"
#include "common/UiServices.h"
#include "common/WindowPlacement.h"
#include "generation/Placeholders.h"
#include "office/OfficeProfile.h"
#include "office/OfficeProfileEditor.h"
#include "store/Settings.h"
#include "store/StoreFile.h"
#include "store/StoreLocation.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString storeFilter = u"Quillmere|*.dkt;*.mdb|"_s;
const QString exportFilter =
    u"Export File|*.mrg|Text File|*.txt|Comma-separated values|*.csv|All Files|*|"_s;

const QString invalidStoreText = u"Invalid Database.  Please select a valid database."_s;
const QString invalidStoreTitle = u"Invalid Database"_s;
const QString createStoreText = u"Database does not exist. Do you wish to create it?"_s;
const QString createStoreTitle = u"Create Database?"_s;

// Where New Store proposes the office's store: Office.dkt in the documents folder, or the first
// "Office 2.dkt", "Office 3.dkt", ... that does not exist yet.
QString proposedStorePath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QDir documents(folder);
    QString path = documents.filePath(u"Office.dkt"_s);
    for (int number = 2; QFileInfo::exists(path); ++number)
        path = documents.filePath(u"Office %1.dkt"_s.arg(number));
    return QDir::toNativeSeparators(path);
}

QString profileUnreadableHeading(const QString& path)
{
    return u"The office profile of the database '%1' could not be read."_s.arg(
        shownStoreLocation(path));
}

// Width of the dialog at start; its height follows from its contents.
constexpr int dialogWidthTwips = 6600;

QLineEdit* lineEdit(const QString& name, int maxLength, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

QLabel* label(const QString& name, const QString& caption, QWidget* parent)
{
    auto* text = new QLabel(caption, parent);
    text->setObjectName(name);
    return text;
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* push = new QPushButton(caption, parent);
    push->setObjectName(name);
    return push;
}

// The width a line box needs to show its whole text.
int textWidthIn(const QLineEdit& box)
{
    return box.fontMetrics().horizontalAdvance(box.text()) +
           2 * box.fontMetrics().averageCharWidth() + 8;
}

} // namespace

UserInfoDialog::UserInfoDialog(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(u"userinfo"_s);
    setWindowTitle(u"Userinfo"_s);
    buildControls();
    fillFromStore();

    // Wide enough to show the whole store path (and export path), centred over the main window
    // that owns it, also at start-up when that is not shown yet.
    const int pathWidth = qMax(textWidthIn(*m_storeBox), textWidthIn(*m_exportPath));
    openLargeEnough(*this, QSize(TwipsLayout(*this).horizontal(dialogWidthTwips), 0), *m_storeBox,
                    pathWidth);
    centreOnOwner(*this);
}

int UserInfoDialog::showModal(AppContext& context, QWidget* parent)
{
    UserInfoDialog dialog(context, parent);
    return dialog.exec();
}

void UserInfoDialog::buildControls()
{
    // Created in tab order: the focus chain follows the order of creation.
    m_name = lineEdit(u"txtname"_s, companyNameWidth, this);
    m_address1 = lineEdit(u"txtadd1"_s, addressLineWidth, this);
    m_address2 = lineEdit(u"txtadd2"_s, addressLineWidth, this);
    m_phone = lineEdit(u"Txtphone"_s, phoneWidth, this);
    m_storeBox = lineEdit(u"txtdatabase"_s, 0, this);
    m_browseStore = button(u"cmdData"_s, u"Open Store..."_s, this);
    m_newStore = button(u"cmdNewStore"_s, u"New Store..."_s, this);

    auto* frame = new QGroupBox(u"Export File from the Other Program"_s, this);
    frame->setObjectName(u"Frame1"_s);
    m_exportPath = lineEdit(u"txtEZCare"_s, exportPathWidth, frame);
    m_browseExport = button(u"cmdEZ"_s, u"..."_s, frame);
    m_identifier = lineEdit(u"txtIdent"_s, identifierWidth, frame);
    m_help = button(u"Command1"_s, u"?"_s, frame);

    m_ok = button(u"cmdOk"_s, u"OK"_s, this);
    m_cancel = button(u"cmdCancel"_s, u"Cancel"_s, this);
    m_ok->setDefault(true);
    m_browseStore->setAutoDefault(false);
    m_newStore->setAutoDefault(false);
    for (QPushButton* small : {m_browseExport, m_help}) {
        small->setAutoDefault(false);
        small->setFixedWidth(small->fontMetrics().horizontalAdvance(u"M..."_s) + 16);
    }

    auto* grid = new QGridLayout;
    grid->addWidget(label(u"Label1"_s, u"Company Name"_s, this), 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 2);
    grid->addWidget(label(u"Label2"_s, u"Address line 1"_s, this), 1, 0);
    grid->addWidget(m_address1, 1, 1, 1, 2);
    grid->addWidget(label(u"Label3"_s, u"Address line 2"_s, this), 2, 0);
    grid->addWidget(m_address2, 2, 1, 1, 2);
    grid->addWidget(label(u"P"_s, u"Phone Number"_s, this), 3, 0);
    grid->addWidget(m_phone, 3, 1, 1, 2);
    grid->addWidget(label(u"Label4"_s, u"Database path"_s, this), 4, 0);
    grid->addWidget(m_storeBox, 4, 1);
    auto* storeButtons = new QHBoxLayout;
    storeButtons->addWidget(m_newStore);
    storeButtons->addWidget(m_browseStore);
    grid->addLayout(storeButtons, 4, 2);
    if (m_context.storeIsForThisRun()) {
        // The store was given for this run (--demo, --store): say that OK does not make it the
        // store of later starts.
        m_runStoreNote = label(u"lblRunStore"_s,
                               u"This run uses a database chosen for it alone. OK saves the "
                               "profile into the database above but leaves the database that "
                               "later starts open as it is."_s,
                               this);
        m_runStoreNote->setWordWrap(true);
        grid->addWidget(m_runStoreNote, 5, 1, 1, 2);
    }
    grid->setColumnStretch(1, 1);

    auto* frameGrid = new QGridLayout(frame);
    frameGrid->addWidget(label(u"Label5"_s, u"Location"_s, frame), 0, 0);
    frameGrid->addWidget(m_exportPath, 0, 1);
    frameGrid->addWidget(m_browseExport, 0, 2);
    frameGrid->addWidget(label(u"Label6"_s, u"Identifying Field(s)"_s, frame), 1, 0);
    frameGrid->addWidget(m_identifier, 1, 1);
    frameGrid->addWidget(m_help, 1, 2);
    frameGrid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(frame);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(m_browseStore, &QPushButton::clicked, this, &UserInfoDialog::browseStore);
    connect(m_newStore, &QPushButton::clicked, this, &UserInfoDialog::makeNewStore);
    connect(m_browseExport, &QPushButton::clicked, this, &UserInfoDialog::browseExportFile);
    connect(m_help, &QPushButton::clicked, this, &UserInfoDialog::showIdentifierHelp);
    connect(m_ok, &QPushButton::clicked, this, &UserInfoDialog::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &UserInfoDialog::reject);

    // A press whose focus change made the path check show a box is not a click: the user has
    // just answered something else and presses again when still meaning it.
    for (QPushButton* push : {m_browseStore, m_newStore, m_browseExport, m_help, m_ok, m_cancel}) {
        connect(push, &QPushButton::pressed, this, [this, push] {
            if (push != m_dropPressOn)
                return;
            m_dropPressOn = nullptr;
            push->setDown(false);
        });
    }

    m_storeBox->installEventFilter(this);
}

void UserInfoDialog::fillFromStore()
{
    const QString dataPath = m_context.dataPath();
    m_storeBox->setText(dataPath);
    if (dataPath.isEmpty() || !isValidStore(dataPath))
        return;
    m_editor.acceptPath(dataPath);

    Store& store = m_context.store();
    if (store.isOpen() && store.path() == dataPath) {
        if (const Result<void> read = m_editor.readFrom(store); !read) {
            showUnreadableProfile(dataPath, read.failure());
            return;
        }
        setProfile(m_editor.profile());
    } else {
        loadDetailsFromFile(dataPath);
    }
}

void UserInfoDialog::loadDetailsFromFile(const QString& path)
{
    const Result<bool> read = m_editor.readFromFile(path);
    if (!read) {
        showUnreadableProfile(path, read.failure());
        return;
    }
    if (*read)
        setProfile(m_editor.profile());
}

void UserInfoDialog::reloadProfile(const QString& path)
{
    if (const Result<void> read = m_editor.reload(path); !read) {
        showUnreadableProfile(path, read.failure());
        return;
    }
    setProfile(m_editor.profile());
}

void UserInfoDialog::showUnreadableProfile(const QString& path, const Failure& failure)
{
    showFailure(m_context.ui(), profileUnreadableHeading(path), failure);
}

void UserInfoDialog::setProfile(const OfficeProfile& profile)
{
    m_name->setText(profile.name);
    m_address1->setText(profile.address1);
    m_address2->setText(profile.address2);
    m_phone->setText(profile.phone);
    m_exportPath->setText(profile.exportPath);
    m_identifier->setText(profile.identifier);
}

OfficeProfile UserInfoDialog::profile() const
{
    return OfficeProfile{m_name->text(),  m_address1->text(),   m_address2->text(),
                         m_phone->text(), m_exportPath->text(), m_identifier->text()};
}

bool UserInfoDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the path box means the focus moving on to another control of this dialog; Cancel
    // and the focus leaving the window (another window, a box, the dialog closing) do not count.
    if (watched == m_storeBox && event->type() == QEvent::FocusOut) {
        QWidget* next = QApplication::focusWidget();
        const bool byMouse = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
        // A press on OK is followed by its click, which applies the path box before anything
        // else: checking it here as well would ask twice and cost the click.
        const bool pressingOk = byMouse && next == m_ok;
        if (next && next != m_storeBox && next != m_cancel && !pressingOk &&
            next->window() == this)
            leaveStorePath(byMouse ? qobject_cast<QAbstractButton*>(next) : nullptr);
    }
    return QDialog::eventFilter(watched, event);
}

bool UserInfoDialog::acceptStorePath(const QString& path, bool& asked)
{
    UiServices& ui = m_context.ui();
    if (StoreLocation::isServerText(path)) {
        // A server's database is made a store with the new-store command, not from here; what
        // stands in the way (no connection, a password, not a store) is told as it is.
        const Result<void> checked = retryWhileStoreBusy(ui, [&] { return checkStore(path); });
        asked = true;
        if (!checked && !checked.failure().isStoreBusy()) {
            showFailure(ui, invalidStoreText, checked.failure(), MessageButtons::Ok,
                        MessageIcon::Exclamation, invalidStoreTitle);
        }
        return checked.ok();
    }
    if (QFileInfo::exists(path)) {
        // Each try that finds the store in use has asked whether to try again.
        const Result<void> checked = retryWhileStoreBusy(ui, [&] {
            Result<void> attempt = checkStore(path);
            asked = asked || (!attempt && attempt.failure().isStoreBusy());
            return attempt;
        });
        if (checked)
            return true;
        // A store in use has been named as such; declining to try again refuses it.
        if (!checked.failure().isStoreBusy()) {
            asked = true;
            showFailure(ui, invalidStoreText, checked.failure(), MessageButtons::Ok,
                        MessageIcon::Exclamation, invalidStoreTitle);
        }
        return false;
    }
    asked = true;
    // The question names the file it would create, extension and folder included.
    if (ui.message(createStoreText + u"\n\n"_s + QDir::toNativeSeparators(path),
                   MessageButtons::YesNo, MessageIcon::None,
                   createStoreTitle) != MessageResult::Yes)
        return false;
    if (const Result<void> created = createStoreFile(path); !created) {
        if (created.failure().kind == Failure::Kind::Other)
            ui.message(created.failure().message);
        else
            showFailure(ui, u"The database could not be created."_s, created.failure());
        return false;
    }
    return true;
}

void UserInfoDialog::makeNewStore()
{
    UiServices& ui = m_context.ui();
    const QString proposed = proposedStorePath();
    while (const std::optional<QString> chosen = ui.saveFile(storeFilter, proposed)) {
        const QString path = normalizedStorePath(*chosen);
        if (QFileInfo::exists(path)) {
            // A new store never replaces a file; an existing store is opened with Open Store.
            ui.message(u"%1 already exists. Choose another name for the new database, or open "
                       "that one with Open Store..."_s.arg(QDir::toNativeSeparators(path)),
                       MessageButtons::Ok, MessageIcon::Exclamation, createStoreTitle);
            continue;
        }
        // The documents folder proposed may not have been made yet in a new home.
        if (*chosen == proposed)
            QDir().mkpath(QFileInfo(path).absolutePath());
        if (const Result<void> created = createStoreFile(path); !created) {
            showFailure(ui, u"The database %1 could not be created."_s.arg(
                                QDir::toNativeSeparators(path)),
                        created.failure(), MessageButtons::Ok, MessageIcon::Exclamation,
                        createStoreTitle);
            continue;
        }
        // A new store holds no profile: the boxes keep what they show, which OK writes into it.
        m_storeBox->setText(path);
        m_editor.acceptPath(path);
        break;
    }
    m_storeBox->setFocus(Qt::OtherFocusReason);
}

void UserInfoDialog::browseStore()
{
    while (const std::optional<QString> chosen =
               m_context.ui().openFile(storeFilter, UiServices::FileChoice::Existing)) {
        // A new name typed without an extension gets the store's, as a typed path does.
        const QString path = QFileInfo::exists(*chosen) ? *chosen : normalizedStorePath(*chosen);
        bool asked = false;
        if (!acceptStorePath(path, asked))
            continue;
        m_storeBox->setText(path);
        m_editor.acceptPath(path);
        loadDetailsFromFile(path);
        break;
    }
    m_storeBox->setFocus(Qt::OtherFocusReason);
}

UserInfoDialog::PathOutcome UserInfoDialog::applyStorePath(bool& asked)
{
    // An empty box is accepted; a path accepted before is not checked, nor its store read, again.
    const std::optional<OfficeProfileEditor::TypedPath> typed =
        m_editor.typedPath(m_storeBox->text());
    if (!typed)
        return PathOutcome::Unchanged;
    m_storeBox->setText(typed->path);
    if (!typed->check)
        return PathOutcome::Unchanged;
    const QString path = typed->path;
    if (!acceptStorePath(path, asked)) {
        m_storeBox->setFocus(Qt::OtherFocusReason);
        return PathOutcome::Refused;
    }
    m_editor.acceptPath(path);
    loadDetailsFromFile(path);
    return PathOutcome::Accepted;
}

void UserInfoDialog::leaveStorePath(QAbstractButton* pressedButton)
{
    if (m_checkingPath)
        return;
    m_checkingPath = true;
    bool asked = false;
    applyStorePath(asked);
    if (asked && pressedButton) {
        // The press is delivered right after this returns; should it not be, forget it.
        m_dropPressOn = pressedButton;
        QTimer::singleShot(0, this, [this] { m_dropPressOn = nullptr; });
    }
    m_checkingPath = false;
}

void UserInfoDialog::browseExportFile()
{
    const std::optional<QString> chosen =
        m_context.ui().openFile(exportFilter, UiServices::FileChoice::Existing);
    if (!chosen) {
        m_exportPath->clear();
        return;
    }
    if (chosen->size() > exportPathWidth) {
        // The box and the store keep at most that many characters; a shortened path would name
        // another file.
        m_context.ui().message(
            u"The path of the export file is longer than %1 characters and cannot be saved:\n%2\n"
            "Please choose a file whose full path is shorter."_s.arg(
                QString::number(exportPathWidth), *chosen),
            MessageButtons::Ok, MessageIcon::Exclamation);
        return;
    }
    m_exportPath->setText(*chosen);
    m_exportPath->setFocus(Qt::OtherFocusReason);
}

void UserInfoDialog::showIdentifierHelp()
{
    m_context.ui().message(placeholderHelpText(), MessageButtons::Ok, MessageIcon::None,
                           placeholderHelpTitle);
}

void UserInfoDialog::confirm()
{
    if (m_checkingPath)
        return;
    UiServices& ui = m_context.ui();

    // OK (a click, or Return in any box) applies the path box first, as leaving it does. When that
    // loads another store's profile into the boxes, the user sees it before anything is written.
    const OfficeProfile shown = profile();
    bool asked = false;
    m_checkingPath = true;
    const PathOutcome applied = applyStorePath(asked);
    m_checkingPath = false;
    if (applied == PathOutcome::Refused)
        return;
    if (profile() != shown) {
        m_storeBox->setFocus(Qt::OtherFocusReason);
        return;
    }

    // The settings keep an absolute path, so the store is found whatever the current folder of
    // a later run.
    const QString path = absoluteStorePath(m_storeBox->text());
    if (path.isEmpty()) {
        ui.message(u"You must specify a database!"_s, MessageButtons::Ok, MessageIcon::Exclamation);
        m_storeBox->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (const Result<void> checked = retryWhileStoreBusy(ui, [&] { return checkStore(path); });
        !checked) {
        if (!checked.failure().isStoreBusy())
            showFailure(ui, u"The database returned was not valid"_s, checked.failure(),
                        MessageButtons::Ok, MessageIcon::None);
        m_storeBox->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (m_storeBox->text() == m_editor.acceptedPath())
        m_editor.acceptPath(path);
    m_storeBox->setText(path);

    // The boxes show the profile as it is kept.
    m_editor.setProfile(OfficeProfileEditor::keptProfile(profile()));
    setProfile(m_editor.profile());

    // Without the setting, the next start would open the old store: say so and change nothing.
    // A store chosen for this run leaves the setting alone and stays the run's store.
    const bool keepSetting = m_context.storeIsForThisRun();
    const QString savedPath = readSetting(configSection, dataPathValue);
    if (!keepSetting && !writeSetting(configSection, dataPathValue, path)) {
        ui.message(u"The database path could not be saved in the settings, so nothing has been "
                   "changed.\nPlease check that your settings can be written and try again."_s,
                   MessageButtons::Ok, MessageIcon::Exclamation);
        return;
    }

    // The profile goes into the chosen store on a connection of its own, so that a store that
    // refuses it (read-only media, a damaged table) leaves the run's store as it was.
    const QString exportPath = m_editor.profile().exportPath;
    if (const Result<void> written = retryWhileStoreBusy(
            ui, [&] { return m_editor.save(path, m_context.beforeStoreChange()); });
        !written) {
        if (!keepSetting)
            static_cast<void>(writeSetting(configSection, dataPathValue, savedPath));
        if (written.failure().isChangedElsewhere()) {
            // Saving anyway would undo the other workstation's profile. The user reloads it, or
            // keeps the boxes to copy from them; either way the dialog stays open.
            if (askAboutChangeElsewhere(ui, u"The office profile"_s) ==
                ChangedElsewhereChoice::Reload)
                reloadProfile(path);
            return;
        }
        if (!written.failure().isStoreBusy() && !plainFailureText(written.failure()).isEmpty()) {
            showFailure(ui,
                        u"The office profile could not be saved in the database '%1'."_s.arg(
                            shownStoreLocation(path)),
                        written.failure());
        } else if (!written.failure().isStoreBusy()) {
            ui.message(u"The office profile could not be saved in the database '%1'.\n%2\n"
                       "Please choose another database."_s.arg(shownStoreLocation(path),
                                                               written.failure().message),
                       MessageButtons::Ok, MessageIcon::Exclamation);
        }
        m_storeBox->setFocus(Qt::OtherFocusReason);
        return;
    }

    if (keepSetting)
        m_context.useStoreForThisRun(path);
    if (const Result<void> opened =
            retryWhileStoreBusy(ui, [&] { return m_context.openStore(path); });
        !opened) {
        showFailure(ui, u"The database '%1' could not be opened."_s.arg(shownStoreLocation(path)),
                    opened.failure());
        done(StoreUnavailable);
        return;
    }
    m_context.setExportConfigured(!exportPath.isEmpty());

    if (const Result<void> readable = checkExportFile(exportPath); !readable) {
        ui.message(u"The export file '%1' cannot be read: %2\nIts location has been saved; "
                   "contracts can be generated once the file can be read."_s.arg(
                       exportPath, readable.failure().message),
                   MessageButtons::Ok, MessageIcon::Exclamation);
    }
    accept();
}
