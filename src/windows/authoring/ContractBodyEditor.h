#pragma once

#include "authoring/BodyPages.h"
#include "authoring/ContractCheck.h"
#include "common/UiServices.h"

#include <QDialog>

#include <array>
#include <optional>

class AppContext;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class PreviewPane;
struct PreviewSource;
struct PieceTag;
class QPushButton;

// The body text editor ("Modify contracts"): the opening text of a contract type and the text
// after each of its questions, four at a time. The texts on show come from a BodyPages model;
// this window shows them, passes the user's edits to it and asks before edits are dropped.
//
// Shown modally by the main window. It opens on page 1 of the first contract type; a store
// without contract types, or a type without rows, shows empty inactive boxes.
class ContractBodyEditor : public QDialog {
    Q_OBJECT

public:
    explicit ContractBodyEditor(AppContext& context, QWidget* parent = nullptr);

    static int showModal(AppContext& context, QWidget* parent = nullptr);
    // Shows the editor modally on the text of row `row` (0: the opening text) of contract type
    // `type`, with `length` characters from `position` (as the box counts them) selected.
    static int showModalAt(AppContext& context, QWidget* parent, const QString& type, int row,
                           qsizetype position, qsizetype length);

    // EXIT, Escape and the title bar's close button end here: with pending edits the user is
    // asked first, and may save, drop them or stay.
    void reject() override;

    // The preview pane beside the boxes (F8 or Preview shows and hides it).
    PreviewPane& preview() { return *m_preview; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the preview lays out: the type's rows with the texts of the boxes, the box with the
    // cursor marked.
    std::optional<PreviewSource> previewSource();
    // A click on the preview: the box that holds the text clicked takes the cursor, when the
    // page on show holds it.
    void goToPassage(PieceTag tag, int row);

    void buildControls();
    void fillContractTypes();
    // Another workstation changed the contract types, or the rows of `type` (empty: any): the
    // type box lists the types as they are, and a note at the top says when the type on show was
    // changed or deleted (BodyPages::followStoreChange()).
    void followStoreChange(const QString& type);

    void chooseType(int index);
    void nextPage();
    void previousPage();
    void save();
    void showHelp();
    // Check...: the findings of the type on show; the page of the one chosen is shown with the
    // cursor on it.
    void checkContractType();
    void goToFinding(const ContractFinding& finding);
    void boxEdited(int box);

    // Asks whether to save pending edits; nullopt when the user chose Cancel. Without pending
    // edits nothing is asked and the answer is Drop.
    std::optional<PendingEdits> askAboutEdits(MessageButtons buttons);
    // A failed save, or a failed read of the texts to show: the message, and the boxes brought in
    // line with the model unless they still hold the user's edits. A save refused because another
    // workstation changed the page asks whether to reload it or keep the edits on show.
    void reportFailure(const Failure& failure);
    void showPage();
    void updateButtons();

    AppContext& m_context;
    BodyPages m_pages;
    // Set while the window fills its own boxes, whose changes then are no edits.
    bool m_loading = false;

    QLabel* m_changeNote = nullptr;
    QComboBox* m_typeBox = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_exitButton = nullptr;
    QPushButton* m_helpButton = nullptr;
    QPushButton* m_checkButton = nullptr;
    QPushButton* m_previousPageButton = nullptr;
    QPushButton* m_nextPageButton = nullptr;
    std::array<QLabel*, bodyRowsPerPage> m_labels{};
    std::array<QPlainTextEdit*, bodyRowsPerPage> m_boxes{};
    QPushButton* m_previewButton = nullptr;
    PreviewPane* m_preview = nullptr;
    // The box the cursor was last in, from 0; -1 before any.
    int m_editedBox = -1;
};
