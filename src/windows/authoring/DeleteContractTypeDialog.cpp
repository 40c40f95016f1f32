#include "authoring/DeleteContractTypeDialog.h"

#include "authoring/ContractTypes.h"
#include "common/AppContext.h"
#include "common/TwipsLayout.h"
#include "common/UiServices.h"
#include "common/WindowPlacement.h"
#include "store/StoreFile.h"
#include "store/StoreWatcher.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr TwipsRect promptRect{120, 120, 4800, 285};
constexpr TwipsRect typeBoxRect{120, 480, 4800, 315};
constexpr TwipsRect deleteButtonRect{2640, 960, 1095, 375};
constexpr TwipsRect cancelButtonRect{3825, 960, 1095, 375};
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

QString listFailedMessage(const QString& reason)
{
    return u"The contracts could not be listed.\n\n%1"_s.arg(reason);
}

QString deleteFailedMessage(const QString& type, const QString& reason)
{
    return u"The contract \"%1\" could not be deleted; nothing has been changed.\n\n%2"_s.arg(
        type, reason);
}

} // namespace

DeleteContractTypeDialog::DeleteContractTypeDialog(AppContext& context, const QStringList& types,
                                                   QWidget* parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(u"delContract"_s);
    setWindowTitle(u"Delete Contract"_s);
    setWindowFlags(fixedDialogFlags);
    buildControls();
    m_types->addItems(types);
    m_types->setCurrentIndex(0);
    connect(&context.storeWatcher(), &StoreWatcher::contractTypesChanged, this,
            &DeleteContractTypeDialog::followContractTypes);
}

void DeleteContractTypeDialog::followContractTypes()
{
    const Result<QStringList> types = listContractTypes(m_context.store());
    if (!types)
        return;
    const QString chosen = m_types->currentText();
    m_types->clear();
    m_types->addItems(*types);
    m_types->setCurrentIndex(std::max(0, m_types->findText(chosen, Qt::MatchFixedString)));
    m_delete->setEnabled(!types->isEmpty());
}

std::optional<QString> DeleteContractTypeDialog::showModal(AppContext& context, QWidget* parent)
{
    const Result<QStringList> types = listContractTypes(context.store());
    if (!types) {
        context.ui().message(listFailedMessage(types.failure().message), MessageButtons::Ok,
                             MessageIcon::Exclamation);
        return std::nullopt;
    }
    if (types->isEmpty()) {
        context.ui().message(noTypesMessage);
        return std::nullopt;
    }
    DeleteContractTypeDialog dialog(context, *types, parent);
    dialog.exec();
    return dialog.deletedType();
}

void DeleteContractTypeDialog::buildControls()
{
    // Created in tab order.
    const TwipsLayout twips(*this);
    twips.add<QLabel>(u"Label1"_s, promptRect,
                      u"Please specify the name of the contract to delete:"_s);
    m_types = twips.add<QComboBox>(u"cmbcontract"_s, typeBoxRect);
    m_types->setEditable(false);
    m_delete = twips.add<QPushButton>(u"Command1"_s, deleteButtonRect, u"Delete"_s);
    m_delete->setDefault(true);
    m_cancel = twips.add<QPushButton>(u"Command2"_s, cancelButtonRect, u"Cancel"_s);
    twips.fixWindowSize(clientWidth, clientHeight);
    m_types->setFocus();

    connect(m_delete, &QPushButton::clicked, this, &DeleteContractTypeDialog::deleteChosen);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void DeleteContractTypeDialog::deleteChosen()
{
    const QString type = m_types->currentText();
    if (type.isEmpty())
        return;
    UiServices& ui = m_context.ui();
    if (ui.message(deleteQuestion(type), MessageButtons::YesNoDefaultNo, MessageIcon::None,
                   questionTitle) != MessageResult::Yes)
        return;

    if (const Result<void> deleted = deleteContractType(m_context.store(), type); !deleted) {
        ui.message(deleteFailedMessage(type, deleted.failure().message), MessageButtons::Ok,
                   MessageIcon::Exclamation);
        return;
    }
    m_deletedType = type;
    accept();
}
