#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ProgressReporter;
class QPrinter;

// The title of a message box that has none of its own.
inline const QString applicationTitle = QStringLiteral("DKT");

// YesNoDefaultNo asks a question whose Yes cannot be undone (replacing, deleting): Enter answers
// No.
enum class MessageButtons { Ok, YesNo, YesNoDefaultNo, YesNoCancel };
enum class MessageIcon { None, Question, Exclamation };
enum class MessageResult { Ok, Yes, No, Cancel };

// The standard boxes and dialogs every window uses. Windows never show a QMessageBox or a file
// dialog themselves: they ask this interface, which the program implements with real dialogs and
// tests implement with a script of answers.
class UiServices {
public:
    virtual ~UiServices() = default;

    // A modal message box; an empty title stands for applicationTitle. Returns the button pressed.
    virtual MessageResult message(const QString& text, MessageButtons buttons = MessageButtons::Ok,
                                  MessageIcon icon = MessageIcon::None,
                                  const QString& title = {}) = 0;

    // The same box with `details` kept out of sight until asked for (the engine's own text under
    // a plain sentence). By default the details follow the text after a blank line.
    virtual MessageResult messageWithDetails(const QString& text, const QString& details,
                                             MessageButtons buttons = MessageButtons::Ok,
                                             MessageIcon icon = MessageIcon::None,
                                             const QString& title = {});

    // A modal box that offers `choices` as its buttons, the first the default. Returns the index
    // of the one pressed; nullopt when the box is closed without a choice.
    virtual std::optional<int> choose(const QString& text, const QString& title,
                                      const QStringList& choices) = 0;

    // A modal input box holding `text` at first; nullopt when the user cancels.
    virtual std::optional<QString> input(const QString& prompt, const QString& title,
                                         const QString& text) = 0;
    std::optional<QString> input(const QString& prompt, const QString& title)
    {
        return input(prompt, title, QString());
    }

    // The file-open dialog. The filter is written as label and pattern pairs, each item followed by
    // a vertical bar ("Export File|*.mrg|Text File|*.txt|"). With FileChoice::AnyName the user may
    // also type the name of a file that does not exist yet. Returns the chosen full path, or
    // nullopt on Cancel.
    enum class FileChoice { Existing, AnyName };
    virtual std::optional<QString> openFile(const QString& filter,
                                            FileChoice choice = FileChoice::Existing) = 0;

    // The file-save dialog, holding `proposedPath` at first, for a file to be made. Returns the
    // chosen full path, or nullopt on Cancel. By default nothing is chosen.
    virtual std::optional<QString> saveFile(const QString& filter, const QString& proposedPath);

    // Whether the system has a printer to offer; without one the printer dialog has nothing to
    // choose from.
    virtual bool hasPrinters() = 0;

    // The printer dialog without printing to a file; true when the user chose a printer, which is
    // then set on `printer`.
    virtual bool choosePrinter(QPrinter& printer) = 0;

    // The print preview of `printer`: `paint` draws the whole document on the printer it is given,
    // as often as the preview needs it. The preview prints nothing itself: true when the user
    // asked to print from it, which the caller then does its own way.
    virtual bool previewPrint(QPrinter& printer, const std::function<void(QPrinter&)>& paint) = 0;

    // The folder dialog: an existing folder chosen under `title`; nullopt on Cancel.
    virtual std::optional<QString> chooseFolder(const QString& title) = 0;

    // Lets pending window events run while the caller waits.
    virtual void processEvents() = 0;

    // A progress dialog under `title` for work of `steps` steps, with a Cancel button; it goes
    // when the reporter is destroyed. The default shows nothing and is never stopped.
    virtual std::unique_ptr<ProgressReporter> showProgress(const QString& title, int steps);
};

// The box of a save refused because another workstation changed what the window shows since it
// was read: its title, and its buttons in order (the first the default).
inline const QString changedElsewhereTitle = QStringLiteral("Changed at Another Workstation");
inline const QString keepEditingChoice = QStringLiteral("Keep Editing");
inline const QString reloadChoice = QStringLiteral("Reload");

enum class ChangedElsewhereChoice { KeepEditing, Reload };

// Tells the user that `subject`, the start of a sentence such as `The contract type "Fees"`, was
// changed at another workstation so that the changes on show were not saved, and asks whether to
// reload it (the changes on show are lost) or to keep editing (to copy a text first). Keeping the
// edits is the default, and the answer when the box is closed without a choice.
ChangedElsewhereChoice askAboutChangeElsewhere(UiServices& ui, const QString& subject);

// A file filter written as "label|pattern|label|pattern|" turned into Qt's name filters
// ("label (pattern)"), a pattern list separated by ';' becoming one separated by spaces.
QStringList nameFiltersFromPairs(const QString& filter);
