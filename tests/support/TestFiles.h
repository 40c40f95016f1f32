#pragma once

#include <QString>
#include <QStringList>

// The files of `folder` (hidden ones too), by name.
QStringList filesIn(const QString& folder);

// The contract types of the store file at `path`; {"<unreadable>"} when it cannot be read.
QStringList typesOf(const QString& path);

// The id of a process that has run and ended; 0 when none could be run.
qint64 endedProcessId();

// Writes a lock file at `path` as a run killed while holding it leaves it: a lock naming the
// ended process `endedPid`. Whether it could be written.
bool writeStaleLock(const QString& path, qint64 endedPid);
