/*
 * Lets the user pick a backup copy of the store and then carries the restore through. The dialog
 * changes nothing itself: it only yields a path, taken from a row of its list or from the file
 * picker for a copy kept elsewhere. With such a path restoreFromCopy() plans the restore, asks for
 * confirmation and branches on how the store is kept. A store in a file is replaced through the
 * context; for one on a database server the copy goes into another, empty database, which the
 * program can then switch to. Failures along the way are reported here in message boxes, so the
 * caller gets only a bool.
 */
#include "shell/RestoreBackupDialog.h"

#include "common/AppContext.h"
#include "common/RestorePlan.h"
#include "common/TwipsLayout.h"
#include "common/UiServices.h"
#include "store/Settings.h"
#include "store/StoreLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The item data role, in column 0, under which a row carries the full path of its copy. The
// constructor writes it and the Restore button reads it back, so both must use the same role and
// column.
constexpr int pathRole = Qt::UserRole;

// The time comes first and the kind follows in brackets, as in "2024-05-01 09:30 (made by hand)".
// An automatic copy leaves the switch without a suffix and shows the bare time.
QString madeText(const BackupEntry& entry)
{
    const QString made = entry.made.toString(u"yyyy-MM-dd HH:mm"_s);
    switch (entry.kind) {
    case BackupKind::Manual:
        return made + u" (made by hand)"_s;
    case BackupKind::BeforeRestore:
        return made + u" (before a restore)"_s;
    case BackupKind::Automatic:
        break;
    }
    return made;
}

const QString restoreTitle = u"Restore from Backup"_s;

QString shownTime(const QDateTime& time)
{
    return time.toString(u"yyyy-MM-dd HH:mm"_s);
}

// The office a copy or a store holds, as a sentence part.
QString officeText(const QString& office)
{
    // The result is put in the middle of a sentence after words such as "It holds", so an empty
    // name needs a phrase of its own instead of a pair of empty quotes.
    return office.isEmpty() ? u"no office named"_s : u"the office \"%1\""_s.arg(office);
}

// The office a copy names, as the list shows it.
QString officeColumnText(const std::optional<QString>& office)
{
    // Two cases are kept apart: no value means that the office could not be read from the copy, an
    // empty string that it was read but holds no name.
    if (!office)
        return u"unreadable"_s;
    return office->isEmpty() ? u"(not named)"_s : *office;
}

// A count read from the copy; a copy that cannot be read says so.
QString countText(const std::optional<int>& count)
{
    // The test is for the presence of a value, not for its size: a count of 0 is shown as "0".
    return count ? QString::number(*count) : u"unreadable"_s;
}

} // namespace

// The rows appear in the order of `backups`, as nothing is sorted here. An empty list is allowed:
// the caption then points to Other File..., which works without a row.
RestoreBackupDialog::RestoreBackupDialog(const QList<BackupEntry>& backups, const QString& folder,
                                         UiServices& ui, QWidget* parent, Target target)
    : QDialog(parent), m_ui(ui)
{
    setObjectName(u"frmRestore"_s);
    setWindowTitle(u"Restore from Backup"_s);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(this);
    caption->setObjectName(u"lblBackups"_s);
    caption->setWordWrap(true);
    const QString shownFolder = QDir::toNativeSeparators(folder);
    const QString listed =
        backups.isEmpty()
            ? u"There are no backup copies in %1 yet. Other File... restores a copy kept "
              "elsewhere."_s.arg(shownFolder)
            : u"The copies in %1."_s.arg(shownFolder);
    // `target` decides nothing but this wording. Which way the restore really goes is settled in
    // restoreFromCopy() by asking the store, so the caller has to pass the target that matches it.
    const QString consequence =
        target == Target::ReplaceStore
            ? u"The store is replaced by the copy you choose; the store as it is now is kept as a "
              "copy first."_s
            : u"The store is kept on a database server, so it is left as it is: the copy you "
              "choose goes into an empty database that you name next (make one first with the "
              "server's tools, for instance createdb)."_s;
    caption->setText(listed + u' ' + consequence);
    layout->addWidget(caption);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(u"lstBackups"_s);
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels(
        {u"Made"_s, u"Office"_s, u"Size"_s, u"Contract types"_s, u"Saved contracts"_s});
    const QLocale locale;
    for (const BackupEntry& entry : backups) {
        auto* item = new QTreeWidgetItem(m_list, {madeText(entry), officeColumnText(entry.office),
                                                  locale.formattedDataSize(entry.size),
                                                  countText(entry.contractTypes),
                                                  countText(entry.savedContracts)});
        // The path is stored as it came, for use by the program; only the tooltip gets the
        // separators of the platform.
        item->setData(0, pathRole, entry.path);
        item->setToolTip(0, QDir::toNativeSeparators(entry.path));
    }
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_list, 1);

    auto* buttons = new QHBoxLayout;
    auto* other = new QPushButton(u"&Other File..."_s, this);
    other->setObjectName(u"cmdOther"_s);
    // Buttons in a dialog are auto-default unless told otherwise and take over the Enter key when
    // focused. Switching that off here and for Cancel keeps Enter with Restore.
    other->setAutoDefault(false);
    m_restoreButton = new QPushButton(u"&Restore"_s, this);
    m_restoreButton->setObjectName(u"cmdRestore"_s);
    m_restoreButton->setDefault(true);
    // Nothing is chosen yet; the button follows the current row of the list from here on.
    m_restoreButton->setEnabled(false);
    auto* cancel = new QPushButton(u"Cancel"_s, this);
    cancel->setObjectName(u"cmdCancel"_s);
    cancel->setAutoDefault(false);
    buttons->addWidget(other);
    buttons->addStretch(1);
    buttons->addWidget(m_restoreButton);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(m_list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { m_restoreButton->setEnabled(current != nullptr); });
    // Activating a row goes through the button, so both ways share one handler, and a disabled
    // button ignores the click.
    connect(m_list, &QTreeWidget::itemActivated, this, [this] { m_restoreButton->click(); });
    connect(m_restoreButton, &QPushButton::clicked, this, [this] {
        if (const QTreeWidgetItem* item = m_list->currentItem()) {
            // The path is set before accept() ends the modal loop, because choose() reads it as
            // soon as exec() returns.
            m_chosenFile = item->data(0, pathRole).toString();
            accept();
        }
    });
    connect(other, &QPushButton::clicked, this, &RestoreBackupDialog::chooseOtherFile);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(TwipsLayout(*this).size(7200, 3600));
}

std::optional<QString> RestoreBackupDialog::choose(const QList<BackupEntry>& backups,
                                                   const QString& folder, UiServices& ui,
                                                   QWidget* parent, Target target)
{
    RestoreBackupDialog dialog(backups, folder, ui, parent, target);
    // Cancel and closing the window both end as not accepted and give nullopt, so the path is read
    // only after a choice was made.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosenFile();
}

void RestoreBackupDialog::chooseOtherFile()
{
    // Cancelling the file picker leaves this dialog open with its list as it was. A picked file is
    // accepted without a look inside; planRestore() deals with an unsuitable one later.
    if (const std::optional<QString> file = m_ui.openFile(u"Store Backup|*.dkt|All Files|*|"_s)) {
        m_chosenFile = *file;
        accept();
    }
}

namespace {

// Asks whether to go on with the restore `plan`, whose consequence for the store is
// `consequence`: one question, which warns when the copy is another office's.
bool confirmRestore(UiServices& ui, const RestorePlan& plan, const QString& consequence)
{
    const QString copy = QDir::toNativeSeparators(plan.copy.path);
    const QString made = shownTime(plan.copy.made);
    if (plan.otherOffice) {
        // All values go into one arg() call, which replaces the markers in a single pass. With
        // chained calls, a "%2" inside a path or an office name would itself be taken for a
        // marker.
        const QString text =
            u"The copy %1 holds another office's store: %2, made %3. This store is of %4.\n\n%5"
            "\n\nRestore the other office's copy all the same?"_s.arg(
                copy, officeText(plan.copy.office), made, officeText(plan.storeOffice),
                consequence);
        // The answer is the index of the button: 0 is Cancel, 1 the restore. Comparing with 1
        // makes every other answer a refusal.
        return ui.choose(text, restoreTitle, {u"Cancel"_s, u"Restore Other Office's Copy"_s}) == 1;
    }
    const QString text = u"Restore the copy %1?\nIt holds %2 and was made %3.\n\n%4"_s.arg(
        copy, officeText(plan.copy.office), made, consequence);
    return ui.message(text, MessageButtons::YesNoDefaultNo, MessageIcon::Question, restoreTitle) ==
           MessageResult::Yes;
}

// Replaces the contents of the store file of the run with the copy; the store is opened again.
void replaceStoreFile(AppContext& context, const QString& copy)
{
    UiServices& ui = context.ui();
    const Result<QString> restored = context.restoreStore(copy);
    if (!restored) {
        // A failed restore can leave the context with or without an open store, so the store is
        // asked after the attempt, and the message says which of the two it is.
        const QString state = context.store().isOpen() ? u"The store is left as it was."_s
                                                       : u"The store could not be opened again."_s;
        ui.message(u"The store could not be restored from %1.\n%2\n\n%3"_s.arg(
                       QDir::toNativeSeparators(copy), restored.failure().message, state),
                   MessageButtons::Ok, MessageIcon::Exclamation, restoreTitle);
        return;
    }
    // On success the result holds the path of the copy made of the previous store, which tells the
    // user where to find the old contents.
    ui.message(u"The store has been restored from %1.\nThe store as it was is kept as %2."_s.arg(
                   QFileInfo(copy).fileName(), QDir::toNativeSeparators(*restored)),
               MessageButtons::Ok, MessageIcon::None, restoreTitle);
}

// Copies the copy into an empty database the user names, and offers to work with it from then
// on. Returns whether the store of the run was replaced by it.
bool restoreIntoDatabase(AppContext& context, const QString& copy)
{
    UiServices& ui = context.ui();
    // Copied before anything is opened, since the path of the context's store changes once
    // openStore() succeeds below. It names the old store in the messages and is the way back to
    // it.
    const QString storeLocation = context.store().path();
    std::optional<QString> target;
    // Asks until a restore succeeds or the user gives up. The first prompt is empty; after a
    // failure it offers the last address again, so that a typing mistake can be corrected.
    for (;;) {
        target = ui.input(u"The address of an empty database for the restored store, for "
                          "instance postgresql://office@server/restored. Make the database "
                          "first with the server's tools (createdb); a database that holds any "
                          "table is refused."_s,
                          restoreTitle, target ? shownStoreLocation(*target) : QString());
        // Cancel and a blank address both give up. The store of the run has not been touched by
        // then, hence false.
        if (!target || target->trimmed().isEmpty())
            return false;
        const QString location = absoluteStoreLocation(*target);
        const Result<void> restored = restoreIntoEmptyStore(copy, location);
        if (restored) {
            // Keeps the absolute form, so that opening the store and saving the setting below use
            // exactly the location that was filled.
            target = location;
            break;
        }
        if (ui.message(u"The copy %1 could not be restored into %2.\n%3\n\nThe store %4 is "
                       "left as it is. Name another database?"_s.arg(
                           QDir::toNativeSeparators(copy), shownStoreLocation(location),
                           restored.failure().message, shownStoreLocation(storeLocation)),
                       MessageButtons::YesNo, MessageIcon::Exclamation,
                       restoreTitle) != MessageResult::Yes)
            return false;
    }

    const QString shownTarget = shownStoreLocation(*target);
    // Declining still leaves the restored database in place; only the switch to it is skipped, and
    // the program keeps its present store.
    if (ui.message(u"The copy %1 has been restored into %2.\n\nWork with the restored store from "
                   "now on? Otherwise the program goes on with %3, and the restored store can be "
                   "chosen later in the user information."_s.arg(
                       QFileInfo(copy).fileName(), shownTarget, shownStoreLocation(storeLocation)),
                   MessageButtons::YesNo, MessageIcon::Question,
                   restoreTitle) != MessageResult::Yes)
        return false;
    if (Result<void> opened = context.openStore(*target); !opened) {
        static_cast<void>(context.openStore(storeLocation));
        ui.message(
            u"The restored store %1 could not be opened:\n%2\n\nThe program goes on with "
            "%3."_s.arg(shownTarget, opened.failure().message, shownStoreLocation(storeLocation)),
            MessageButtons::Ok, MessageIcon::Exclamation, restoreTitle);
        return true;
    }
    // A store chosen for this run only stays so; otherwise the next start opens it too.
    if (!context.storeIsForThisRun()) {
        // Written only after the new store has opened, so a location that fails to open is never
        // kept for the next start. If saving fails, the user is told, but the result stays true
        // because the program already works with the new store.
        if (Result<void> saved = writeSetting(configSection, dataPathValue, *target); !saved)
            ui.message(u"The program works with %1 now, but could not keep it for its next "
                       "start:\n%2"_s.arg(shownTarget, saved.failure().message),
                       MessageButtons::Ok, MessageIcon::Exclamation, restoreTitle);
    }
    return true;
}

} // namespace

// False means that the run goes on with the store it had, untouched. True is no promise of
// success: it tells the caller that the store may have been replaced or opened anew, so that
// anything read from it earlier may be out of date.
bool restoreFromCopy(AppContext& context, const QString& copy)
{
    UiServices& ui = context.ui();
    Store& store = context.store();
    // Planning comes before any question, so a copy that cannot be restored is turned down without
    // asking the user to confirm it.
    const Result<RestorePlan> plan = planRestore(store, copy);
    if (!plan) {
        ui.message(u"The copy %1 cannot be restored.\n%2\n\nThe store is left as it is."_s.arg(
                       QDir::toNativeSeparators(copy), plan.failure().message),
                   MessageButtons::Ok, MessageIcon::Exclamation, restoreTitle);
        return false;
    }
    const QString storeLocation = shownStoreLocation(store.path());
    // Uses the same isFile() test as the branch below; the two must stay in step, or the user
    // would agree to something other than what is done.
    const QString consequence =
        store.isFile()
            ? u"Everything changed in the store %1 since that copy was made is replaced; the store "
              "as it is now is kept as a copy in %2."_s.arg(
                  storeLocation, QDir::toNativeSeparators(backupsFolder(store.path())))
            : u"The store %1 is kept on a database server and stays as it is: the copy goes into "
              "an empty database that you name next."_s.arg(storeLocation);
    if (!confirmRestore(ui, *plan, consequence))
        return false;
    if (!store.isFile())
        return restoreIntoDatabase(context, copy);
    // The outcome is reported inside the call, and true is returned after a failure too, since the
    // context may have closed or opened the store again by then.
    replaceStoreFile(context, copy);
    return true;
}
