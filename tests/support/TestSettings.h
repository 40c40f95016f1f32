#pragma once

#include <QTemporaryDir>

// Sends the program's per-user settings to a private folder for as long as it lives, so a test
// never reads or writes the settings of the person running it.
class TestSettings {
public:
    TestSettings();
    ~TestSettings();

    QString folder() const { return m_dir.path(); }
    // Removes every setting written so far.
    void clear();

private:
    QTemporaryDir m_dir;
};
