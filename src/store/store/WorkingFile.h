#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;
class QRegularExpression;

// A hidden file in which a run builds a store, a backup or an export before renaming it to its
// final name. While the run lives, it holds the file through a lock file beside it ("<name>.lock",
// with the process id, host and program name in it). A run that is killed leaves both behind;
// the next run of the same kind into that folder finds the lock stale (its process gone) and
// removes the leftover with removeLeftoverWorkingFiles(). A file whose run is still going is never
// touched.
class WorkingFile {
public:
    WorkingFile();
    ~WorkingFile();
    WorkingFile(WorkingFile&&) noexcept;
    WorkingFile& operator=(WorkingFile&&) noexcept;
    WorkingFile(const WorkingFile&) = delete;
    WorkingFile& operator=(const WorkingFile&) = delete;

    // Holds the name `path` for this run: the lock first, so that no other run ever sees the file
    // unheld, then, when `create` is set, the file itself, made empty and exclusively with the
    // permissions any new file gets. False, holding nothing, when the name is taken or either file
    // cannot be made; `error` then says why.
    bool claim(const QString& path, bool create, QString* error = nullptr);

    const QString& path() const { return m_path; }
    bool isHeld() const { return static_cast<bool>(m_hold); }

    // Lets go of the name (removes the lock file) without touching the file itself: the run has
    // renamed it into place or removed it.
    void release();

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_hold;
};

// The lock file that holds the working file `path`.
QString workingFileLock(const QString& path);

// Removes from `folder` the working files that runs stopped on their way left behind: every file
// whose whole name `pattern` matches and whose lock no running program holds, together with the
// engine's companion files (-journal, -wal, -shm) and the stale lock. Returns the paths removed.
QStringList removeLeftoverWorkingFiles(const QString& folder, const QRegularExpression& pattern);
