#pragma once

#include "store/Result.h"

#include <QString>

// The per-user settings of the program: organisation "RQN", application "DKT", one group per
// section. Only one setting is used: section "Config", value "Data", the path of the store file.

inline const QString settingsOrganisation = QStringLiteral("RQN");
inline const QString settingsApplication = QStringLiteral("DKT");
inline const QString configSection = QStringLiteral("Config");
inline const QString dataPathValue = QStringLiteral("Data");

// The text of a setting, or `defaultValue` when it is missing, unreadable or not a text; what
// else the settings file holds does not matter. NUL characters read as spaces and spaces at both
// ends are removed.
QString readSetting(const QString& section, const QString& valueName,
                    const QString& defaultValue = {});

// Writes a setting; succeeds when the settings file, read afresh, gives the value back.
Result<void> writeSetting(const QString& section, const QString& valueName, const QString& value);
