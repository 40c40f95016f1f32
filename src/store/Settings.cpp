/*
 * Reads and writes single text values through QSettings, with settingKey() giving both directions
 * the same key. A read that fails yields the caller's default, while a failed write returns a
 * Failure naming the settings file.
 */
#include "store/Settings.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

// Section "A" with value "B" gives "A/B"; an empty section gives the bare value name.
QString settingKey(const QString& section, const QString& valueName)
{
    return section.isEmpty() ? valueName : section + u'/' + valueName;
}

} // namespace

QString readSetting(const QString& section, const QString& valueName, const QString& defaultValue)
{
    const QSettings settings(settingsOrganisation, settingsApplication);
    if (settings.status() != QSettings::NoError)
        return defaultValue;
    const QVariant value = settings.value(settingKey(section, valueName));
    // Only a plain text counts; a list or any other kind of value reads as missing.
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray)
        return defaultValue;

    QString text = value.toString();
    // NULs become spaces before the trimming, so those at either end go too; a text of spaces
    // alone comes back empty, not as the default.
    text.replace(QChar(u'\0'), u' ');
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.mid(first, last - first);
}

Result<void> writeSetting(const QString& section, const QString& valueName, const QString& value)
{
    QSettings settings(settingsOrganisation, settingsApplication);
    if (!settings.isWritable())
        return Failure{u"The settings file cannot be written."_s, settings.fileName()};
    settings.setValue(settingKey(section, valueName), value);
    // Writes the value out now, so that status() below can report a failed save.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return Failure{u"The settings file could not be saved."_s, settings.fileName()};
    return success();
}
