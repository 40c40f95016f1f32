/*
 * Lets the user delete saved contracts one at a time from a list. The names are read before any
 * window is built, so the window opens only when there is something to choose. Each confirmed
 * deletion goes to the store at once and is noted in m_deleted, and the window stays open for the
 * next. Closing it therefore undoes nothing; it only ends the round, after which showModal() hands
 * the deleted names to its caller.
 */
#include "saved/DeleteSavedContractDialog.h"

#include "common/AppContext.h"
#include "common/FailureMessage.h"
#include "common/TwipsLayout.h"
#include "common/UiServices.h"
#include "saved/SavedContracts.h"
#include "saved/SavedWindowParts.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace savedwindows;

namespace {

const QString noSavedContractsText = u"There are no saved Contracts to open."_s;
const QString listErrorText =
    u"There was an error loading the contract.  Please try again later."_s;
const QString selectText = u"Select a contract to delete."_s;
const QString questionText = u"Are you sure you want to delete this Contract?"_s;
const QString deletedText = u"The contract was successfully deleted."_s;
const QString deleteErrorText =
    u"There was an error deleting the contract.  Please try again later."_s;

// The designed window: its smallest size; it opens larger when its entries need it.
constexpr int clientWidth = 4560;
constexpr int clientHeight = 1830;
constexpr int buttonWidth = 855;
constexpr int buttonHeight = 435;
constexpr int margin = 120;

} // namespace

// A read failure and an empty store both give nothing, and the user has been told in either case,
// so the caller ends quietly without a second message.
std::optional<QStringList> DeleteSavedContractDialog::readNames(AppContext& context)
{
    const Result<QStringList> names = savedContractNames(context.store());
    if (!names) {
        showFailure(context.ui(), listErrorText, names.failure(), MessageButtons::Ok,
                    MessageIcon::None);
        return std::nullopt;
    }
    if (names->isEmpty()) {
        context.ui().message(noSavedContractsText);
        return std::nullopt;
    }
    return *names;
}

DeleteSavedContractDialog::DeleteSavedContractDialog(AppContext& context, const QStringList& names,
                                                     QWidget* parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(u"Contractdel"_s);
    setWindowTitle(u"Delete Contract(s)"_s);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    buildControls();

    // No entry is chosen for the user.
    m_savedContractList->addItems(names);
    // With no row selected, pressing Delete straight away only brings the request to choose a
    // contract.
    m_savedContractList->setCurrentRow(-1);

    const TwipsLayout twips(*this);
    // The width is worked out from the list's entries, so this has to come after addItems().
    openLargeEnough(*this, twips.size(clientWidth, clientHeight), *m_savedContractList,
                    widthForEntries(*m_savedContractList));
}

// Gives nothing both when the window never opened and when it closed without a deletion; a list
// that is returned has at least one name.
std::optional<QStringList> DeleteSavedContractDialog::showModal(AppContext& context,
                                                                QWidget* parent)
{
    const std::optional<QStringList> names = readNames(context);
    if (!names)
        return std::nullopt;
    DeleteSavedContractDialog dialog(context, *names, parent);
    // The result of exec() is left unused: Cancel after two deletions still rejects the dialog,
    // yet both names must reach the caller.
    dialog.exec();
    if (dialog.deletedNames().isEmpty())
        return std::nullopt;
    return dialog.deletedNames();
}

void DeleteSavedContractDialog::buildControls()
{
    // Created in tab order.
    const TwipsLayout twips(*this);
    QLabel* title = heading(*this, u"Label1"_s, u"Contract Name"_s);
    title->setAlignment(Qt::AlignHCenter);
    m_savedContractList = list(*this, u"lstsave"_s, QAbstractItemView::SingleSelection);
    m_deleteButton = new QPushButton(u"Delete"_s, this);
    m_deleteButton->setObjectName(u"cmdDelete"_s);
    m_cancelButton = new QPushButton(u"Cancel"_s, this);
    m_cancelButton->setObjectName(u"CmdCancel"_s);
    for (QPushButton* button : {m_deleteButton, m_cancelButton})
        button->setMinimumSize(twips.size(buttonWidth, buttonHeight));

    // The list takes the room the window is given; the buttons stay at the top right.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(twips.margins(margin));
    // Three margins, 3 * 120 = 360 twips, part the list from the buttons.
    grid->setHorizontalSpacing(twips.horizontal(3 * margin));
    grid->addWidget(title, 0, 0);
    grid->addWidget(m_savedContractList, 1, 0);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_deleteButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch(1);
    // Row 1 puts the first button level with the top of the list, not with the title.
    grid->addLayout(buttons, 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(1, 1);

    connect(m_deleteButton, &QPushButton::clicked, this, &DeleteSavedContractDialog::deleteChosen);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void DeleteSavedContractDialog::deleteChosen()
{
    UiServices& ui = m_context.ui();
    // The selection counts here, not the current row: Qt can make a row current on keyboard focus
    // without selecting it.
    const QList<QListWidgetItem*> chosen = m_savedContractList->selectedItems();
    if (chosen.isEmpty()) {
        ui.message(selectText);
        return;
    }
    // Any reply but Yes leaves the contract in the store.
    if (ui.message(questionText, MessageButtons::YesNoDefaultNo) != MessageResult::Yes)
        return;

    // The list allows a single selection, so the first item is the whole choice.
    const QString name = chosen.first()->text();
    if (const Result<void> deleted = deleteSavedContract(m_context.store(), name); !deleted) {
        showFailure(ui, deleteErrorText, deleted.failure(), MessageButtons::Ok, MessageIcon::None);
        return;
    }
    // Noted before the names are read again, so that a failed read does not hide the deletion from
    // the caller.
    m_deleted << name;
    ui.message(deletedText);

    // The deleted name is no longer offered; the window stays open, empty when it was the last.
    const Result<QStringList> names = savedContractNames(m_context.store());
    if (!names) {
        // What is left cannot be read: say why, and drop the deleted entry from the list shown.
        showFailure(ui, listErrorText, names.failure(), MessageButtons::Ok, MessageIcon::None);
        // Deleting a QListWidgetItem also takes it out of its list; the pointer is still good
        // because the list has not been cleared on this path.
        delete chosen.first();
        return;
    }
    // Clearing destroys the items, so `chosen` must not be used from here on. The refilled list
    // has nothing selected, and another deletion needs a new choice.
    m_savedContractList->clear();
    m_savedContractList->addItems(*names);
}
