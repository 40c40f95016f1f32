/*
 * Shows what a check of one contract type found and hands back the finding the user wants to go
 * to. checkAndChooseFinding() runs the check and opens the modal dialog only when there is
 * something to list; a failed or clean check ends in a message instead. In the dialog, a row of
 * the list and an entry of m_findings share one index, which the details pane and choose() both
 * rely on. choose() fills m_chosen before it accepts, so the caller reads the finding and not the
 * dialog's result code. confirmStartDespiteErrors() stands apart from the dialog and asks a
 * question before contracts are made.
 */
#include "authoring/ContractCheckDialog.h"

#include "common/FailureMessage.h"
#include "common/UiServices.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// "no errors", "1 error", "3 errors".
QString counted(qsizetype count, const QString& one, const QString& many)
{
    // Zero takes the plural without a number, so 0 gives "no errors", 1 gives "1 error" and 3
    // gives "3 errors".
    if (count == 0)
        return u"no "_s + many;
    return u"%1 %2"_s.arg(QString::number(count), count == 1 ? one : many);
}

// Builds the sentence above the list from the type's name and two counts.
QString summary(const QString& type, const QList<ContractFinding>& findings)
{
    const qsizetype errors =
        std::count_if(findings.cbegin(), findings.cend(), [](const ContractFinding& finding) {
            return finding.severity == FindingSeverity::Error;
        });
    // Whatever is not an Error counts as a warning: five findings with two errors give "2 errors"
    // and "3 warnings". A further severity would be counted here too, and the list and the details
    // pane would also call it a warning.
    const qsizetype warnings = findings.size() - errors;
    // The three texts go into one arg() call, which replaces all places in a single pass. A type
    // whose name contains "%2" therefore stays as it is, which chained arg() calls would not
    // guarantee.
    return u"\"%1\": %2 (which make its contracts come out wrong) and %3 (which may be "
           "intended). Choose one to go to it."_s.arg(type, counted(errors, u"error"_s, u"errors"_s),
                                                      counted(warnings, u"warning"_s,
                                                              u"warnings"_s));
}

// The whole of a finding, for the pane under the list.
QString details(const ContractFinding& finding)
{
    QString text = u"%1 (%2): %3"_s.arg(
        placeText(finding),
        finding.severity == FindingSeverity::Error ? u"error"_s : u"warning"_s, finding.message);
    // The second line appears only when the finding has an excerpt, so no bare "Text:" is shown.
    if (!finding.excerpt.isEmpty())
        text += u"\nText: "_s + finding.excerpt;
    return text;
}

} // namespace

// Keeps its own copy of the findings, as the signal handlers and choose() need them after the
// constructor has returned.
ContractCheckDialog::ContractCheckDialog(const QString& type,
                                         const QList<ContractFinding>& findings, QWidget* parent)
    : QDialog(parent), m_findings(findings)
{
    setObjectName(u"frmCheck"_s);
    setWindowTitle(u"Check contract type"_s);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* label = new QLabel(summary(type, findings), this);
    label->setObjectName(u"lblSummary"_s);
    label->setWordWrap(true);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(u"lstFindings"_s);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({u"Kind"_s, u"Where"_s, u"What is wrong"_s, u"Text"_s});
    // Rows are added in the order of the findings and the list is not sorted. Turning sorting on
    // would break the match between a row and its index in m_findings.
    for (const ContractFinding& finding : findings) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, finding.severity == FindingSeverity::Error ? u"Error"_s : u"Warning"_s);
        item->setText(1, placeText(finding));
        item->setText(2, finding.message);
        item->setText(3, finding.excerpt);
        // The tooltips give the full texts of the two columns that are most likely to be cut
        // short.
        item->setToolTip(2, finding.message);
        item->setToolTip(3, finding.excerpt);
    }
    m_list->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_list->setColumnWidth(0, 70);
    m_list->setColumnWidth(1, 190);
    m_list->setColumnWidth(2, 420);
    // This runs before currentItemChanged is connected, so it does not fill the details pane; the
    // pane gets its first text further down.
    if (!findings.isEmpty())
        m_list->setCurrentItem(m_list->topLevelItem(0));

    // The list's columns cut long texts short; the pane under it shows the chosen one whole.
    m_details = new QLabel(this);
    m_details->setObjectName(u"lblDetails"_s);
    m_details->setWordWrap(true);
    // Plain text keeps a message or excerpt with "<b>" in it from being read as rich text by the
    // label.
    m_details->setTextFormat(Qt::PlainText);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_details->setFrameShape(QFrame::StyledPanel);
    m_details->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_details->setMargin(4);
    // Room for three lines of a long finding at any width.
    m_details->setMinimumHeight(m_details->fontMetrics().lineSpacing() * 3 + 10);
    // The item is null when no row is current. indexOfTopLevelItem() then gives -1 and the pane is
    // emptied.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        const int row = m_list->indexOfTopLevelItem(item);
        m_details->setText(row >= 0 && row < m_findings.size() ? details(m_findings.at(row))
                                                                : QString());
    });
    if (!findings.isEmpty())
        m_details->setText(details(findings.constFirst()));

    m_goTo = new QPushButton(u"&Go to"_s, this);
    m_goTo->setObjectName(u"cmdGoTo"_s);
    m_goTo->setDefault(true);
    m_goTo->setEnabled(!findings.isEmpty());
    auto* close = new QPushButton(u"Close"_s, this);
    close->setObjectName(u"cmdClose"_s);
    // Without this, Close would become the default button while it has the focus, in place of "Go
    // to".
    close->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_goTo);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_details);
    layout->addLayout(buttons);
    resize(860, 360);

    connect(m_goTo, &QPushButton::clicked, this, &ContractCheckDialog::choose);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemActivated, this, &ContractCheckDialog::choose);
}

// Ends the dialog with the current row, whether it came from the button or from activating a row.
void ContractCheckDialog::choose()
{
    // With no current row the index is -1, and the dialog stays open with m_chosen unset.
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (row < 0 || row >= m_findings.size())
        return;
    m_chosen = m_findings.at(row);
    accept();
}

// Returns nullopt for three different ends: the check failed, it found nothing, or the user closed
// the list without choosing. Callers cannot tell them apart by the result.
std::optional<ContractFinding> checkAndChooseFinding(Store& store, UiServices& ui,
                                                     const QString& type, QWidget* parent)
{
    const Result<QList<ContractFinding>> findings = checkContractType(store, type);
    if (!findings) {
        showFailure(ui, u"The contract type \"%1\" could not be read."_s.arg(type),
                    findings.failure());
        return std::nullopt;
    }
    if (findings->isEmpty()) {
        ui.message(u"The check found no faults in the contract type \"%1\"."_s.arg(type),
                   MessageButtons::Ok, MessageIcon::None, u"Check contract type"_s);
        return std::nullopt;
    }
    ContractCheckDialog dialog(type, *findings, parent);
    // The result of exec() is not needed, because chosenFinding() is empty unless choose()
    // accepted.
    dialog.exec();
    return dialog.chosenFinding();
}

// A missing question means there is nothing to ask, and the start goes ahead without a box. Any
// answer other than Yes stops it.
bool confirmStartDespiteErrors(UiServices& ui, const QString& type,
                               const QList<ContractTypeRow>& rows, const QStringList& records)
{
    const std::optional<QString> question = questionBeforeStart(type, rows, records);
    if (!question)
        return true;
    return ui.message(*question, MessageButtons::YesNo, MessageIcon::Exclamation,
                      startDespiteErrorsTitle) == MessageResult::Yes;
}
