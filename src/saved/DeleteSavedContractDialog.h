#pragma once

#include <QDialog>

class AppContext;
class QListWidget;
class QPushButton;

// The window that deletes saved contracts (Contractdel), one at a time: the chosen name's
// Contracts row and all its ContractDetail rows go together, after a question. The window stays
// open for further deletions; its list is filled again after each one.
//
// Shown modally by the main window, centred on it. With no saved contract it says so and closes as
// soon as it is shown; showModal() then does not show it at all.
class DeleteSavedContractDialog : public QDialog {
    Q_OBJECT

public:
    explicit DeleteSavedContractDialog(AppContext& context, QWidget* parent = nullptr);

    static int showModal(AppContext& context, QWidget* parent = nullptr);

    // True when loading found nothing to delete; the window closes when shown.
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
