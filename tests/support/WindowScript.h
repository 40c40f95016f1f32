#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

// Drives the windows that a blocking call opens (modal dialogs, nested waits). The steps run in
// order from a polling timer inside whatever event loops the call runs: each step waits until its
// condition holds (its window is up), then acts. An action may itself block; the polling goes on
// inside it. Polling goes on after the last step until stop(), so that a window nobody expected
// is closed as well. When the script does not finish in time it gives up and keeps closing every
// dialog and contract window, so that the blocking call returns and the test can fail instead of
// hanging.
class WindowScript : public QObject {
public:
    using Condition = std::function<QWidget*()>; // the window to act on, or null while not up
    using Action = std::function<void(QWidget*)>;

    // A step that acts on the visible top-level window named `name`.
    void whenShown(const QString& name, Action action)
    {
        m_steps.append({[name] { return visibleWindow(name); }, std::move(action)});
    }

    // A step that acts on the visible top-level window named `name` once its title is `title`:
    // the same dialog showing its next screen.
    void whenTitled(const QString& name, const QString& title, Action action)
    {
        m_steps.append({[name, title] {
                            QWidget* window = visibleWindow(name);
                            return window && window->windowTitle() == title ? window : nullptr;
                        },
                        std::move(action)});
    }

    void start(int timeoutMs = 20000)
    {
        m_timeoutMs = timeoutMs;
        m_clock.start();
        QTimer::singleShot(0, this, &WindowScript::poll);
    }

    // Ends the polling; destroying the script ends it as well.
    void stop() { m_stopped = true; }

    bool finished() const { return m_steps.isEmpty(); }
    bool timedOut() const { return m_timedOut; }
    // Steps not run yet, for a failure message.
    qsizetype stepsLeft() const { return m_steps.size(); }

    static QWidget* visibleWindow(const QString& name)
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            if (window->objectName() == name && window->isVisible())
                return window;
        }
        return nullptr;
    }

    static int existingWindows(const QString& name)
    {
        int count = 0;
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (const QWidget* window : windows)
            count += window->objectName() == name ? 1 : 0;
        return count;
    }

private:
    struct Step {
        Condition condition;
        Action action;
    };

    void poll()
    {
        if (m_stopped)
            return;
        // The next poll is due before the action runs, so it comes also while the action blocks.
        QTimer::singleShot(10, this, &WindowScript::poll);
        if (m_clock.elapsed() > m_timeoutMs) {
            m_timedOut = true;
            closeEverything();
            return;
        }
        if (m_steps.isEmpty())
            return;
        QWidget* window = m_steps.constFirst().condition();
        if (!window)
            return;
        const Step step = m_steps.takeFirst();
        step.action(window);
    }

    static void closeEverything()
    {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
        // The contract window's own Close button closes without asking first.
        if (QWidget* contract = visibleWindow(QStringLiteral("conform"))) {
            if (auto* close = contract->findChild<QAbstractButton*>(QStringLiteral("cmdClose")))
                close->click();
            else
                contract->close();
        }
    }

    QList<Step> m_steps;
    QElapsedTimer m_clock;
    int m_timeoutMs = 20000;
    bool m_timedOut = false;
    bool m_stopped = false;
};
