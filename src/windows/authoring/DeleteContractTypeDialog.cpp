/*
 * Lets the user pick a contract type and deletes it from the store after a question. showModal()
 * lists the types and opens the dialog only when there are some; deleteChosen() then asks, deletes
 * and records the name, which showModal() returns. While the dialog is open, the store watcher's
 * signal makes followContractTypes() refill the type box. After each filling, fitLongestName()
 * widens the fixed-size dialog where a name needs it. The controls have to exist before the box is
 * filled, and the box has to be filled before it is measured.
 */
#include "authoring/DeleteContractTypeDialog.h"

#include "authoring/ContractTypes.h"
#include "common/AppContext.h"
#include "common/FailureMessage.h"
#include "common/KeyboardRules.h"
#include "common/TwipsLayout.h"
#include "common/UiServices.h"
#include "common/WindowPlacement.h"
#include "store/StoreFile.h"
#include "store/StoreWatcher.h"

#include <algorithm>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The controls keep the platform's margin of about 11 pixels (165 twips) from every edge.
constexpr int clientWidth = 5040;
// The buttons end at 1020 + 375 = 1395 twips, which leaves the margin of 180 below them.
constexpr int clientHeight = 1575;
constexpr int margin = 180;
constexpr TwipsRect promptRect{margin, margin, clientWidth - 2 * margin, 285};
constexpr TwipsRect typeBoxRect{margin, 525, clientWidth - 2 * margin, 330};
// Placed from the right edge: 5040 - 180 - 1095 gives a left of 3765. The Delete button is derived
// from it with a gap of 90, so its left is 2580.
constexpr TwipsRect cancelButtonRect{clientWidth - margin - 1095, 1020, 1095, 375};
constexpr TwipsRect deleteButtonRect{cancelButtonRect.left - 90 - 1095, 1020, 1095, 375};

const QString noTypesMessage = u"No contracts exist!  To add a contract, select Add New Contract "
                               "from the configuration menu."_s;
const QString questionTitle = u"Continue with Delete"_s;

QString deleteQuestion(const QString& type)
{
    return u"Are you sure you wish to delete the %1 contract?\n\nNote: Deleting the contract will "
           "cause all saved contracts of this type to be removed, as well."_s.arg(type);
}

const QString listFailedHeading = u"The contracts could not be listed."_s;

QString deleteFailedHeading(const QString& type)
{
    return u"The contract \"%1\" could not be deleted; nothing has been changed."_s.arg(type);
}

} // namespace

// Keeps a reference to the context, which therefore has to outlive the dialog.
DeleteContractTypeDialog::DeleteContractTypeDialog(AppContext& context, const QStringList& types,
                                                   QWidget* parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(u"delContract"_s);
    setWindowTitle(u"Delete Contract"_s);
    setWindowFlags(fixedDialogFlags);
    // Creates m_types and the buttons, which the lines below and followContractTypes() use without
    // testing for null.
    buildControls();
    m_types->addItems(types);
    m_types->setCurrentIndex(0);
    fitLongestName();
    // Connected last, when the box is filled and measured. Because the dialog is the receiver, Qt
    // drops the connection when the dialog is destroyed.
    connect(&context.storeWatcher(), &StoreWatcher::contractTypesChanged, this,
            &DeleteContractTypeDialog::followContractTypes);
}

void DeleteContractTypeDialog::followContractTypes()
{
    // When the list cannot be read, the old one stays in the box and no message interrupts the
    // user.
    const Result<QStringList> types = listContractTypes(m_context.store());
    if (!types)
        return;
    // Taken before clear(), which empties the current text. The choice is kept by name, as its
    // index may shift: with A, B and C and B chosen, deleting A moves B from 1 to 0.
    const QString chosen = m_types->currentText();
    m_types->clear();
    m_types->addItems(*types);
    // MatchFixedString compares whole names without regard to case. A name that is gone gives -1,
    // which max() turns into 0, so the first type becomes the chosen one.
    m_types->setCurrentIndex(std::max(0, m_types->findText(chosen, Qt::MatchFixedString)));
    // The last type may have been deleted elsewhere; the dialog then stays open with an empty box
    // and Delete greyed. The button comes back when a type is added.
    m_delete->setEnabled(!types->isEmpty());
    fitLongestName();
}

std::optional<QString> DeleteContractTypeDialog::showModal(AppContext& context, QWidget* parent)
{
    const Result<QStringList> types = listContractTypes(context.store());
    if (!types) {
        showFailure(context.ui(), listFailedHeading, types.failure());
        return std::nullopt;
    }
    if (types->isEmpty()) {
        context.ui().message(noTypesMessage);
        return std::nullopt;
    }
    DeleteContractTypeDialog dialog(context, *types, parent);
    // The result code is not looked at: deletedType() is set only after a deletion that worked, so
    // Cancel gives nullopt.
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
    // Enter starts Delete, yet it only leads to the question, whose own default is No.
    m_delete->setDefault(true);
    m_cancel = twips.add<QPushButton>(u"Command2"_s, cancelButtonRect, u"Cancel"_s);
    twips.fixWindowSize(clientWidth, clientHeight);
    m_types->setFocus();

    connect(m_delete, &QPushButton::clicked, this, &DeleteContractTypeDialog::deleteChosen);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void DeleteContractTypeDialog::fitLongestName()
{
    // The type box shows the longest name whole, so that its list is no wider than the box: the
    // dialog grows by what the box lacks, up to most of the screen. The tooltip shows a name that
    // is still cut.
    showWholeTypeName(*m_types);
    // Makes sizeHint() follow the longest entry, which the next line depends on.
    m_types->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Only what is missing is added, so repeated calls do not add up. A box of 312 pixels with a
    // hint of 400 grows by 88; on the next call the hint fits and grow is 0. The dialog does not
    // shrink when a long name disappears.
    int grow = std::max(0, m_types->sizeHint().width() - m_types->width());
    // Caps the dialog at nine tenths of the screen's available width. At 1920 pixels the limit is
    // 1728, so a dialog of 336 may grow by 1392 at most. The inner max() keeps the limit from
    // turning negative when the dialog is already wider.
    if (const QScreen* screen = this->screen())
        grow = std::min(grow, std::max(0, screen->availableGeometry().width() * 9 / 10 - width()));
    if (grow == 0)
        return;
    // Sets the minimum and the maximum width together, so the dialog grows and still cannot be
    // resized by the user.
    setFixedWidth(width() + grow);
    // Direct children only: the inner parts of the combo box are laid out by the box itself.
    // Buttons move along with the right edge, while the label and the box stretch.
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QPushButton*>(control))
            control->move(control->x() + grow, control->y());
        else
            control->resize(control->width() + grow, control->height());
    }
}

void DeleteContractTypeDialog::deleteChosen()
{
    // A copy taken before the question. The type named in the question is the one deleted, even if
    // the box is refilled while the question is open.
    const QString type = m_types->currentText();
    // The box is empty when all types have vanished from the store.
    if (type.isEmpty())
        return;
    UiServices& ui = m_context.ui();
    if (ui.message(deleteQuestion(type), MessageButtons::YesNoDefaultNo, MessageIcon::None,
                   questionTitle) != MessageResult::Yes)
        return;

    if (const Result<void> deleted = deleteContractType(m_context.store(), type); !deleted) {
        // After a failure the dialog stays open with m_deletedType unset, so the user can try
        // again or cancel.
        showFailure(ui, deleteFailedHeading(type), deleted.failure());
        return;
    }
    // Set before accept(), as showModal() reads it once exec() returns.
    m_deletedType = type;
    accept();
}
