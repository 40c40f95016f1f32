#pragma once

#include <QMainWindow>

class AppContext;

// The program's main window (MainForm): its menu bar is the way to every other window.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_context;
};
