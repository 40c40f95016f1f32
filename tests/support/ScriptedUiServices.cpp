#include "ScriptedUiServices.h"

#include "common/ProgressReporter.h"

#include <QCoreApplication>

namespace {

// A progress dialog whose Cancel is pressed at the step the script names.
class ScriptedProgress final : public ProgressReporter {
public:
    explicit ScriptedProgress(ScriptedUiServices& ui) : m_ui(ui) {}

    void setStep(int step, const QString& text) override
    {
        m_ui.progressSteps << text;
        if (m_ui.cancelAtStep >= 0 && step >= m_ui.cancelAtStep)
            m_cancelled = true;
    }
    bool stopRequested() override { return m_cancelled; }

private:
    ScriptedUiServices& m_ui;
    bool m_cancelled = false;
};

} // namespace

MessageResult ScriptedUiServices::message(const QString& text, MessageButtons buttons,
                                          MessageIcon icon, const QString& title)
{
    return messageWithDetails(text, QString(), buttons, icon, title);
}

MessageResult ScriptedUiServices::messageWithDetails(const QString& text, const QString& details,
                                                     MessageButtons buttons, MessageIcon icon,
                                                     const QString& title)
{
    messages.append({text, buttons, icon, title.isEmpty() ? applicationTitle : title, details});
    if (whileMessageShows)
        whileMessageShows(messages.constLast());
    if (!messageAnswers.isEmpty())
        return messageAnswers.dequeue();
    if (buttons == MessageButtons::Ok)
        return MessageResult::Ok;
    ++unanswered;
    return buttons == MessageButtons::YesNoCancel ? MessageResult::Cancel : MessageResult::No;
}

std::optional<int> ScriptedUiServices::choose(const QString& text, const QString& title,
                                              const QStringList& choices)
{
    messages.append({text, MessageButtons::Ok, MessageIcon::None, title});
    choicesOffered << choices;
    if (!choiceAnswers.isEmpty())
        return choiceAnswers.dequeue();
    ++unanswered;
    return std::nullopt;
}

std::optional<QString> ScriptedUiServices::input(const QString& prompt, const QString&,
                                                 const QString& text)
{
    inputPrompts << prompt;
    inputTexts << text;
    if (!inputAnswers.isEmpty())
        return inputAnswers.dequeue();
    ++unanswered;
    return std::nullopt;
}

std::optional<QString> ScriptedUiServices::openFile(const QString& filter, FileChoice)
{
    fileFilters << filter;
    if (!fileAnswers.isEmpty())
        return fileAnswers.dequeue();
    ++unanswered;
    return std::nullopt;
}

std::optional<QString> ScriptedUiServices::saveFile(const QString&, const QString& proposedPath)
{
    savePropositions << proposedPath;
    if (saveAnswers.isEmpty()) {
        ++unanswered;
        return std::nullopt;
    }
    const std::optional<QString> answer = saveAnswers.dequeue();
    if (answer && answer->isEmpty())
        return proposedPath;
    return answer;
}

bool ScriptedUiServices::hasPrinters()
{
    return printersInstalled;
}

// The preview draws its document once, as the real preview does when it opens.
bool ScriptedUiServices::previewPrint(QPrinter& printer,
                                      const std::function<void(QPrinter&)>& paint)
{
    ++previews;
    paint(printer);
    return printFromPreview;
}

bool ScriptedUiServices::choosePrinter(QPrinter& printer)
{
    ++printerDialogs;
    if (printerAnswers.isEmpty()) {
        ++unanswered;
        return false;
    }
    const bool chosen = printerAnswers.dequeue();
    if (chosen && whilePrinterDialogShows)
        whilePrinterDialogShows(printer);
    return chosen;
}

std::optional<QString> ScriptedUiServices::chooseFolder(const QString& title)
{
    folderTitles << title;
    if (!folderAnswers.isEmpty())
        return folderAnswers.dequeue();
    ++unanswered;
    return std::nullopt;
}

void ScriptedUiServices::processEvents()
{
    QCoreApplication::processEvents();
}

std::unique_ptr<ProgressReporter> ScriptedUiServices::showProgress(const QString& title, int)
{
    progressTitles << title;
    return std::make_unique<ScriptedProgress>(*this);
}

QStringList ScriptedUiServices::messageTexts() const
{
    QStringList texts;
    for (const Message& message : messages)
        texts << message.text;
    return texts;
}
