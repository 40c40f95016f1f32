/*
 * Pairs one saved contract with chosen lines of the export file and hands both to an opener that
 * makes the contract window. The constructor builds the controls and fills the two lists; when
 * that fails it sets a flag, which showModal() and showEvent() read to close the dialog. load()
 * then checks the selections, reads the export file afresh, loads the contract, compares it with
 * its contract type and calls the opener. List entry i stands for line i of the export file, and
 * load() relies on this to turn selected entries back into lines.
 */
#include "saved/OpenSavedContractDialog.h"

#include "generation/ExportFile.h"
#include "generation/RecordLoop.h"
#include "saved/SavedContractWindow.h"
#include "saved/SavedContracts.h"
#include "saved/SavedWindowParts.h"
#include "shell/AppContext.h"
#include "shell/TwipsLayout.h"
#include "shell/UiServices.h"
#include "store/UserInfo.h"

#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace savedwindows;

namespace {

const QString noSavedContractsText = u"There are no saved Contracts to open."_s;
const QString noRecordText = u"At least one record must be selected"_s;
const QString loadErrorText =
    u"There was an error loading the contract.  Please try again later."_s;
const QString noContractText = u"Select a contract to open."_s;
const QString exportFileChangedText =
    u"The export file has changed since its records were listed.  Please choose the records "
    "again."_s;

constexpr TwipsRect headingRect{120, 120, 2355, 315};
constexpr TwipsRect savedContractListRect{120, 480, 2895, 1425};
constexpr TwipsRect recordsHeadingRect{120, 2040, 2355, 315};
constexpr TwipsRect recordListRect{120, 2400, 2895, 1425};
constexpr TwipsRect loadButtonRect{3480, 600, 855, 435};
constexpr TwipsRect cancelButtonRect{3480, 1200, 855, 435};
constexpr int clientWidth = 4560;

} // namespace

OpenSavedContractDialog::OpenSavedContractDialog(AppContext& context, QWidget* parent,
                                                 ContractOpener opener)
    : QDialog(parent), m_context(context), m_opener(std::move(opener))
{
    // An empty std::function tests false, so a caller that passes no opener gets the standard one.
    // The lambda holds the context by reference, as m_context does, so the context must outlive
    // the dialog.
    if (!m_opener) {
        m_opener = [&context](const SavedContractOpening& opening) {
            return openSavedContractWindow(context, opening);
        };
    }
    setObjectName(u"Contractload"_s);
    setWindowTitle(u"Contract Load"_s);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    buildControls();

    // Needs the lists made by buildControls(). When it sets the flag, the export file is not
    // opened at all, as the dialog is about to close.
    fillSavedContracts();
    if (!m_closeWhenShown)
        fillRecords();
}

int OpenSavedContractDialog::showModal(AppContext& context, QWidget* parent, ContractOpener opener)
{
    OpenSavedContractDialog dialog(context, parent, std::move(opener));
    // The caller gets the same result as for a cancelled dialog; the reason was already shown
    // during construction.
    if (dialog.closesWhenShown())
        return QDialog::Rejected;
    return dialog.exec();
}

void OpenSavedContractDialog::buildControls()
{
    // Created in tab order.
    const TwipsLayout twips(*this);
    heading(twips, u"Label1"_s, u"Saved Contract Name:"_s, headingRect);
    m_savedContractList =
        list(twips, u"lstsave"_s, savedContractListRect, QAbstractItemView::SingleSelection);
    heading(twips, u"Label2"_s, u"Records:"_s, recordsHeadingRect);
    // A click selects or deselects one record and leaves the others as they are.
    m_recordList = list(twips, u"lstRecords"_s, recordListRect, QAbstractItemView::MultiSelection);
    m_loadButton = twips.add<QPushButton>(u"cmdload"_s, loadButtonRect, u"Load"_s);
    m_cancelButton = twips.add<QPushButton>(u"CmdCancel"_s, cancelButtonRect, u"Cancel"_s);
    m_loadButton->setDefault(true);
    fitClientArea(twips, clientWidth, recordListRect.bottom());

    connect(m_loadButton, &QPushButton::clicked, this, &OpenSavedContractDialog::load);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void OpenSavedContractDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The queued call runs once control is back in the event loop. A direct reject() would hide
    // the dialog while it is still being shown.
    if (m_closeWhenShown)
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void OpenSavedContractDialog::fillSavedContracts()
{
    UiServices& ui = m_context.ui();
    const Result<QStringList> names = savedContractNames(m_context.storeDb());
    // A failed read and an empty list both end here; whether `names` holds a value decides which
    // message is shown.
    if (!names || names->isEmpty()) {
        ui.message(names ? noSavedContractsText : loadErrorText);
        m_closeWhenShown = true;
        return;
    }
    m_savedContractList->clear();
    m_savedContractList->addItems(*names);
    // In single-selection mode this also selects the row, so load() finds a contract chosen from
    // the start.
    m_savedContractList->setCurrentRow(0);
}

void OpenSavedContractDialog::fillRecords()
{
    m_recordList->clear();
    const std::optional<QStringList> lines = openExportFile(m_context.storeDb(), m_context.ui());
    if (!lines) {
        m_closeWhenShown = true;
        return;
    }
    listRecords(*lines);
}

void OpenSavedContractDialog::listRecords(const QStringList& lines)
{
    // Without a template the listing goes on with an empty one, so there is still one entry for
    // each line.
    const QString identifier = recordIdentifierTemplate(m_context.storeDb()).value_or(QString());

    // Entry i stands for line i of the file; every line is listed, empty ones too.
    m_recordList->clear();
    for (const QString& line : lines)
        m_recordList->addItem(identifyRecord(line, identifier));
    // Leaves just the first record selected, so Load can be used at once. A file without lines
    // gives an empty list, and load() then stops at its no-record message.
    if (m_recordList->count() > 0)
        m_recordList->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
}

void OpenSavedContractDialog::load()
{
    UiServices& ui = m_context.ui();
    Store& store = m_context.storeDb();

    // Both selections are checked before the file or the store is read, and the dialog stays open
    // so the user can choose and try again.
    if (m_recordList->selectedItems().isEmpty()) {
        ui.message(noRecordText, MessageButtons::Ok, MessageIcon::Exclamation);
        return;
    }
    const QList<QListWidgetItem*> chosenContract = m_savedContractList->selectedItems();
    if (chosenContract.isEmpty()) {
        ui.message(noContractText, MessageButtons::Ok, MessageIcon::Exclamation);
        return;
    }

    // The file is read again: the records go to the contract window as they stand now.
    const std::optional<QStringList> lines = openExportFile(store, ui);
    if (!lines)
        return;
    // With 5 entries listed and 3 lines left, entry 4 would index past the end of the file. A file
    // that has grown passes, because each entry still has a line at its index.
    if (lines->size() < m_recordList->count()) {
        // Lines have gone since the list was filled, so the entries no longer name the lines
        // they stood for.
        ui.message(exportFileChangedText, MessageButtons::Ok, MessageIcon::Exclamation);
        // Refilling drops the user's selection and selects the first record, so load() returns
        // here rather than open records the user did not choose.
        listRecords(*lines);
        return;
    }
    QStringList chosenLines;
    for (int i = 0; i < m_recordList->count(); ++i) {
        if (m_recordList->item(i)->isSelected())
            chosenLines << lines->at(i);
    }

    const QString name = chosenContract.first()->text();
    const Result<std::optional<SavedContract>> loaded = loadSavedContract(store, name);
    if (!loaded) {
        // Answers that cannot be read: say which contract is damaged rather than guess them.
        ui.message(loaded.failure().message, MessageButtons::Ok, MessageIcon::Exclamation);
        reject();
        return;
    }
    const std::optional<SavedContract>& contract = *loaded;
    // The read worked but the name is no longer stored, for instance because the contract was
    // deleted after the list was filled.
    if (!contract) {
        ui.message(loadErrorText);
        reject();
        return;
    }

    // A missing or damaged type stops the opening but leaves the dialog open, so another contract
    // can be picked. A changed number of questions only warns, and the opening goes on.
    const ContractTypeFit fit = checkContractTypeFit(store, *contract);
    if (fit.kind == ContractTypeFit::Kind::TypeMissing) {
        ui.message(contractTypeMissingMessage(contract->type), MessageButtons::Ok,
                   MessageIcon::Exclamation);
        return;
    }
    if (fit.kind == ContractTypeFit::Kind::Damaged) {
        ui.message(contractTypeDamagedMessage(contract->type, fit.problem), MessageButtons::Ok,
                   MessageIcon::Exclamation);
        return;
    }
    if (fit.kind == ContractTypeFit::Kind::QuestionsChanged) {
        ui.message(contractTypeChangedMessage(contract->type, fit.questions, fit.answers),
                   MessageButtons::Ok, MessageIcon::Exclamation);
    }

    // Hidden first, so that the contract window comes up above the main window; this window
    // closes either way.
    hide();
    // hide() sets no dialog result, so accept() or reject() must still follow to give exec() its
    // return value.
    if (m_opener({contract->type, contract->responses, chosenLines})) {
        accept();
        return;
    }
    ui.message(loadErrorText);
    reject();
}
