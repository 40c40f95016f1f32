#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The window in which the user writes the contract text of one answer. It does not touch the
// store: OK hands the text back to the question editor, which keeps it with the question until
// the question is saved.
class AnswerTextWindow : public QDialog {
    Q_OBJECT

public:
    // `question` and `caption` name what the text belongs to; empty while they are not written.
    AnswerTextWindow(int answer, const QString& text, QWidget* parent = nullptr,
                     const QString& question = {}, const QString& caption = {});

    int answer() const { return m_answer; }
    // The text as typed: line breaks as "\n", everything else (tabs, non-breaking spaces) as is.
    QString text() const;
    // `edited` hears text() after each edit from now on.
    void followEdits(std::function<void(const QString&)> edited);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeControls();

    int m_answer;
    QPlainTextEdit* m_text = nullptr;
    QLabel* m_about = nullptr; // what the text belongs to, and the keys

    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// Shows the answer text window for answer `answer` (1..7) of `question`, captioned `caption`,
// modally over `parent`: the edited text on OK, nothing on Cancel or when the window is closed.
// `edited`, when given, hears the text as it stands after each edit while the window is open.
std::optional<QString> editAnswerText(QWidget* parent, int answer, const QString& text,
                                      const QString& question = {}, const QString& caption = {},
                                      const std::function<void(const QString&)>& edited = {});
