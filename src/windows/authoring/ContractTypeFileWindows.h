#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class AppContext;
class QComboBox;

// Configuration > Export Contract Type... and Import Contract Type...: a contract type written to
// a contract-type file (.qmtype) and read from one, through the UI services' boxes and file
// dialogs. What is wrong with a file or a name is found by the logic (ContractTypeFile.h) and told
// here.

// The type box of Export Contract Type: the store's contract types in a list, the first chosen.
class ExportContractTypeDialog : public QDialog {
    Q_OBJECT

public:
    ExportContractTypeDialog(const QStringList& types, QWidget* parent = nullptr);

    // Lists the store's contract types first: when there is none, or they cannot be read, says so
    // and shows no dialog. Returns the type chosen, or nullopt on Cancel.
    static std::optional<QString> chooseType(AppContext& context, QWidget* parent = nullptr);

    QString chosenType() const;

private:
    QComboBox* m_types = nullptr;
};

// Export Contract Type...: the type box, then the save dialog proposing "<type>.qmtype"; a file
// that exists already is not replaced. Returns the path written, or nullopt when nothing was.
std::optional<QString> exportContractTypeToFile(AppContext& context, QWidget* parent = nullptr);

// Import Contract Type...: the open dialog, then the new type under the file's name; a name in use
// asks for another one. Check's findings on the new type are shown. Returns the name of the type
// made, or nullopt when nothing was imported.
std::optional<QString> importContractTypeFromFile(AppContext& context);
