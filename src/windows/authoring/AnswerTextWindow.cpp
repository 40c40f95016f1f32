/*
 * Runs the modal window in which the text of one answer is edited. editAnswerText() builds the
 * window on the stack, connects the caller's listener if there is one, runs it, and reads text()
 * only after OK. The constructor creates the controls once; placeControls() positions them, first
 * from the constructor and then from each resizeEvent() that finds the window not minimised.
 */
#include "authoring/AnswerTextWindow.h"

#include "authoring/AnswerTextLayout.h"
#include "common/KeyboardRules.h"
#include "common/TwipsLayout.h"
#include "common/WindowPlacement.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

QPushButton* boldButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    return button;
}

// "Question "Days", answer 2 "Days B"", for the line above the keys.
QString answerSubject(int answer, const QString& question, const QString& caption)
{
    // Each arg() fills its own literal before the piece is joined on, so a "%1" typed in a
    // question or caption is shown as it stands.
    QString subject =
        question.isEmpty() ? u"New question"_s : u"Question \u201c%1\u201d"_s.arg(question);
    subject += u", answer %1"_s.arg(answer);
    if (!caption.trimmed().isEmpty())
        subject += u" \u201c%1\u201d"_s.arg(caption.trimmed());
    return subject;
}

} // namespace

AnswerTextWindow::AnswerTextWindow(int answer, const QString& text, QWidget* parent,
                                   const QString& question, const QString& caption)
    : QDialog(parent), m_answer(answer)
{
    setObjectName(u"frmAnswerText"_s);
    setWindowTitle(u"Modify answer text"_s);
    // Sizable, with maximise and close but no minimise button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(u"Text1"_s);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Filled before followEdits() can connect, so the listener does not hear the initial text as
    // an edit.
    m_text->setPlainText(text);
    useContractTextKeys(*m_text);
    m_about = new QLabel(this);
    m_about->setObjectName(u"lblAnswer"_s);
    // Plain text keeps markup characters in a question or caption from being rendered.
    m_about->setTextFormat(Qt::PlainText);
    m_about->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_about->setText(answerSubject(answer, question, caption) +
                     u"\nCtrl+Enter: OK    Escape: Cancel    Ctrl+Tab: a tab"_s);
    m_about->setToolTip(m_about->text());
    m_ok = boldButton(this, u"cmdOK"_s, u"OK"_s);
    m_cancel = boldButton(this, u"cmdCancel"_s, u"Cancel"_s);
    // Enter in the text box starts a new line, so Ctrl+Enter takes the text; Escape cancels.
    // Enter on a focused button presses it.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        // Qt tells the main Return key from the keypad's Enter, hence one shortcut for each.
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, m_ok, &QPushButton::click);
    }

    pressFocusedButtonOnEnter(*this);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    const TwipsLayout twips(*this);
    // The layout constants measure the window with its frame, while a widget's size leaves the
    // frame out, so the frame is subtracted.
    setMinimumSize(twips.size(answerTextLeastWidth - answerTextFrameWidth,
                              answerTextLeastHeight - answerTextFrameHeight));
    twips.resizeWindow(answerTextDesignWidth - answerTextFrameWidth,
                       answerTextDesignHeight - answerTextFrameHeight);
    // Qt holds back the resize event of a hidden window until it is shown, so the first placing is
    // done here, once all controls exist.
    placeControls();
    centreOnScreen(*this);
    m_text->setFocus();
}

QString AnswerTextWindow::text() const
{
    // The raw text keeps non-breaking spaces, which toPlainText() would turn into spaces; its
    // paragraph separators are the line breaks.
    QString raw = m_text->document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, u'\n');
    // Shift+Enter in a QPlainTextEdit inserts this separator instead of a new paragraph; both
    // count as one line break.
    raw.replace(QChar::LineSeparator, u'\n');
    return raw;
}

void AnswerTextWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (!isMinimized())
        placeControls();
}

void AnswerTextWindow::placeControls()
{
    const TwipsLayout twips(*this);
    const QSize client = twips.windowSizeInTwips();
    // answerTextLayout() works on the size with the frame, so what the constructor took off is
    // added back.
    const AnswerTextLayout layout = answerTextLayout(client.width() + answerTextFrameWidth,
                                                     client.height() + answerTextFrameHeight);
    twips.place(m_text, {0, 0, layout.textWidth, layout.textHeight});
    twips.place(m_ok,
                {layout.okLeft, layout.buttonsTop, answerTextButtonWidth, answerTextButtonHeight});
    twips.place(m_cancel, {layout.cancelLeft, layout.buttonsTop, answerTextButtonWidth,
                           answerTextButtonHeight});
    // The strip below the text, left of the buttons; a window too small for it leaves it out.
    const int aboutTop = layout.textHeight + 15;
    // The strip ends 120 twips before OK (60 + okLeft - 180) and 45 above the bottom. With a text
    // height of 3000 and a client height of 3600 it starts at 3015 and is 540 high.
    const TwipsRect about{60, aboutTop, layout.okLeft - 180, client.height() - aboutTop - 45};
    m_about->setVisible(about.width > 0 && about.height > 0);
    // isVisible() would be false while the window itself is still hidden, as in the constructor;
    // isVisibleTo() asks only about the label's own state.
    if (m_about->isVisibleTo(this))
        twips.place(m_about, about);
}

// Each call adds a listener and replaces none. The function must not be empty, since calling an
// empty std::function throws.
void AnswerTextWindow::followEdits(std::function<void(const QString&)> edited)
{
    connect(m_text, &QPlainTextEdit::textChanged, this,
            [this, edited = std::move(edited)] { edited(text()); });
}

std::optional<QString> editAnswerText(QWidget* parent, int answer, const QString& text,
                                      const QString& question, const QString& caption,
                                      const std::function<void(const QString&)>& edited)
{
    AnswerTextWindow window(answer, text, parent, question, caption);
    if (edited)
        window.followEdits(edited);
    if (window.exec() != QDialog::Accepted)
        return std::nullopt;
    return window.text();
}
