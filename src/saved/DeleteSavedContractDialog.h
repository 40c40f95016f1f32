#pragma once

#include <QDialog>

class AppContext;
class QListWidget;
class QPushButton;

// Deletes saved contracts, one at a time and each after the user confirms it; a saved contract
// goes whole or not at all. The window stays open for further deletions and lists what is left.
//
// Shown modally by the main window, centred on it. With no saved contract it says so and closes as
// soon as it is shown; showModal() then does not show it at all.
class DeleteSavedContractDialog : public QDialog {
    Q_OBJECT

public:
    explicit DeleteSavedContractDialog(AppContext& context, QWidget* parent = nullptr);

    static int showModal(AppContext& context, QWidget* parent = nullptr);

    // True when the window found nothing to delete when it was made; it closes when shown.
    bool closesWhenShown() const { return m_closeWhenShown; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    bool fillSavedContracts();
    void deleteChosen();

    AppContext& m_context;
    QListWidget* m_savedContractList = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    bool m_closeWhenShown = false;
};
