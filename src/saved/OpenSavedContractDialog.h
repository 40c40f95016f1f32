#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class AppContext;
class QListWidget;
class QPushButton;
struct SavedContractOpening;

// Opens a saved contract again: the user picks one saved contract and one or more records of the
// current export file, and gets a contract window with the saved contract's type and answers over
// those records, without being asked the questions.
//
// Shown modally by the main window. A window that finds while it is made that it cannot work (no
// saved contract, no export file named, an export file that cannot be read) says why and closes as
// soon as it is shown; showModal() then does not show it at all.
class OpenSavedContractDialog : public QDialog {
    Q_OBJECT

public:
    // Creates, fills (fillGenerationState) and shows the contract window for a saved contract,
    // without owner. False when the window could not be made; nothing is then shown. Without one
    // of its own the window uses openSavedContractWindow().
    using ContractOpener = std::function<bool(const SavedContractOpening&)>;

    explicit OpenSavedContractDialog(AppContext& context, QWidget* parent = nullptr,
                                     ContractOpener opener = {});

    static int showModal(AppContext& context, QWidget* parent = nullptr,
                         ContractOpener opener = {});

    // True when the window found while it was made that it cannot work; it closes when shown.
    bool closesWhenShown() const { return m_closeWhenShown; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void fillSavedContracts();
    void fillRecords();
    void listRecords(const QStringList& lines);
    void load();

    AppContext& m_context;
    ContractOpener m_opener;
    QListWidget* m_savedContractList = nullptr;
    QListWidget* m_recordList = nullptr;
    QPushButton* m_loadButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    bool m_closeWhenShown = false;
};
