/*
 * Puts the UiServices interface on screen for the running program. The class has no data members,
 * so one call leaves nothing behind in it for the next.
 */
#pragma once

#include "common/UiServices.h"

// The UI services shown as real Qt dialogs, each owned by the window that is active at the time.
class QtUiServices final : public UiServices {
public:
    // The overrides repeat no default arguments: a call through UiServices may leave out buttons,
    // icon and title, while a call on this type must give them all.
    MessageResult message(const QString& text, MessageButtons buttons, MessageIcon icon,
                          const QString& title) override;
    MessageResult messageWithDetails(const QString& text, const QString& details,
                                     MessageButtons buttons, MessageIcon icon,
                                     const QString& title) override;
    std::optional<int> choose(const QString& text, const QString& title,
                              const QStringList& choices) override;
    using UiServices::input;
    // Declaring this override would hide the base's two-argument input() for calls on this type;
    // the using declaration keeps it visible.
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
};
