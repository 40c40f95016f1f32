/*
 * Answers the program's requests with Qt dialogs that block until they are closed, then turns Qt's
 * answer into the interface's own types, with nullopt for a choice, text or path that was not
 * given. message() and messageWithDetails() share one box. Progress works differently:
 * showProgress() returns at once with a reporter, and the caller's own calls to it keep the dialog
 * painted and its Cancel button alive while the work runs.
 */
#include "common/QtUiServices.h"

#include "common/ProgressReporter.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Null when no window of the program is active; the dialog then has no parent. It is asked anew
// for each dialog, so a box raised while another dialog is active belongs to that dialog and not
// to the window behind it.
QWidget* dialogOwner()
{
    return QApplication::activeWindow();
}

// A window-modal progress dialog over the active window; its Cancel asks the work to stop.
class DialogProgress final : public ProgressReporter {
public:
    DialogProgress(const QString& title, int steps)
        : m_dialog(QString(), QObject::tr("Cancel"), 0, steps, dialogOwner())
    {
        m_dialog.setWindowTitle(title.isEmpty() ? applicationTitle : title);
        m_dialog.setWindowModality(Qt::WindowModal);
        // By default the dialog resets and hides itself once its value reaches the maximum. With
        // both switched off it stays up through the last step, until the reporter is destroyed or
        // the user cancels.
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setMinimumDuration(0);
        m_dialog.setValue(0);
        // The caller asks for progress only for work long enough to show it at once.
        m_dialog.show();
    }

    void setStep(int step, const QString& text) override
    {
        // The text goes first because setValue() on a modal dialog also processes pending events,
        // so the new label is in place when the bar is painted. Handlers of other events may
        // therefore run inside this call.
        m_dialog.setLabelText(text);
        m_dialog.setValue(step);
    }

    bool stopRequested() override
    {
        // The caller's work keeps the event loop from running, so pending events are handled here
        // to let a click on Cancel arrive before the flag is read.
        QCoreApplication::processEvents();
        return m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
};

} // namespace

MessageResult QtUiServices::message(const QString& text, MessageButtons buttons, MessageIcon icon,
                                    const QString& title)
{
    return messageWithDetails(text, QString(), buttons, icon, title);
}

MessageResult QtUiServices::messageWithDetails(const QString& text, const QString& details,
                                               MessageButtons buttons, MessageIcon icon,
                                               const QString& title)
{
    QMessageBox box(dialogOwner());
    // Behind the box's "Show Details..." button.
    if (!details.isEmpty())
        box.setDetailedText(details);
    box.setWindowTitle(title.isEmpty() ? applicationTitle : title);
    // Some messages break their lines with a carriage return alone, which a label would not
    // show as a line break.
    QString shown = text;
    // The pair is replaced first: "a\r\nb\rc" becomes "a\nb\nc". Replacing lone carriage returns
    // first would turn the pair into two line breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    box.setText(shown);
    switch (icon) {
    case MessageIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MessageIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    }
    switch (buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MessageButtons::YesNoDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }

    switch (box.exec()) {
    case QMessageBox::Yes:
        return MessageResult::Yes;
    case QMessageBox::No:
        return MessageResult::No;
    case QMessageBox::Ok:
        return MessageResult::Ok;
    default:
        // Escape or the window's close button: the box's own way of saying no.
        return buttons == MessageButtons::Ok            ? MessageResult::Ok
               : buttons == MessageButtons::YesNoCancel ? MessageResult::Cancel
                                                        : MessageResult::No;
    }
}

std::optional<int> QtUiServices::choose(const QString& text, const QString& title,
                                        const QStringList& choices)
{
    QMessageBox box(dialogOwner());
    box.setWindowTitle(title.isEmpty() ? applicationTitle : title);
    box.setText(text);
    // Filled in the order of `choices`, so a button's position in this list is the index to
    // return, wherever the box places it.
    QList<QAbstractButton*> buttons;
    for (const QString& choice : choices)
        buttons << box.addButton(choice, QMessageBox::AcceptRole);
    if (!buttons.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.constFirst()));
    box.exec();
    // A clicked button that is not in the list, or none at all, gives -1 and so nullopt.
    const qsizetype chosen = buttons.indexOf(box.clickedButton());
    if (chosen < 0)
        return std::nullopt;
    return int(chosen);
}

std::optional<QString> QtUiServices::input(const QString& prompt, const QString& title,
                                           const QString& text)
{
    bool accepted = false;
    const QString typed =
        QInputDialog::getText(dialogOwner(), title, prompt, QLineEdit::Normal, text, &accepted);
    // The flag, not the text, tells Cancel from OK: an empty text confirmed with OK comes back as
    // an empty string, not as nullopt.
    if (!accepted)
        return std::nullopt;
    return typed;
}

std::optional<QString> QtUiServices::openFile(const QString& filter, FileChoice choice)
{
    QFileDialog dialog(dialogOwner());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile makes the dialog refuse a name that is not there. AnyFile lets it through, so a
    // caller that asks for AnyName must be ready for a path without a file.
    dialog.setFileMode(choice == FileChoice::Existing ? QFileDialog::ExistingFile
                                                      : QFileDialog::AnyFile);
    dialog.setNameFilters(nameFiltersFromPairs(filter));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtUiServices::saveFile(const QString& filter, const QString& proposedPath)
{
    QFileDialog dialog(dialogOwner());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(nameFiltersFromPairs(filter));
    // The caller refuses a file that exists; it is never replaced.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!proposedPath.isEmpty())
        dialog.selectFile(proposedPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

bool QtUiServices::hasPrinters()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

bool QtUiServices::previewPrint(QPrinter& printer, const std::function<void(QPrinter&)>& paint)
{
    // Qt's preview widget in a dialog of our own: its Print button hands printing back to the
    // caller, which prints one job per contract, where QPrintPreviewDialog would print the whole
    // preview as a single job.
    QDialog dialog(dialogOwner());
    dialog.setObjectName(QStringLiteral("printPreview"));
    dialog.setWindowTitle(QStringLiteral("Print Preview"));
    auto* preview = new QPrintPreviewWidget(&printer, &dialog);
    // Runs whenever the widget needs its pages generated, so `paint` must be able to draw the same
    // document repeatedly. It can be held by reference because the dialog is gone before this
    // method returns.
    QObject::connect(preview, &QPrintPreviewWidget::paintRequested, &dialog,
                     [&paint](QPrinter* shown) { paint(*shown); });

    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* print =
        buttons->addButton(QStringLiteral("&Print..."), QDialogButtonBox::AcceptRole);
    print->setObjectName(QStringLiteral("cmdPrintFromPreview"));
    buttons->addButton(QDialogButtonBox::Close);
    // Buttons with ActionRole neither accept nor reject the dialog, so zooming leaves it open.
    QPushButton* zoomIn =
        buttons->addButton(QStringLiteral("Zoom &In"), QDialogButtonBox::ActionRole);
    QPushButton* zoomOut =
        buttons->addButton(QStringLiteral("Zoom &Out"), QDialogButtonBox::ActionRole);
    QObject::connect(zoomIn, &QPushButton::clicked, preview, [preview] { preview->zoomIn(); });
    QObject::connect(zoomOut, &QPushButton::clicked, preview, [preview] { preview->zoomOut(); });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(preview, 1);
    layout->addWidget(buttons);

    // Most of the screen, so that a whole page is readable at once.
    if (const QScreen* screen = dialog.screen())
        dialog.resize(screen->availableGeometry().size() * 0.8);
    return dialog.exec() == QDialog::Accepted;
}

bool QtUiServices::choosePrinter(QPrinter& printer)
{
    // The dialog works on the caller's printer directly, so the accepted choice is already in
    // `printer` when this returns.
    QPrintDialog dialog(&printer, dialogOwner());
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    return dialog.exec() == QDialog::Accepted;
}

std::optional<QString> QtUiServices::chooseFolder(const QString& title)
{
    const QString folder = QFileDialog::getExistingDirectory(dialogOwner(), title);
    // Cancel gives an empty string here, which becomes the nullopt that the interface promises.
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

void QtUiServices::processEvents()
{
    // Handlers that run here can call back into the window that is waiting, so its state must be
    // consistent before the call.
    QCoreApplication::processEvents();
}

std::unique_ptr<ProgressReporter> QtUiServices::showProgress(const QString& title, int steps)
{
    // The dialog is already on screen when this returns; the caller must keep the reporter for as
    // long as the work lasts.
    return std::make_unique<DialogProgress>(title, steps);
}
