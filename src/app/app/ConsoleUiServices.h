#pragma once

#include "common/UiServices.h"

// UI services for the command line: messages go to standard error, questions get their cautious
// answer (No, Cancel) and nothing waits for a person.
class ConsoleUiServices final : public UiServices {
public:
    MessageResult message(const QString& text, MessageButtons buttons, MessageIcon icon,
                          const QString& title) override;
    std::optional<int> choose(const QString& text, const QString& title,
                              const QStringList& choices) override;
    using UiServices::input;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& text) override;
    std::optional<QString> openFile(const QString& filter, FileChoice choice) override;
    bool hasPrinters() override;
    bool choosePrinter(QPrinter& printer) override;
    bool previewPrint(QPrinter& printer, const std::function<void(QPrinter&)>& paint) override;
    std::optional<QString> chooseFolder(const QString& title) override;
    void processEvents() override;

    // Number of messages written so far.
    int messageCount() const { return m_messages; }

private:
    int m_messages = 0;
};
