#include "store/WorkingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QString lockSuffix = u".lock"_s;

// A hold on `path` that judges an earlier lock by its process alone: a backup or a long export
// may keep its file for minutes, and Qt's default takes a lock older than 30 seconds for stale.
std::unique_ptr<QLockFile> holdFor(const QString& path)
{
    auto hold = std::make_unique<QLockFile>(workingFileLock(path));
    hold->setStaleLockTime(std::chrono::milliseconds::zero());
    return hold;
}

} // namespace

QString workingFileLock(const QString& path)
{
    return path + lockSuffix;
}

WorkingFile::WorkingFile() = default;
WorkingFile::~WorkingFile()
{
    release();
}
WorkingFile::WorkingFile(WorkingFile&&) noexcept = default;
WorkingFile& WorkingFile::operator=(WorkingFile&& other) noexcept
{
    if (this != &other) {
        release();
        m_path = std::move(other.m_path);
        m_hold = std::move(other.m_hold);
    }
    return *this;
}

bool WorkingFile::claim(const QString& path, bool create, QString* error)
{
    release();
    std::unique_ptr<QLockFile> hold = holdFor(path);
    if (!hold->tryLock(std::chrono::milliseconds::zero())) {
        if (error) {
            switch (hold->error()) {
            case QLockFile::LockFailedError:
                *error = u"another program holds the name"_s;
                break;
            case QLockFile::PermissionError:
                *error = u"the folder does not allow new files"_s;
                break;
            default:
                *error = u"no file could be made in the folder"_s;
                break;
            }
        }
        return false;
    }
    if (create) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (error)
                *error = file.errorString();
            return false; // the hold unlocks with it
        }
    } else if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        if (error)
            *error = u"a file of that name exists already"_s;
        return false;
    }
    m_path = path;
    m_hold = std::move(hold);
    return true;
}

void WorkingFile::release()
{
    if (m_hold)
        m_hold->unlock();
    m_hold.reset();
    m_path.clear();
}

QStringList removeLeftoverWorkingFiles(const QString& folder, const QRegularExpression& pattern)
{
    const QDir dir(folder);
    const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern.pattern()),
                                   pattern.patternOptions());
    QStringList candidates;
    const QStringList names =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        // A lock whose working file is gone already still names it.
        const QString working = name.endsWith(lockSuffix) ? name.chopped(lockSuffix.size()) : name;
        if (whole.match(working).hasMatch() && !candidates.contains(working))
            candidates.append(working);
    }

    QStringList removed;
    for (const QString& name : std::as_const(candidates)) {
        const QString path = dir.filePath(name);
        std::unique_ptr<QLockFile> hold = holdFor(path);
        // Taken only when no lock is there or its process has gone: a live run keeps its file.
        if (!hold->tryLock(std::chrono::milliseconds::zero()))
            continue;
        for (const QString& file : {path, path + u"-journal"_s, path + u"-wal"_s, path + u"-shm"_s}) {
            if (QFile::remove(file))
                removed.append(file);
        }
        hold->unlock();
    }
    return removed;
}
