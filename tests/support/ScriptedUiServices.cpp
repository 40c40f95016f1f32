#include "ScriptedUiServices.h"

#include <QCoreApplication>

MessageResult ScriptedUiServices::message(const QString& text, MessageButtons buttons,
                                          MessageIcon icon, const QString& title)
{
    messages.append({text, buttons, icon, title.isEmpty() ? applicationTitle : title});
    if (whileMessageShows)
        whileMessageShows(messages.last());
    if (!messageAnswers.isEmpty())
        return messageAnswers.dequeue();
    if (buttons == MessageButtons::Ok)
        return MessageResult::Ok;
    ++unanswered;
    return buttons == MessageButtons::YesNo ? MessageResult::No : MessageResult::Cancel;
}

std::optional<QString> ScriptedUiServices::input(const QString& prompt, const QString&)
{
    inputPrompts << prompt;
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

bool ScriptedUiServices::choosePrinter(QPrinter&)
{
    ++printerDialogs;
    if (!printerAnswers.isEmpty())
        return printerAnswers.dequeue();
    ++unanswered;
    return false;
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

QStringList ScriptedUiServices::messageTexts() const
{
    QStringList texts;
    for (const Message& message : messages)
        texts << message.text;
    return texts;
}
