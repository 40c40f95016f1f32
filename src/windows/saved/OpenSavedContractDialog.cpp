/*
 * Lets the user pair one saved contract with some records of the export file and hands both to an
 * opener that makes the contract window. showModal() reads both lists before constructing the
 * dialog, so it appears only when that reading worked. Load then reads the export file and the
 * chosen contract afresh, relying on entry i of the record list standing for line i of the file.
 * Choices the user can correct leave the dialog open, while an unreadable contract or a failed
 * opener closes it as rejected.
 */
#include "saved/OpenSavedContractDialog.h"

#include "common/AppContext.h"
#include "common/FailureMessage.h"
#include "common/TwipsLayout.h"
#include "common/UiServices.h"
#include "generation/ExportFile.h"
#include "generation/GenerationMessages.h"
#include "generation/RecordLoop.h"
#include "saved/SavedContractWindow.h"
#include "saved/SavedContracts.h"
#include "saved/SavedWindowParts.h"
#include "store/UserInfo.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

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

// The designed window: its smallest size; it opens larger when its entries need it.
constexpr int clientWidth = 4560;
constexpr int clientHeight = 3945;
// These lengths are in twips, 1440 to the inch, and go through TwipsLayout before they reach a
// widget or layout.
constexpr int buttonWidth = 855;
constexpr int buttonHeight = 435;
constexpr int margin = 120;

} // namespace

// Checks the saved names before touching the export file, so a user with nothing saved gets that
// one message and no complaint about the file. openExportFile() is given the UI services to report
// its own failures, which is why a nullopt from it passes on without a message here.
std::optional<OpenSavedContractDialog::Lists>
OpenSavedContractDialog::readLists(AppContext& context)
{
    UiServices& ui = context.ui();
    const Result<QStringList> names = savedContractNames(context.store());
    if (!names) {
        showFailure(ui, loadErrorText, names.failure(), MessageButtons::Ok, MessageIcon::None);
        return std::nullopt;
    }
    if (names->isEmpty()) {
        ui.message(noSavedContractsText);
        return std::nullopt;
    }
    const std::optional<QStringList> lines = openExportFile(context.store(), ui);
    if (!lines)
        return std::nullopt;
    return Lists{*names, *lines};
}

OpenSavedContractDialog::OpenSavedContractDialog(AppContext& context, const Lists& lists,
                                                 QWidget* parent, ContractOpener opener)
    : QDialog(parent), m_context(context), m_opener(std::move(opener))
{
    // An empty std::function tests as false. The default has to be in place before Load can be
    // clicked, because load() calls m_opener without testing it. The lambda holds the context by
    // reference, so the context must outlive the dialog.
    if (!m_opener) {
        m_opener = [&context](const SavedContractOpening& opening) {
            return openSavedContractWindow(context, opening);
        };
    }
    setObjectName(u"Contractload"_s);
    setWindowTitle(u"Contract Load"_s);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The list pointers are null until this call, so it must come before the filling below.
    buildControls();

    m_savedContractList->addItems(lists.savedContracts);
    // In single selection, making a row current selects it too, so Load works on the first
    // contract unless the user picks another.
    m_savedContractList->setCurrentRow(0);
    listRecords(lists.recordLines);

    // Wide enough for a whole record line (or contract name), the buttons beside the lists.
    const TwipsLayout twips(*this);
    // Comes after the filling because the widths are measured from the entries. Both lists share
    // one grid column, so the wider need decides: 300 for the records and 420 for the names asks
    // for 420.
    openLargeEnough(*this, twips.size(clientWidth, clientHeight), *m_recordList,
                    qMax(widthForEntries(*m_recordList), widthForEntries(*m_savedContractList)));
}

std::optional<QString> OpenSavedContractDialog::showModal(AppContext& context, QWidget* parent,
                                                          ContractOpener opener)
{
    const std::optional<Lists> lists = readLists(context);
    if (!lists)
        return std::nullopt;
    OpenSavedContractDialog dialog(context, *lists, parent, std::move(opener));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // load() sets m_openedName before it calls accept(), so an accepted dialog has its name filled
    // in.
    return dialog.m_openedName;
}

void OpenSavedContractDialog::buildControls()
{
    // Created in tab order. The lists share the height and take the width; the buttons stay at
    // the top right.
    const TwipsLayout twips(*this);
    QLabel* contractsHeading = heading(*this, u"Label1"_s, u"Saved Contract Name:"_s);
    m_savedContractList = list(*this, u"lstsave"_s, QAbstractItemView::SingleSelection);
    QLabel* recordsHeading = heading(*this, u"Label2"_s, u"Records:"_s);
    // A click selects or deselects one record and leaves the others as they are.
    m_recordList = list(*this, u"lstRecords"_s, QAbstractItemView::MultiSelection);
    m_loadButton = new QPushButton(u"Load"_s, this);
    m_loadButton->setObjectName(u"cmdload"_s);
    m_cancelButton = new QPushButton(u"Cancel"_s, this);
    m_cancelButton->setObjectName(u"CmdCancel"_s);
    m_loadButton->setDefault(true);
    for (QPushButton* button : {m_loadButton, m_cancelButton})
        button->setMinimumSize(twips.size(buttonWidth, buttonHeight));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(twips.margins(margin));
    grid->setHorizontalSpacing(twips.horizontal(3 * margin));
    grid->addWidget(contractsHeading, 0, 0);
    grid->addWidget(m_savedContractList, 1, 0);
    grid->addWidget(recordsHeading, 2, 0);
    grid->addWidget(m_recordList, 3, 0);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_loadButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch(1);
    // Starts at row 1, column 1 and spans three rows and one column, so the buttons run beside
    // both lists and the heading between them. The stretch inside the layout pushes them to the
    // top.
    grid->addLayout(buttons, 1, 1, 3, 1);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(1, 1);
    grid->setRowStretch(3, 1);

    // Connected to load() rather than accept(), so that a refused choice can leave the dialog
    // open.
    connect(m_loadButton, &QPushButton::clicked, this, &OpenSavedContractDialog::load);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Fills the record list from scratch, both at the start and when load() finds that the file has
// become shorter. The old entries must go first, or positions in the list would no longer match
// positions in the file.
void OpenSavedContractDialog::listRecords(const QStringList& lines)
{
    const QString identifier = recordIdentifierTemplate(m_context.store()).value_or(QString());

    // Entry i stands for line i of the file; every line is listed, empty ones too.
    m_recordList->clear();
    for (const QString& line : lines)
        m_recordList->addItem(identifyRecord(line, identifier));
    // Whether a row made current is also selected depends on the selection mode, so the selection
    // is asked for outright. An empty file leaves no row 0 to select.
    if (m_recordList->count() > 0)
        m_recordList->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
}

// Works through its checks in order: the two selections, the export file, the saved contract, its
// fit with the contract type, and last the opener. Each refusal shows a message and returns before
// anything is opened.
void OpenSavedContractDialog::load()
{
    UiServices& ui = m_context.ui();
    Store& store = m_context.store();

    // Clicking a selected record deselects it, so the list can end up with no selection although
    // it started with one.
    if (m_recordList->selectedItems().isEmpty()) {
        ui.message(noRecordText, MessageButtons::Ok, MessageIcon::Exclamation);
        return;
    }
    const QList<QListWidgetItem*> chosenContract = m_savedContractList->selectedItems();
    // Ctrl+click can clear even a single selection, so a filled list does not guarantee a chosen
    // contract.
    if (chosenContract.isEmpty()) {
        ui.message(noContractText, MessageButtons::Ok, MessageIcon::Exclamation);
        return;
    }

    // The file is read again: the records go to the contract window as they stand now.
    const std::optional<QStringList> lines = openExportFile(store, ui);
    if (!lines)
        return;
    // With 5 entries and only 4 lines left, at(4) below would run past the end. With as many lines
    // as entries, or more, the indexes used stay in range.
    if (lines->size() < m_recordList->count()) {
        // Lines have gone since the list was filled, so the entries no longer name the lines
        // they stood for.
        ui.message(exportFileChangedText, MessageButtons::Ok, MessageIcon::Exclamation);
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
    // The outer Result tells whether reading worked, the inner optional whether there was a
    // contract to read. Both must be tested before the contract is used.
    if (!contract) {
        ui.message(loadErrorText);
        reject();
        return;
    }

    // TypeMissing, Unreadable and Damaged stop here but keep the dialog open, so another contract
    // can be picked.
    const ContractTypeFit fit = checkContractTypeFit(store, *contract);
    if (fit.kind == ContractTypeFit::Kind::TypeMissing) {
        ui.message(contractTypeMissingMessage(contract->type), MessageButtons::Ok,
                   MessageIcon::Exclamation);
        return;
    }
    if (fit.kind == ContractTypeFit::Kind::Unreadable) {
        ui.message(loadErrorText + u"\n\n"_s + fit.problem, MessageButtons::Ok,
                   MessageIcon::Exclamation);
        return;
    }
    if (fit.kind == ContractTypeFit::Kind::Damaged) {
        ui.message(contractTypeDamagedMessage(contract->type, fit.problem), MessageButtons::Ok,
                   MessageIcon::Exclamation);
        return;
    }
    // A warning only, with no return: once the message is dismissed, the contract is still opened
    // with its stored answers.
    if (fit.kind == ContractTypeFit::Kind::QuestionsChanged) {
        ui.message(contractTypeChangedMessage(contract->type, fit.questions, fit.answers),
                   MessageButtons::Ok, MessageIcon::Exclamation);
    }

    // Hidden first, so that the contract window comes up above the main window; this window
    // closes either way.
    hide();
    // The braces fill SavedContractOpening by position, so the order type, answers, record lines,
    // name must match its fields.
    const Result<void> opened =
        m_opener({contract->type, contract->chosenAnswers, chosenLines, contract->name});
    if (opened) {
        // Set before accept(), since showModal() reads it as soon as exec() returns accepted.
        m_openedName = contract->name;
        accept();
        return;
    }
    // The dialog is already hidden at this point. Rejecting it leaves m_openedName empty and makes
    // showModal() return nullopt.
    showFailure(ui, loadErrorText, opened.failure(), MessageButtons::Ok, MessageIcon::None);
    reject();
}
