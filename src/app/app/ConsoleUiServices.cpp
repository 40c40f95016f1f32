/*
 * Answers the program's UI requests when no person is there to do so. Text goes to standard error,
 * which keeps standard output for results, and each question returns at once with its refusing
 * answer. Messages and choices are counted, and the generate command reports failure when that
 * count is not zero.
 */
#include "ConsoleUiServices.h"

#include <QCoreApplication>

#include <cstdio>

MessageResult ConsoleUiServices::message(const QString& text, MessageButtons buttons, MessageIcon,
                                         const QString&)
{
    ++m_messages;
    std::fputs(qUtf8Printable(text + u'\n'), stderr);
    switch (buttons) {
    case MessageButtons::Ok:
        return MessageResult::Ok;
    case MessageButtons::YesNo:
    case MessageButtons::YesNoDefaultNo:
        return MessageResult::No;
    case MessageButtons::YesNoCancel:
        return MessageResult::Cancel;
    }
    // Reached only for a value outside the cases above.
    return MessageResult::Cancel;
}

std::optional<int> ConsoleUiServices::choose(const QString& text, const QString&,
                                             const QStringList&)
{
    ++m_messages;
    std::fputs(qUtf8Printable(text + u'\n'), stderr);
    return std::nullopt;
}

std::optional<QString> ConsoleUiServices::input(const QString&, const QString&, const QString&)
{
    return std::nullopt;
}

std::optional<QString> ConsoleUiServices::openFile(const QString&, FileChoice)
{
    return std::nullopt;
}

bool ConsoleUiServices::hasPrinters()
{
    // Holds even where printers are installed; generate --print asks QPrinterInfo itself.
    return false;
}

bool ConsoleUiServices::choosePrinter(QPrinter&)
{
    return false;
}

bool ConsoleUiServices::previewPrint(QPrinter&, const std::function<void(QPrinter&)>&)
{
    return false;
}

std::optional<QString> ConsoleUiServices::chooseFolder(const QString&)
{
    return std::nullopt;
}

void ConsoleUiServices::processEvents()
{
    // The class name is needed: a bare call would call this method again without end.
    QCoreApplication::processEvents();
}
