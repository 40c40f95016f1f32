#pragma once

#include "common/UiServices.h"

#include <QList>
#include <QQueue>
#include <QString>

#include <functional>
#include <memory>

// UI services for tests: every box is recorded, and every answer comes from a queue that the test
// fills beforehand. A box asked without a scripted answer gets the cautious answer (OK, No or
// Cancel) and is counted in unanswered, so a test can tell that something asked more than it
// expected.
class ScriptedUiServices final : public UiServices {
public:
    struct Message {
        QString text;
        MessageButtons buttons;
        MessageIcon icon;
        QString title; // as shown: applicationTitle when the caller gave none
        QString details = {}; // kept out of sight under the text (the engine's own words)
    };

    MessageResult message(const QString& text, MessageButtons buttons, MessageIcon icon,
                          const QString& title) override;
    MessageResult messageWithDetails(const QString& text, const QString& details,
                                     MessageButtons buttons, MessageIcon icon,
                                     const QString& title) override;
    std::optional<int> choose(const QString& text, const QString& title,
                              const QStringList& choices) override;
    using UiServices::input;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& text) override;
    std::optional<QString> openFile(const QString& filter, FileChoice choice) override;
    std::optional<QString> saveFile(const QString& filter, const QString& proposedPath) override;
    bool hasPrinters() override;
    bool choosePrinter(QPrinter& printer) override;
    bool previewPrint(QPrinter& printer, const std::function<void(QPrinter&)>& paint) override;
    std::optional<QString> chooseFolder(const QString& title) override;
    void processEvents() override;
    std::unique_ptr<ProgressReporter> showProgress(const QString& title, int steps) override;

    QList<Message> messages;
    QList<QStringList> choicesOffered; // the buttons of each choice box
    QQueue<std::optional<int>> choiceAnswers;
    QStringList inputPrompts;
    QStringList inputTexts; // what each input box held when it opened
    QStringList fileFilters;
    // The path each save dialog proposed; its answers come from saveAnswers, where an empty
    // string stands for taking the proposal as it is.
    QStringList savePropositions;
    QQueue<std::optional<QString>> saveAnswers;
    int printerDialogs = 0;
    int previews = 0;
    bool printersInstalled = true;
    bool printFromPreview = false; // what every preview answers
    QStringList folderTitles;
    int unanswered = 0;
    // Progress dialogs shown, by title, and the text of every step they showed.
    QStringList progressTitles;
    QStringList progressSteps;
    // The user presses Cancel on a progress dialog once it shows this step (from 0); -1: never.
    int cancelAtStep = -1;

    // Runs while each message box shows, after it is recorded and before it is answered: what the
    // user does meanwhile (resize a window, close another program).
    std::function<void(const Message&)> whileMessageShows;

    QQueue<MessageResult> messageAnswers;
    QQueue<std::optional<QString>> inputAnswers;
    QQueue<std::optional<QString>> fileAnswers;
    QQueue<bool> printerAnswers;
    // What the user picks in each printer dialog answered with true (a printer, its settings).
    std::function<void(QPrinter&)> whilePrinterDialogShows;
    QQueue<std::optional<QString>> folderAnswers;

    QStringList messageTexts() const;
};
