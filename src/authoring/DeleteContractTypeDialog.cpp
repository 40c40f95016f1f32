/*
 * Offers the contract types of the store in a list and deletes the chosen one after a question.
 * The constructor builds the controls and fills the list. If there is nothing to list, it has
 * already told the user and m_unload marks the dialog for closing. A successful delete records the
 * name in m_deletedType and accepts the dialog, and showModal() hands that name to its caller.
 */
#include "authoring/DeleteContractTypeDialog.h"

#include "authoring/ContractTypes.h"
#include "authoring/TypeDialogLayout.h"
#include "shell/UiServices.h"
#include "store/AppContext.h"
#include "store/StoreFile.h"

#include <QComboBox>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Positions and sizes are in twips and depend on each other: the list and the Cancel button both
// end at 4920 (120 + 4800 and 3825 + 1095), which leaves a margin of 120 in the client width of
// 5040. The height is 960 + 375 + 120 = 1455.
constexpr TwipsRect label1Rect{120, 120, 4800, 285};
constexpr TwipsRect cmbcontractRect{120, 480, 4800, 315};
constexpr TwipsRect command1Rect{2640, 960, 1095, 375};
constexpr TwipsRect command2Rect{3825, 960, 1095, 375};
constexpr int clientWidth = 5040;
constexpr int clientHeight = 1455;

const QString noTypesMessage = u"No contracts exist!  To add a contract, select Add New Contract "
                               "from the configuration menu."_s;
const QString questionTitle = u"Continue with Delete"_s;

QString deleteQuestion(const QString& type)
{
    return u"Are you sure you wish to delete the %1 contract?\n\nNote: Deleting the contract will "
           "cause all saved contracts of this type to be removed, as well."_s.arg(type);
}

QString deleteFailedMessage(const QString& type, const QString& reason)
{
    // Both values go into one arg() call, so a type name that itself contains %2 is not replaced
    // by the reason.
    return u"The contract \"%1\" could not be deleted; nothing has been changed.\n\n%2"_s.arg(
        type, reason);
}

} // namespace

DeleteContractTypeDialog::DeleteContractTypeDialog(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(u"delContract"_s);
    setWindowTitle(u"Delete Contract"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // The controls must exist before the list is filled, because fillContractTypes() adds to
    // m_types.
    buildControls();

    if (!fillContractTypes())
        m_unload = true;
}

std::optional<QString> DeleteContractTypeDialog::showModal(AppContext& context, QWidget* parent)
{
    // The dialog lives on the stack, so the deleted type is returned by value before it is
    // destroyed.
    DeleteContractTypeDialog dialog(context, parent);
    if (dialog.isUnloading())
        return std::nullopt;
    dialog.exec();
    return dialog.deletedType();
}

void DeleteContractTypeDialog::buildControls()
{
    // Created in tab order.
    auto* label = new QLabel(u"Please specify the name of the contract to delete:"_s, this);
    label->setObjectName(u"Label1"_s);
    placeInTwips(*label, label1Rect);

    m_types = new QComboBox(this);
    m_types->setObjectName(u"cmbcontract"_s);
    m_types->setEditable(false);
    placeInTwips(*m_types, cmbcontractRect);

    m_delete = new QPushButton(u"Delete"_s, this);
    m_delete->setObjectName(u"Command1"_s);
    m_delete->setDefault(true);
    placeInTwips(*m_delete, command1Rect);

    m_cancel = new QPushButton(u"Cancel"_s, this);
    m_cancel->setObjectName(u"Command2"_s);
    placeInTwips(*m_cancel, command2Rect);

    fixClientSizeInTwips(*this, clientWidth, clientHeight);
    m_types->setFocus();

    connect(m_delete, &QPushButton::clicked, this, &DeleteContractTypeDialog::deleteChosen);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void DeleteContractTypeDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A caller that shows the dialog without checking isUnloading() gets here. The queued call
    // lets showing finish and closes the dialog from the event loop.
    if (m_unload)
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

bool DeleteContractTypeDialog::fillContractTypes()
{
    const QStringList types = listContractTypes(m_context.storeDb());
    if (types.isEmpty()) {
        m_context.ui().message(noTypesMessage);
        return false;
    }
    m_types->addItems(types);
    m_types->setCurrentIndex(0);
    return true;
}

void DeleteContractTypeDialog::deleteChosen()
{
    const QString type = m_types->currentText();
    if (type.isEmpty())
        return;
    UiServices& ui = m_context.ui();
    if (ui.message(deleteQuestion(type), MessageButtons::YesNo, MessageIcon::None, questionTitle) !=
        MessageResult::Yes)
        return;

    // On failure the dialog stays open with the same choice, so the user can try again or cancel.
    if (const Result<void> deleted = deleteContractType(m_context.storeDb(), type); !deleted) {
        ui.message(deleteFailedMessage(type, deleted.failure().message), MessageButtons::Ok,
                   MessageIcon::Exclamation);
        return;
    }
    // Set before accept(), since showModal() reads it as soon as exec() returns.
    m_deletedType = type;
    accept();
}
