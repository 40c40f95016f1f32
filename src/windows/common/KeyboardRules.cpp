#include "common/KeyboardRules.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Types a tab into its box on Ctrl+Tab (Meta+Tab: the Control key of a Mac).
class TabTyping : public QObject {
public:
    explicit TabTyping(QPlainTextEdit& box) : QObject(&box), m_box(box) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_box && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
            if (key->key() == Qt::Key_Tab &&
                (modifiers == Qt::ControlModifier || modifiers == Qt::MetaModifier)) {
                if (!m_box.isReadOnly())
                    m_box.insertPlainText(u"\t"_s);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPlainTextEdit& m_box;
};

// Keeps Enter that reaches the dialog from anything but a one-line text box from pressing the
// default button. A focused button takes Enter itself and never passes it on.
class EnterFromTextBoxesOnly : public QObject {
public:
    explicit EnterFromTextBoxesOnly(QDialog& dialog) : QObject(&dialog), m_dialog(dialog) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_dialog && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                !qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
                event->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog& m_dialog;
};

} // namespace

void useContractTextKeys(QPlainTextEdit& box)
{
    box.setTabChangesFocus(true);
    box.installEventFilter(new TabTyping(box));
    box.setToolTip(contractTextKeysHint);
}

void pressFocusedButtonOnEnter(QDialog& dialog)
{
    // An auto-default button takes Enter while it has the focus.
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        button->setAutoDefault(true);
    dialog.installEventFilter(new EnterFromTextBoxesOnly(dialog));
}

void showWholeTypeName(QComboBox& box)
{
    const auto showName = [&box] { box.setToolTip(box.currentText()); };
    QObject::connect(&box, &QComboBox::currentTextChanged, &box, showName);
    showName();
}
