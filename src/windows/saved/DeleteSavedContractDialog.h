#pragma once

#include <QDialog>
#include <QStringList>

#include <optional>

class AppContext;
class QListWidget;
class QPushButton;

// Deletes saved contracts, one at a time and each after the user confirms it; a saved contract
// goes whole or not at all. The window stays open for further deletions and lists what is left.
//
// Shown modally by the main window through showModal(), centred on it. Without a saved contract
// (or when their names cannot be read) it says so and the window is not made.
class DeleteSavedContractDialog : public QDialog {
    Q_OBJECT

public:
    // The names the window lists. Without a saved contract, or when the names cannot be read,
    // tells the user why and returns nullopt.
    static std::optional<QStringList> readNames(AppContext& context);

    DeleteSavedContractDialog(AppContext& context, const QStringList& names,
                              QWidget* parent = nullptr);

    // Shows the window modally when there is anything to delete. The names of the saved contracts
    // deleted, in order; nullopt when the window could not open or nothing was deleted.
    static std::optional<QStringList> showModal(AppContext& context, QWidget* parent = nullptr);

    // The names deleted so far, in order.
    const QStringList& deletedNames() const { return m_deleted; }

private:
    void buildControls();
    void deleteChosen();

    AppContext& m_context;
    QListWidget* m_savedContractList = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QStringList m_deleted;
};
