/*
 * Asks for a name and makes a contract type from it, staying open until that succeeds or the user
 * cancels. Create trims the name and hands it to addContractType(), which answers in one of three
 * ways: a failure, a refusal text, or nothing when the type was made. The first two show a message
 * and return the focus to the name box; the last records the name and accepts the dialog, and
 * showModal() then reads that name.
 */
#include "authoring/AddContractTypeDialog.h"

#include "authoring/ContractTypes.h"
#include "common/AppContext.h"
#include "common/FailureMessage.h"
#include "common/TwipsLayout.h"
#include "common/UiServices.h"
#include "common/WindowPlacement.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The controls keep the platform's margin of about 11 pixels (165 twips) from every edge.
constexpr int clientWidth = 5040;
// The buttons end at 1020 + 375 = 1395, and the margin of 180 below them gives 1575.
constexpr int clientHeight = 1575;
constexpr int margin = 180;
constexpr TwipsRect promptRect{margin, margin, clientWidth - 2 * margin, 285};
constexpr TwipsRect nameBoxRect{margin, 525, clientWidth - 2 * margin, 330};
constexpr TwipsRect cancelButtonRect{clientWidth - margin - 1095, 1020, 1095, 375};
// Placed leftwards from Cancel with a gap of 90: Cancel starts at 5040 - 180 - 1095 = 3765, so
// Create starts at 2580.
constexpr TwipsRect createButtonRect{cancelButtonRect.left - 90 - 1095, 1020, 1095, 375};

QString createFailedHeading(const QString& name)
{
    return u"The contract \"%1\" could not be created."_s.arg(name);
}

} // namespace

AddContractTypeDialog::AddContractTypeDialog(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(u"addContract"_s);
    setWindowTitle(u"Add New Contract"_s);
    setWindowFlags(fixedDialogFlags);
    buildControls();
}

AddContractTypeDialog::~AddContractTypeDialog()
{
    // A dialog destroyed while shown hides first, which takes the focus from the name box; its
    // editingFinished must not reach this half-destroyed object.
    disconnect(m_name, nullptr, this, nullptr);
}

std::optional<QString> AddContractTypeDialog::showModal(AppContext& context, QWidget* parent)
{
    AddContractTypeDialog dialog(context, parent);
    dialog.exec();
    // exec()'s result is not needed: create() sets the type only just before accepting, so a
    // cancelled dialog still holds nullopt.
    return dialog.createdType();
}

void AddContractTypeDialog::buildControls()
{
    // Created in tab order.
    const TwipsLayout twips(*this);
    twips.add<QLabel>(u"Label1"_s, promptRect, u"Please specify the name for the new contract:"_s);
    m_name = twips.add<QLineEdit>(u"Text1"_s, nameBoxRect);
    m_name->setMaxLength(maxContractTypeNameLength);
    m_create = twips.add<QPushButton>(u"Command1"_s, createButtonRect, u"Create"_s);
    // Enter in the name box presses Create.
    m_create->setDefault(true);
    m_cancel = twips.add<QPushButton>(u"Command2"_s, cancelButtonRect, u"Cancel"_s);
    twips.fixWindowSize(clientWidth, clientHeight);
    m_name->setFocus();

    connect(m_name, &QLineEdit::editingFinished, this, &AddContractTypeDialog::trimName);
    connect(m_create, &QPushButton::clicked, this, &AddContractTypeDialog::create);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void AddContractTypeDialog::trimName()
{
    const QString trimmed = m_name->text().trimmed();
    // Setting the text moves the cursor and clears the undo history, so an already trimmed name is
    // left alone.
    if (trimmed != m_name->text())
        m_name->setText(trimmed);
}

void AddContractTypeDialog::create()
{
    // Trimmed here as well, so that the name used does not depend on editingFinished having come
    // first.
    trimName();
    const QString name = m_name->text();
    Store& store = m_context.store();

    // The check and the creation are one step in the store, so that a name another workstation
    // takes meanwhile is refused like any name in use.
    setInputEnabled(false);
    const Result<std::optional<QString>> added = addContractType(store, name);
    setInputEnabled(true);
    // The outer result tells whether the store could do the work, the inner optional whether it
    // refused the name. The controls are enabled again by now, since a disabled name box could not
    // take the focus.
    if (!added) {
        showFailure(m_context.ui(), createFailedHeading(name), added.failure());
        m_name->setFocus();
        return;
    }
    if (const std::optional<QString>& refusal = *added)
        return refuse(*refusal, MessageIcon::None);
    m_createdType = name;
    accept();
}

void AddContractTypeDialog::refuse(const QString& message, MessageIcon icon)
{
    m_context.ui().message(message, MessageButtons::Ok, icon);
    m_name->setFocus();
}

void AddContractTypeDialog::setInputEnabled(bool enabled)
{
    // The casts give the list one element type, without which the loop would not compile.
    for (QWidget* control : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_create),
                             static_cast<QWidget*>(m_cancel)})
        control->setEnabled(enabled);
}
