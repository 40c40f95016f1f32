#pragma once

#include "store/Result.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

class AppContext;
class QListWidget;
class QPushButton;
struct SavedContractOpening;

// Opens a saved contract again: the user picks one saved contract and one or more records of the
// current export file, and gets a contract window with the saved contract's type and answers over
// those records, without being asked the questions.
//
// Shown modally by the main window through showModal(), which first reads what the window lists
// (readLists()) and does not make the window when it cannot work: no saved contract, no export
// file named, an export file that cannot be read.
class OpenSavedContractDialog : public QDialog {
    Q_OBJECT

public:
    // Creates, fills (fillGenerationState) and shows the contract window for a saved contract,
    // without owner. Fails when the window could not be made; nothing is then shown. Without one
    // of its own the window uses openSavedContractWindow().
    using ContractOpener = std::function<Result<void>(const SavedContractOpening&)>;

    // What the window lists: the names of the saved contracts and the lines of the export file.
    struct Lists {
        QStringList savedContracts;
        QStringList recordLines;
    };

    // Reads what the window lists. Without a saved contract, or when the names or the export file
    // cannot be read, tells the user why and returns nullopt.
    static std::optional<Lists> readLists(AppContext& context);

    OpenSavedContractDialog(AppContext& context, const Lists& lists, QWidget* parent = nullptr,
                            ContractOpener opener = {});

    // Shows the window modally when it can work. The name of the saved contract that was opened;
    // nullopt when the window could not open, was cancelled, or opened nothing.
    static std::optional<QString> showModal(AppContext& context, QWidget* parent = nullptr,
                                            ContractOpener opener = {});

private:
    void buildControls();
    void listRecords(const QStringList& lines);
    void load();

    AppContext& m_context;
    ContractOpener m_opener;
    QListWidget* m_savedContractList = nullptr;
    QListWidget* m_recordList = nullptr;
    QPushButton* m_loadButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QString m_openedName;
};
