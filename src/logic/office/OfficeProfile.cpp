/*
 * Converts the office profile between the dialog's plain texts and the store's row, and brings
 * typed file locations into one fixed form. normalizedStorePath() builds on absoluteStorePath(),
 * so both treat empty and server texts alike.
 */
#include "office/OfficeProfile.h"

#include "store/StoreLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Only a truly empty text is replaced; one that is already a space passes unchanged, so converting
// twice gives the same row.
QString spaceIfEmpty(const QString& text)
{
    return text.isEmpty() ? u" "_s : text;
}

} // namespace

OfficeProfile profileFromRow(const OfficeProfileRow& row)
{
    return OfficeProfile{textOrEmpty(row.fname), textOrEmpty(row.fadd1),
                         textOrEmpty(row.fadd2), textOrEmpty(row.fphone),
                         textOrEmpty(row.fpath), textOrEmpty(row.identifier)};
}

OfficeProfileRow rowFromProfile(const OfficeProfile& profile)
{
    OfficeProfileRow row;
    row.fname = spaceIfEmpty(profile.name);
    row.fadd1 = spaceIfEmpty(profile.address1);
    row.fadd2 = spaceIfEmpty(profile.address2);
    row.fphone = spaceIfEmpty(profile.phone);
    if (!profile.exportPath.isEmpty())
        row.fpath = profile.exportPath;
    row.identifier = spaceIfEmpty(profile.identifier);
    return row;
}

QString absoluteStorePath(const QString& text)
{
    const QString path = text.trimmed();
    // A server text names no file, so it is only trimmed and never joined to the current folder.
    if (path.isEmpty() || StoreLocation::isServerText(path))
        return path;
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
}

QString normalizedStorePath(const QString& text)
{
    QString path = absoluteStorePath(text);
    if (path.isEmpty() || StoreLocation::isServerText(path))
        return path;
    // The ending is added, not exchanged: "office.old" becomes "office.old.dkt", while
    // "office.MDB" stays.
    if (!path.endsWith(defaultStoreExtension, Qt::CaseInsensitive) &&
        !path.endsWith(u".mdb"_s, Qt::CaseInsensitive))
        path += defaultStoreExtension;
    return path;
}

Result<void> checkExportFile(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return success();
    if (info.isDir())
        return Failure{u"It is a folder, not a file."_s, path};
    QFile file(path);
    // Opening the file is the test itself, and it yields the system's reason; the file closes
    // again when `file` goes out of scope.
    if (!file.open(QIODevice::ReadOnly))
        return Failure{file.errorString(), path};
    return success();
}
