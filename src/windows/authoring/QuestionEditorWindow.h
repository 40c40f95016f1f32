#pragma once

#include "authoring/ContractCheck.h"
#include "authoring/QuestionEditor.h"

#include <QDialog>

#include <array>
#include <optional>
#include <utility>

class AppContext;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class PreviewPane;
struct PreviewSource;
struct PieceTag;
class QPushButton;
class StoreWatcher;
class UiServices;

// The window in which the user keeps the questions of each contract type: the question, up to
// seven answer captions, and through the "!" buttons the contract text of each answer. It is a
// view over a QuestionEditor: every event goes to the editor, and every control then shows the
// editor's state.
class QuestionEditorWindow : public QDialog {
    Q_OBJECT

public:
    QuestionEditorWindow(Store& store, UiServices& ui, QWidget* parent = nullptr);

    // Shows the window modally over `parent` on the run's store.
    static void showModal(AppContext& context, QWidget* parent = nullptr);
    // Shows the window modally on question `question` (its Forder) of contract type `type`, with
    // `length` characters from `position` selected: of the question text (answer 0) or of answer
    // `answer`'s caption; with `inAnswerText`, in the answer's contract text, which then opens
    // as its "!" button opens it.
    static void showModalAt(AppContext& context, QWidget* parent, const QString& type,
                            int question, int answer, bool inAnswerText, qsizetype position,
                            qsizetype length);

    const QuestionEditor& editor() const { return m_editor; }
    // The preview pane beside the boxes (F8 or Preview shows and hides it).
    PreviewPane& preview() { return *m_preview; }

    // Follows the changes that other workstations make, as `watcher` tells of them: the type box
    // lists the types as they are, and a note at the top of the window says when the type on
    // show was changed or deleted (QuestionEditor::followStoreChange()).
    void followChanges(StoreWatcher& watcher);

    // Escape: closes like the title bar, asking first whether to save a pending edit.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void showEditorState();
    // Shows the editor's messages for the user, in order.
    void showNotices(const QuestionEditor::Notices& notices);
    // A save found the question changed at another workstation: says so, and reloads or keeps
    // the edits as the user chooses.
    void reloadOrKeepEditing();
    void editAnswerText(int answer);
    // Add Question: asks where it goes when a question is selected.
    void addQuestion();
    void save();
    // Delete Question: says there is no selection, or asks first.
    void deleteQuestion();
    void exitOrCancel();
    // Check...: the findings of the type on show; the one chosen is selected.
    void checkContractType();
    void goToFinding(const ContractFinding& finding);
    // The caption box with the focus loses its outer spaces, as it would on losing the focus.
    void finishFocusedCaption();
    // What the preview lays out: the type's rows with the question in the boxes, the answer being
    // edited on show.
    std::optional<PreviewSource> previewSource();
    // A click on the preview: the caption box of the answer it belongs to takes the cursor.
    void goToPassage(PieceTag tag, int row);

    Store& m_store;
    UiServices& m_ui;
    QuestionEditor m_editor;
    bool m_showing = false; // set while the controls are being filled from the editor

    QLabel* m_changeNote = nullptr;
    QComboBox* m_typeBox = nullptr;
    QListWidget* m_questionList = nullptr;
    QLineEdit* m_questionBox = nullptr;
    std::array<QLineEdit*, maxAnswers> m_captionBoxes{};
    std::array<QPushButton*, maxAnswers> m_answerTextButtons{};
    QPushButton* m_addButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_exitButton = nullptr;
    QPushButton* m_checkButton = nullptr;
    QPushButton* m_previewButton = nullptr;
    PreviewPane* m_preview = nullptr;
    // The answer (1 to 7) whose caption box or "!" window the user is in; 0 when none, and again
    // when another question is loaded.
    int m_editedAnswer = 0;
    int m_editedForder = 0;
    // The text of the "!" window while it is open: its answer and the text as typed.
    std::optional<std::pair<int, QString>> m_openAnswerText;
};
