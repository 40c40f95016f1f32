#pragma once

#include "authoring/ContractCheck.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;
class QTreeWidget;
class Store;
class UiServices;

// The findings of one contract type in a list, errors and warnings with their place, what is
// wrong and the text around it, the chosen one whole in a pane under the list. Choosing one (double-click, Enter or "Go to") closes the dialog
// with that finding; Close ends it without one.
class ContractCheckDialog : public QDialog {
    Q_OBJECT

public:
    ContractCheckDialog(const QString& type, const QList<ContractFinding>& findings,
                        QWidget* parent = nullptr);

    // The finding chosen; nullopt until one is.
    std::optional<ContractFinding> chosenFinding() const { return m_chosen; }

private:
    void choose();

    QList<ContractFinding> m_findings;
    std::optional<ContractFinding> m_chosen;
    QTreeWidget* m_list = nullptr;
    QLabel* m_details = nullptr;
    QPushButton* m_goTo = nullptr;
};

// "Check..." of the editors: checks contract type `type` of the store and shows its findings over
// `parent`. Returns the finding the user chose to go to, or nullopt. A type without findings, and
// one that cannot be read, are reported in a message instead.
std::optional<ContractFinding> checkAndChooseFinding(Store& store, UiServices& ui,
                                                     const QString& type, QWidget* parent);

// Before contracts of `type` are made from `records` (lines of the export file): when the check
// finds errors, asks once whether to go on. True when there are none or the user answered Yes.
bool confirmStartDespiteErrors(UiServices& ui, const QString& type,
                               const QList<ContractTypeRow>& rows, const QStringList& records);
