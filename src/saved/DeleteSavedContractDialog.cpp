/*
 * Lets the user pick one saved contract by name and delete it after a confirmation. The
 * constructor builds the controls and fills the list; when there is nothing to list it has already
 * told the user why, and the dialog is marked to close instead of being used. Each deletion reads
 * the names again, so several contracts can be deleted one after another before the dialog is
 * closed.
 */
#include "saved/DeleteSavedContractDialog.h"

#include "saved/SavedContracts.h"
#include "saved/SavedWindowParts.h"
#include "shell/AppContext.h"
#include "shell/TwipsLayout.h"
#include "shell/UiServices.h"

#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>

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

constexpr TwipsRect headingRect{660, 120, 1635, 315};
constexpr TwipsRect savedContractListRect{180, 480, 2895, 1230};
constexpr TwipsRect deleteButtonRect{3480, 480, 855, 435};
constexpr TwipsRect cancelButtonRect{3480, 1200, 855, 435};
constexpr int clientWidth = 4560;

} // namespace

DeleteSavedContractDialog::DeleteSavedContractDialog(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(u"Contractdel"_s);
    setWindowTitle(u"Delete Contract(s)"_s);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The controls must exist before fillSavedContracts() runs, because it writes into the list.
    buildControls();

    if (!fillSavedContracts())
        m_closeWhenShown = true;
}

int DeleteSavedContractDialog::showModal(AppContext& context, QWidget* parent)
{
    DeleteSavedContractDialog dialog(context, parent);
    // The message was shown during construction, so the dialog is dropped here without ever
    // appearing.
    if (dialog.closesWhenShown())
        return QDialog::Rejected;
    return dialog.exec();
}

void DeleteSavedContractDialog::buildControls()
{
    // Created in tab order.
    const TwipsLayout twips(*this);
    heading(twips, u"Label1"_s, u"Contract Name"_s, headingRect);
    m_savedContractList =
        list(twips, u"lstsave"_s, savedContractListRect, QAbstractItemView::SingleSelection);
    m_deleteButton = twips.add<QPushButton>(u"cmdDelete"_s, deleteButtonRect, u"Delete"_s);
    m_cancelButton = twips.add<QPushButton>(u"CmdCancel"_s, cancelButtonRect, u"Cancel"_s);
    // The list sets the height: it ends at 480 + 1230 = 1710 twips, below the Cancel button, which
    // ends at 1200 + 435 = 1635.
    fitClientArea(twips, clientWidth, savedContractListRect.bottom());

    connect(m_deleteButton, &QPushButton::clicked, this, &DeleteSavedContractDialog::deleteChosen);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void DeleteSavedContractDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // This serves a dialog shown by other means than showModal(). The call is queued so that the
    // dialog closes from the event loop, after the show event has been dealt with, not in the
    // middle of it.
    if (m_closeWhenShown)
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

bool DeleteSavedContractDialog::fillSavedContracts()
{
    const Result<QStringList> names = savedContractNames(m_context.storeDb());
    // The order matters: the names may be looked at only when the read succeeded. A failed read
    // and an empty store both return false but get different messages.
    if (!names || names->isEmpty()) {
        m_context.ui().message(names ? noSavedContractsText : listErrorText);
        return false;
    }
    // No entry is chosen for the user.
    m_savedContractList->clear();
    m_savedContractList->addItems(*names);
    // Row -1 means no current row, so pressing Delete before choosing leads to the request to
    // select a contract.
    m_savedContractList->setCurrentRow(-1);
    return true;
}

void DeleteSavedContractDialog::deleteChosen()
{
    UiServices& ui = m_context.ui();
    // The list allows a single selection, so this holds one item or none, and first() below is
    // enough.
    const QList<QListWidgetItem*> chosen = m_savedContractList->selectedItems();
    if (chosen.isEmpty()) {
        ui.message(selectText);
        return;
    }
    // Anything but an explicit Yes leaves the contract alone, and No is the default button.
    if (ui.message(questionText, MessageButtons::YesNoDefaultNo) != MessageResult::Yes)
        return;

    // The name is copied out of the item, because clearing the list later destroys the items.
    const QString name = chosen.first()->text();
    if (!deleteSavedContract(m_context.storeDb(), name)) {
        ui.message(deleteErrorText);
        return;
    }
    ui.message(deletedText);

    // The deleted name is no longer offered; the window stays open, empty when it was the last.
    const Result<QStringList> names = savedContractNames(m_context.storeDb());
    // The names come from the store again, not from removing one entry, so contracts saved or
    // deleted on other workstations meanwhile show up as well. If that read fails, the list stays
    // empty.
    m_savedContractList->clear();
    if (names)
        m_savedContractList->addItems(*names);
}
