#pragma once

#include "store/StoreBackup.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class AppContext;
class QPushButton;
class QTreeWidget;
class UiServices;

// Lists the backup copies of the store, newest first, each with when it was made, the office it
// holds, its size and how many contract types and saved contracts it holds, and lets the user
// choose the one to restore; Other File... chooses a copy kept elsewhere. It only chooses: the
// caller checks and restores the copy (restoreFromCopy()).
class RestoreBackupDialog : public QDialog {
    Q_OBJECT

public:
    // What a restore does with the chosen copy, as the dialog's caption says: replace the store
    // file's contents, or (a store on a server) go into an empty database the user names next.
    enum class Target { ReplaceStore, EmptyDatabase };

    RestoreBackupDialog(const QList<BackupEntry>& backups, const QString& folder, UiServices& ui,
                        QWidget* parent = nullptr, Target target = Target::ReplaceStore);

    // Shows the dialog modally; the chosen copy's path, or nullopt on Cancel.
    static std::optional<QString> choose(const QList<BackupEntry>& backups, const QString& folder,
                                         UiServices& ui, QWidget* parent = nullptr,
                                         Target target = Target::ReplaceStore);

    std::optional<QString> chosenFile() const { return m_chosenFile; }

private:
    void chooseOtherFile();

    UiServices& m_ui;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_restoreButton = nullptr;
    std::optional<QString> m_chosenFile;
};

// Restores the copy at `copy` for the store of the run, asking the user first. The copy is checked
// (planRestore(): a damaged copy or a look-alike with other columns is refused, naming the copy
// and the fault); the question shows the copy's office and date, and when the copy is another
// office's, that question says so and Cancel is its default, so the user is asked once either
// way. A store file then has its contents replaced (RunContext::restoreStore(), the store as it
// was kept as a copy). A store on a server is never emptied: the user names an empty database,
// the copy goes there (restoreIntoEmptyStore()), and the user may take it as the store from then
// on. Every outcome is told. Returns whether the store of the run was opened again or replaced,
// so that the caller reads its contract types anew.
bool restoreFromCopy(AppContext& context, const QString& copy);
