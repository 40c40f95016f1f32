#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class AppContext;
class QComboBox;
class QPushButton;

// The dialog that removes a contract type (delContract) together with its saved contracts, after a
// question. When the store holds no contract type it says so and closes before it can be used;
// showModal() then does not show it at all.
class DeleteContractTypeDialog : public QDialog {
    Q_OBJECT

public:
    explicit DeleteContractTypeDialog(AppContext& context, QWidget* parent = nullptr);

    // Shows the dialog modally, centred on `parent`. Returns the name of the contract type it
    // removed, or nullopt when nothing was removed.
    static std::optional<QString> showModal(AppContext& context, QWidget* parent = nullptr);

    // True when opening found nothing to offer; the dialog closes as soon as it is shown.
    bool isUnloading() const { return m_unload; }

    // The contract type removed by Delete; nullopt until then.
    std::optional<QString> deletedType() const { return m_deletedType; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    bool fillContractTypes();
    void deleteChosen();

    AppContext& m_context;
    QComboBox* m_types = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_unload = false;
    std::optional<QString> m_deletedType;
};
