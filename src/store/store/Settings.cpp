#include "store/Settings.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

QString settingKey(const QString& section, const QString& valueName)
{
    return section.isEmpty() ? valueName : section + u'/' + valueName;
}

} // namespace

QString readSetting(const QString& section, const QString& valueName, const QString& defaultValue)
{
    // The status is not consulted: a line the settings file's format does not allow elsewhere in
    // the file sets it, yet the value asked for may have been read perfectly well.
    const QSettings settings(settingsOrganisation, settingsApplication);
    const QVariant value = settings.value(settingKey(section, valueName));
    // Only a plain text counts; a list or any other kind of value reads as missing.
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray)
        return defaultValue;

    QString text = value.toString();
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
    const QString key = settingKey(section, valueName);
    settings.setValue(key, value);
    settings.sync();
    // The status may tell of a line it could not read elsewhere in the file, and says nothing
    // about this value: the write counts as done when a fresh reading of the file gives it back.
    const QSettings written(settingsOrganisation, settingsApplication);
    const QVariant readBack = written.value(key);
    if (readBack.typeId() != QMetaType::QString || readBack.toString() != value)
        return Failure{u"The settings file could not be saved."_s, settings.fileName()};
    return success();
}
