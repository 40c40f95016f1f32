#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class AppContext;
class QComboBox;
class QPushButton;

// The dialog that removes a contract type (delContract) together with its saved contracts, after a
// question.
class DeleteContractTypeDialog : public QDialog {
    Q_OBJECT

public:
    // A dialog that offers `types`, the store's contract types in the store's order, the first
    // chosen.
    DeleteContractTypeDialog(AppContext& context, const QStringList& types,
                             QWidget* parent = nullptr);

    // Lists the store's contract types first: when there is none, or the list cannot be read,
    // says so and shows no dialog. Otherwise shows the dialog modally, centred on `parent`.
    // Returns the name of the contract type it removed, or nullopt when nothing was removed.
    static std::optional<QString> showModal(AppContext& context, QWidget* parent = nullptr);

    // The contract type removed by Delete; nullopt until then.
    std::optional<QString> deletedType() const { return m_deletedType; }

private:
    void buildControls();
    // Widens the dialog until the type box shows the longest name whole.
    void fitLongestName();
    void deleteChosen();
    // Lists the store's types again, as other workstations added or deleted some; the chosen one
    // stays chosen while it is there.
    void followContractTypes();

    AppContext& m_context;
    QComboBox* m_types = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_cancel = nullptr;
    std::optional<QString> m_deletedType;
};
