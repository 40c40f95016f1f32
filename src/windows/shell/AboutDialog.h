#pragma once

#include <QDialog>

class QLabel;
class Store;

// Tells what the program is, who makes it and which office profile this copy heads its contracts
// with, as the profile stands whenever the window is shown or activated.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(Store& store, QWidget* parent = nullptr);

    // Shows the office profile of the store: name, the two address lines and the telephone
    // number, one to a line, a Null value as an empty line. Runs each time the window is shown or
    // becomes active.
    void showUserInfo();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Store& m_store;
    QLabel* m_userInfo;
};
