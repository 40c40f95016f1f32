#pragma once

#include "generation/GenerationState.h"
#include "generation/QuestionDialog.h"
#include "generation/RecordLoop.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class AppContext;
class QEventLoop;
class QLabel;
class QPushButton;
class QRadioButton;

// The contract window as the record loop uses it: a window to show, not modally, and the
// generation state it lays out. Closing the window must call nextRecord() on the state's owner.
struct ContractWindowHandle {
    std::unique_ptr<QWidget> window;
    GenerationState* state = nullptr;
};
using ContractWindowFactory = std::function<ContractWindowHandle(AppContext&)>;

// A factory for any window class constructed as Window(AppContext&) that offers
// GenerationState& state(); `setUp`, when given, finishes each new window (its Save, for example).
template <typename Window>
ContractWindowFactory contractWindowFactory(std::function<void(Window&)> setUp = {})
{
    return [setUp](AppContext& context) {
        auto window = std::make_unique<Window>(context);
        if (setUp)
            setUp(*window);
        GenerationState* state = &window->state();
        return ContractWindowHandle{std::move(window), state};
    };
}

// The multiple-records window: runs the record loop for one contract type. It checks the contract
// type and the export file, asks whether the questions are answered once for all records or
// separately for each when the file holds more than one, and then runs one pass per record
// (separate) or one for all (together): the question dialog, then the contract window, shown until
// the user closes it.
//
// The loop's one contract window is created when the window loads and deleted when the loop ends.
// Each pass writes its records into a private temporary file, which is removed when the pass is
// over.
class MultipleRecordsWindow : public QDialog, public ContractOwner, public InterviewOwner {
    Q_OBJECT

public:
    MultipleRecordsWindow(AppContext& context, ContractWindowFactory factory,
                          QWidget* parent = nullptr);
    ~MultipleRecordsWindow() override;

    // Generation for contract type `type`, from the checks to the last contract: shows the choice
    // modally when there is one to make, and returns when everything has closed. `parent` is the
    // main window.
    static void start(AppContext& context, const QString& type,
                      const ContractWindowFactory& factory, QWidget* parent = nullptr);

    // Loading: creates the contract window and runs the start checks. False when a check failed
    // (its message has been shown), or when the contract type has faults that would spoil its
    // contracts and the user chose not to go on; the window is then not to be shown and the
    // contract window is gone already.
    bool load(const QString& type);
    // More than one record: the user chooses the mode before the loop runs.
    bool showChoice() const { return m_showChoice; }
    int recordsLeft() const { return m_records.recordsLeft(); }

    // The record loop; Continue runs it, and so does start() directly for a single record. Closes
    // the window when it ends.
    void runRecordLoop();

    // The contract window has closed: the loop goes on with its next pass.
    void nextRecord() override;
    // The question dialog closed before its questions were finished: the loop ends.
    void interviewCancelled() override;

    // The contract window while it exists (from load() to the end of the loop).
    QWidget* contractWindow() const { return m_contractWindow.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void waitForContractWindow();
    void deleteContractWindow();
    void showRecordFileFailure();

    AppContext& m_context;
    ContractWindowFactory m_factory;
    // Owned by this window; guarded because a window could still be destroyed by someone else.
    QPointer<QWidget> m_contractWindow;
    GenerationState* m_state = nullptr;
    RecordQueue m_records;
    bool m_showChoice = false;
    bool m_cancelled = false;
    bool m_recordDone = false;
    bool m_running = false;
    QEventLoop* m_wait = nullptr;

    QLabel* m_questionLabel = nullptr;
    QRadioButton* m_togetherOption = nullptr;
    QRadioButton* m_separateOption = nullptr;
    QLabel* m_noteLabel = nullptr;
    QPushButton* m_continueButton = nullptr;
};
