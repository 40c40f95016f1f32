/*
 * Leads the user through writing a contract type to a file and through reading one back into the
 * store. Export chooses a type, then a path, then writes; each step can end the run with nullopt,
 * and a failure is told in a box first. Import reads the file once and then tries to add its
 * content under one name after another until the store takes it, an error occurs or the user gives
 * up. The reading, writing and naming rules lie in the functions called here, whose results these
 * functions turn into messages and return values.
 */
#include "authoring/ContractTypeFileWindows.h"

#include "authoring/ContractCheck.h"
#include "authoring/ContractTypeFile.h"
#include "common/AppContext.h"
#include "common/UiServices.h"
#include "store/StoreFile.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString exportTitle = u"Export Contract Type"_s;
const QString importTitle = u"Import Contract Type"_s;
// Used for both the save and the open dialog, so both offer the same kind of file.
const QString fileFilter = u"Contract Type|*.%1|"_s.arg(contractTypeFileSuffix);

// Check's findings on a type just imported, as one box: a sentence, and the findings one a line.
void showFindings(UiServices& ui, const QString& path, const ContractTypeImport& imported)
{
    // The path goes into the text with the platform's separators, so on Windows "C:/Data/a" is
    // shown as "C:\Data\a".
    const QString done = u"The contract type \"%1\" was imported from %2."_s.arg(
        imported.type, QDir::toNativeSeparators(path));
    if (imported.findings.isEmpty()) {
        ui.message(done + u"\n\nCheck finds no fault in it."_s, MessageButtons::Ok,
                   MessageIcon::None, importTitle);
        return;
    }
    QStringList lines;
    for (const ContractFinding& finding : imported.findings)
        lines << findingLine(imported.type, finding);
    // hasErrors() decides the sentence here and the icon below. One error among many warnings is
    // enough for the stronger wording and the exclamation mark.
    const QString found =
        hasErrors(imported.findings)
            ? u"Check finds errors in it, which contracts of the type would show:"_s
            : u"Check finds things in it that may not be intended:"_s;
    ui.message(done + u"\n\n"_s + found + u"\n\n"_s + lines.join(u'\n'), MessageButtons::Ok,
               hasErrors(imported.findings) ? MessageIcon::Exclamation : MessageIcon::None,
               importTitle);
}

} // namespace

// Expects at least one type, which chooseType() ensures before it builds the dialog. With an empty
// list chosenType() would be an empty string.
ExportContractTypeDialog::ExportContractTypeDialog(const QStringList& types, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"exportContract"_s);
    setWindowTitle(exportTitle);
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(u"Which contract type do you want to write to a file?"_s, this);
    layout->addWidget(prompt);
    m_types = new QComboBox(this);
    m_types->setObjectName(u"cboType"_s);
    // Adding items to an empty combo box makes the first one current, so Export works without a
    // choice being made.
    m_types->addItems(types);
    prompt->setBuddy(m_types);
    layout->addWidget(m_types);
    auto* buttons = new QDialogButtonBox(this);
    // The button has a text of its own but the accept role, so a click on it arrives through the
    // box's accepted signal.
    QPushButton* exportButton = buttons->addButton(u"Export..."_s, QDialogButtonBox::AcceptRole);
    exportButton->setObjectName(u"cmdExport"_s);
    exportButton->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName(u"cmdCancel"_s);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Reads the combo box directly, so it holds a result only while the dialog object exists;
// chooseType() calls it before its local dialog goes away.
QString ExportContractTypeDialog::chosenType() const
{
    return m_types->currentText();
}

// Both messages come before the dialog is built, so the user never sees an empty type box.
std::optional<QString> ExportContractTypeDialog::chooseType(AppContext& context, QWidget* parent)
{
    const Result<QStringList> types = listContractTypes(context.store());
    if (!types) {
        context.ui().message(u"The contract types cannot be read.\n\n"_s + types.failure().message,
                             MessageButtons::Ok, MessageIcon::Exclamation, exportTitle);
        return std::nullopt;
    }
    if (types->isEmpty()) {
        context.ui().message(u"This store has no contract type to export."_s, MessageButtons::Ok,
                             MessageIcon::None, exportTitle);
        return std::nullopt;
    }
    ExportContractTypeDialog dialog(*types, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosenType();
}

// Cancelling either dialog returns nullopt silently, while a failed write is told first.
std::optional<QString> exportContractTypeToFile(AppContext& context, QWidget* parent)
{
    const std::optional<QString> type = ExportContractTypeDialog::chooseType(context, parent);
    if (!type)
        return std::nullopt;
    // Only a proposal for the save dialog: the user's documents folder joined with a file name
    // derived from the type.
    const QString proposed =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(contractTypeFileName(*type));
    std::optional<QString> path = context.ui().saveFile(fileFilter, proposed);
    if (!path || path->isEmpty())
        return std::nullopt;
    // Adds the suffix only when the name has none. "Lease" gets it, "Lease.txt" is kept, and
    // "Lease 1.2" is kept too, because "2" counts as its suffix.
    if (QFileInfo(*path).suffix().isEmpty())
        *path += u'.' + contractTypeFileSuffix;
    const Result<QString> written = exportContractType(context.store(), *type, *path);
    if (!written) {
        context.ui().message(u"The contract type \"%1\" was not exported.\n\n%2"_s.arg(
                                 *type, written.failure().message),
                             MessageButtons::Ok, MessageIcon::Exclamation, exportTitle);
        return std::nullopt;
    }
    // The path comes from exportContractType() and not from the local variable, so the caller gets
    // what the writer reports.
    return *written;
}

// Nothing is added to the store until the file has been read, so an unreadable file ends here
// without a trace.
std::optional<QString> importContractTypeFromFile(AppContext& context)
{
    UiServices& ui = context.ui();
    const std::optional<QString> path = ui.openFile(fileFilter);
    if (!path || path->isEmpty())
        return std::nullopt;
    const Result<ContractTypeFileContent> content = readContractTypeFile(*path);
    if (!content) {
        ui.message(content.failure().message, MessageButtons::Ok, MessageIcon::Exclamation,
                   importTitle);
        return std::nullopt;
    }
    // Empty on the first pass, which means that the user has not given a name yet; later passes
    // carry the name that was typed.
    std::optional<QString> name;
    // Each pass tries the same content again with another name. The loop has three ways out: a
    // failure, a successful import, or no answer to the name prompt.
    for (;;) {
        const Result<ContractTypeImport> imported =
            importContractType(context.store(), *content, name);
        // A failure ends the import, because another name is only asked for after a refusal, which
        // arrives inside a successful result.
        if (!imported) {
            ui.message(u"The contract type of the file %1 was not imported.\n\n%2"_s.arg(
                           QDir::toNativeSeparators(*path), imported.failure().message),
                       MessageButtons::Ok, MessageIcon::Exclamation, importTitle);
            return std::nullopt;
        }
        // No refusal means that the type was made. The name returned is the one in the result,
        // which also covers the first pass, when name is empty.
        if (!imported->refusal) {
            showFindings(ui, *path, *imported);
            return imported->type;
        }
        // A name refused by a rule is told first; either way the user may give another.
        if (!imported->nameInUse)
            ui.message(*imported->refusal, MessageButtons::Ok, MessageIcon::None, importTitle);
        // A name in use is explained in the prompt itself, so its refusal is not shown in a box of
        // its own.
        const QString prompt =
            imported->nameInUse
                ? u"The store has a contract type or table named \"%1\" already. Please type "
                  "another name for the contract type of the file:"_s.arg(imported->type)
                : u"Please type another name for the contract type of the file:"_s;
        // The refused name is handed to the input box, so that the user can alter it rather than
        // type it anew.
        const std::optional<QString> other = ui.input(prompt, importTitle, imported->type);
        // Only a missing answer gives up. An empty text is tried like any other name, and
        // importContractType() decides on it.
        if (!other)
            return std::nullopt;
        name = *other;
    }
}
