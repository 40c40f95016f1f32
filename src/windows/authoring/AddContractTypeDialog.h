#pragma once

#include "common/UiServices.h"

#include <QDialog>
#include <QString>

#include <optional>

class AppContext;
class QLineEdit;
class QPushButton;

// The dialog that makes a new, empty contract type (addContract): the user types a name, which is
// trimmed, then checked with validateContractName() and created as a table with its opening row
// in one step (addContractType()). A refused name is explained and stays in the box for
// correction.
class AddContractTypeDialog : public QDialog {
    Q_OBJECT

public:
    explicit AddContractTypeDialog(AppContext& context, QWidget* parent = nullptr);
    ~AddContractTypeDialog() override;

    // Shows the dialog modally, centred on `parent`. Returns the name of the contract type it
    // made, or nullopt when the user cancelled.
    static std::optional<QString> showModal(AppContext& context, QWidget* parent = nullptr);

    // The contract type made by Create; nullopt until then.
    std::optional<QString> createdType() const { return m_createdType; }

private:
    void buildControls();
    void trimName();
    void create();
    // Tells the user why nothing was made and gives the name box the focus again.
    void refuse(const QString& message, MessageIcon icon);
    void setInputEnabled(bool enabled);

    AppContext& m_context;
    QLineEdit* m_name = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_cancel = nullptr;
    std::optional<QString> m_createdType;
};
