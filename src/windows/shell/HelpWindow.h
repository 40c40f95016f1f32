#pragma once

#include <QDialog>

class QTextBrowser;

// The program's help: the pages built into the program, shown in a browser window. It opens at the
// start page; links inside the help move within it.
class HelpWindow : public QDialog {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Goes back to the start page, at its top.
    void showStartPage();

private:
    QTextBrowser* m_browser;
};

// The window name of the help window, so that a caller can tell it from other windows.
inline const QString helpWindowName = QStringLiteral("HelpWindow");
