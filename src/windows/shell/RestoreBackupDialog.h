#pragma once

#include "store/StoreBackup.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class QPushButton;
class QTreeWidget;
class UiServices;

// Lists the backup copies of the store, newest first, each with when it was made, its size and
// how many contract types and saved contracts it holds, and lets the user choose the one to
// restore; Other File... chooses a copy kept elsewhere. It only chooses: the caller checks and
// restores the copy.
class RestoreBackupDialog : public QDialog {
    Q_OBJECT

public:
    RestoreBackupDialog(const QList<BackupEntry>& backups, const QString& folder, UiServices& ui,
                        QWidget* parent = nullptr);

    // Shows the dialog modally; the chosen copy's path, or nullopt on Cancel.
    static std::optional<QString> choose(const QList<BackupEntry>& backups, const QString& folder,
                                         UiServices& ui, QWidget* parent = nullptr);

    std::optional<QString> chosenFile() const { return m_chosenFile; }

private:
    void chooseOtherFile();

    UiServices& m_ui;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_restoreButton = nullptr;
    std::optional<QString> m_chosenFile;
};
