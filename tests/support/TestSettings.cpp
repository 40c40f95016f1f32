/*
 * Construct it before the QSettings objects it should redirect, since setPath() leaves existing
 * ones alone; clear() empties one organisation and application pair.
 */
#include "TestSettings.h"

#include "store/Settings.h"

#include <QSettings>

TestSettings::TestSettings()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
}

TestSettings::~TestSettings() = default;

void TestSettings::clear()
{
    QSettings settings(settingsOrganisation, settingsApplication);
    settings.clear();
    settings.sync();
}
