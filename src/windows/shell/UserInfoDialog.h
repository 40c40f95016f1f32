#pragma once

#include "office/OfficeProfileEditor.h"

#include <QDialog>
#include <QString>

class AppContext;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
struct Failure;

// Edits the office profile that heads every contract, the path of the store and where the export
// file is and how its records are named to the user. A view over an OfficeProfileEditor, which
// keeps what was read and the rules of what is kept.
//
// Shown modally with the main window as owner, from its menu and during start-up. Accepting first
// applies the path box as leaving it does, so the profile written is always one the user has seen
// in the boxes for that store. It then writes the profile into the chosen store, saves the path in
// the settings (unless the run's store was chosen for this run only) and makes the store the run's
// through AppContext::openStore(). A store that refuses the profile is a message, and the dialog
// stays open on the path box. A profile saved at another workstation since the dialog read it is
// not overwritten: the user is told, and reloads it or keeps editing. Cancelling saves nothing.
// exec() returns Accepted, Rejected, or StoreUnavailable when the store took the profile but could
// then not be opened: then no store is open and the program cannot go on, which the caller decides
// (AppContext::store().isOpen() tells the same).
class UserInfoDialog : public QDialog {
    Q_OBJECT

public:
    enum Outcome { StoreUnavailable = 2 };

    explicit UserInfoDialog(AppContext& context, QWidget* parent = nullptr);

    // Shows a new dialog modally, owned by `parent` (the main window, also during start-up), and
    // returns what exec() returned.
    static int showModal(AppContext& context, QWidget* parent = nullptr);

    // Fills the profile and export boxes from the Userinfo row of the store file at `path`, which
    // is read apart from the open store. A file without a row leaves the boxes as they are; one
    // whose profile cannot be read is a message with the engine's text.
    void loadDetailsFromFile(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void fillFromStore();
    void showUnreadableProfile(const QString& path, const Failure& failure);
    // Fills the boxes with the profile of the store at `path` as it holds it now.
    void reloadProfile(const QString& path);
    void setProfile(const OfficeProfile& profile);
    OfficeProfile profile() const;

    // Checks a store path the user gave: an existing file must be a store, a missing one is
    // offered for creation. True when the path is accepted; `asked` tells whether any box was
    // shown on the way.
    bool acceptStorePath(const QString& path, bool& asked);

    // What applying the text of the path box did.
    enum class PathOutcome { Unchanged, Accepted, Refused };
    // Applies the path box: an empty box or the path accepted last is left as it is; any other
    // text becomes the normalised store path, which is checked and whose profile is loaded into
    // the boxes, or refused with the focus kept in the box.
    PathOutcome applyStorePath(bool& asked);

    // Open Store...: an existing store file.
    void browseStore();
    // New Store...: a new store file, under a name the user gives in a save dialog.
    void makeNewStore();
    // `pressedButton`: the button whose mouse press moved the focus out of the box, if any.
    void leaveStorePath(QAbstractButton* pressedButton);
    void browseExportFile();
    void showIdentifierHelp();
    void confirm();

    AppContext& m_context;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_address1 = nullptr;
    QLineEdit* m_address2 = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_storeBox = nullptr;
    QLineEdit* m_exportPath = nullptr;
    QLineEdit* m_identifier = nullptr;
    QPushButton* m_browseStore = nullptr;
    QPushButton* m_newStore = nullptr;
    QPushButton* m_browseExport = nullptr;
    QPushButton* m_help = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_runStoreNote = nullptr;

    // The profile read and the store path last accepted into the box (leaving the box with that
    // text checks nothing again, so boxes edited since are not refilled).
    OfficeProfileEditor m_editor;
    // Set while a check of the path box runs, so the boxes it shows do not start another one.
    bool m_checkingPath = false;
    // The button whose press started a check of the path box that showed a box: that press no
    // longer counts as a click.
    QAbstractButton* m_dropPressOn = nullptr;
};
