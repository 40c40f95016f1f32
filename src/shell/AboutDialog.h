#pragma once

#include <QDialog>

class QLabel;
class Store;

// The About window: the product, its vendor, a notice against unauthorised copying and the
// office profile that this copy heads its contracts with.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(Store& store, QWidget* parent = nullptr);

    // Reads the office profile from the store into lbluserinfo: name, the two address lines and
    // the telephone number, one to a line, a Null value as an empty line. Runs each time the
    // window becomes active, so that it shows the profile as it is now.
    void showUserInfo();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Store& m_store;
    QLabel* m_userInfo;
};
