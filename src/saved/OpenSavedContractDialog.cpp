#include "saved/OpenSavedContractDialog.h"

#include "generation/ExportFile.h"
#include "saved/SavedContractWindow.h"
#include "saved/SavedContracts.h"
#include "saved/SavedWindowParts.h"
#include "shell/AppContext.h"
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

constexpr TwipsRect label1Rect{120, 120, 2355, 315};
constexpr TwipsRect lstsaveRect{120, 480, 2895, 1425};
constexpr TwipsRect label2Rect{120, 2040, 2355, 315};
constexpr TwipsRect lstRecordsRect{120, 2400, 2895, 1425};
constexpr TwipsRect cmdloadRect{3480, 600, 855, 435};
constexpr TwipsRect cmdCancelRect{3480, 1200, 855, 435};
constexpr int clientWidth = 4560;

} // namespace

OpenSavedContractDialog::OpenSavedContractDialog(AppContext& context, QWidget* parent,
                                                 ContractOpener opener)
    : QDialog(parent), m_context(context), m_opener(std::move(opener))
{
    if (!m_opener) {
        m_opener = [&context](const SavedContractOpening& opening) {
            return openSavedContractWindow(context, opening);
        };
    }
    setObjectName(u"Contractload"_s);
    setWindowTitle(u"Contract Load"_s);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    buildControls();

    fillSavedContracts();
    if (!m_unload)
        fillRecords();
}

int OpenSavedContractDialog::showModal(AppContext& context, QWidget* parent, ContractOpener opener)
{
    OpenSavedContractDialog dialog(context, parent, std::move(opener));
    if (dialog.isUnloading())
        return QDialog::Rejected;
    return dialog.exec();
}

void OpenSavedContractDialog::buildControls()
{
    // Created in tab order.
    heading(*this, u"Label1"_s, u"Saved Contract Name:"_s, label1Rect);
    m_lstsave = list(*this, u"lstsave"_s, lstsaveRect, QAbstractItemView::SingleSelection);
    heading(*this, u"Label2"_s, u"Records:"_s, label2Rect);
    // A click selects or deselects one record and leaves the others as they are.
    m_lstRecords = list(*this, u"lstRecords"_s, lstRecordsRect, QAbstractItemView::MultiSelection);
    m_cmdload = button(*this, u"cmdload"_s, u"Load"_s, cmdloadRect);
    m_cmdCancel = button(*this, u"CmdCancel"_s, u"Cancel"_s, cmdCancelRect);
    m_cmdload->setDefault(true);
    fitClientArea(*this, clientWidth, lstRecordsRect.bottom());

    connect(m_cmdload, &QPushButton::clicked, this, &OpenSavedContractDialog::load);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void OpenSavedContractDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_unload)
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void OpenSavedContractDialog::fillSavedContracts()
{
    UiServices& ui = m_context.ui();
    const Result<QStringList> names = savedContractNames(m_context.storeDb());
    if (!names || names->isEmpty()) {
        ui.message(names ? noSavedContractsText : loadErrorText);
        m_unload = true;
        return;
    }
    m_lstsave->clear();
    m_lstsave->addItems(*names);
    m_lstsave->setCurrentRow(0);
}

void OpenSavedContractDialog::fillRecords()
{
    m_lstRecords->clear();
    const std::optional<QStringList> lines = openExportFile(m_context.storeDb(), m_context.ui());
    if (!lines) {
        m_unload = true;
        return;
    }
    listRecords(*lines);
}

void OpenSavedContractDialog::listRecords(const QStringList& lines)
{
    const QString identifier = recordIdentifierTemplate(m_context.storeDb()).value_or(QString());

    // Entry i stands for line i of the file; every line is listed, empty ones too.
    m_lstRecords->clear();
    for (const QString& line : lines)
        m_lstRecords->addItem(identifyRecord(line, identifier));
    if (m_lstRecords->count() > 0)
        m_lstRecords->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
}

void OpenSavedContractDialog::load()
{
    UiServices& ui = m_context.ui();
    Store& store = m_context.storeDb();

    if (m_lstRecords->selectedItems().isEmpty()) {
        ui.message(noRecordText, MessageButtons::Ok, MessageIcon::Exclamation);
        return;
    }
    const QList<QListWidgetItem*> chosenContract = m_lstsave->selectedItems();
    if (chosenContract.isEmpty()) {
        ui.message(noContractText, MessageButtons::Ok, MessageIcon::Exclamation);
        return;
    }

    // The file is read again: the records go to the contract window as they stand now.
    const std::optional<QStringList> lines = openExportFile(store, ui);
    if (!lines)
        return;
    if (lines->size() < m_lstRecords->count()) {
        // Lines have gone since the list was filled, so the entries no longer name the lines
        // they stood for.
        ui.message(exportFileChangedText, MessageButtons::Ok, MessageIcon::Exclamation);
        listRecords(*lines);
        return;
    }
    QStringList chosenLines;
    for (int i = 0; i < m_lstRecords->count(); ++i) {
        if (m_lstRecords->item(i)->isSelected())
            chosenLines << lines->at(i);
    }

    const QString name = chosenContract.first()->text();
    const std::optional<SavedContract> contract =
        loadSavedContract(store, name).valueOr(std::nullopt);
    if (!contract) {
        ui.message(loadErrorText);
        reject();
        return;
    }

    const ContractTypeFit fit = checkContractTypeFit(store, *contract);
    if (fit.kind == ContractTypeFit::Kind::TypeMissing) {
        ui.message(contractTypeMissingMessage(contract->type), MessageButtons::Ok,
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
    if (m_opener({contract->type, contract->responses, chosenLines})) {
        accept();
        return;
    }
    ui.message(loadErrorText);
    reject();
}
