#pragma once

#include "store/Result.h"

#include <QDir>
#include <QString>

// Temporary record files hold clients' personal data. Each run keeps its record files in a folder
// of its own under the temporary folder ("quillmere-records-<pid>-<n>"), next to a lock file of
// the same name with ".lock" added, which the run holds while it lives. The folder goes when the
// run ends in any ordinary way; a folder that a killed run left behind is removed by a later
// start, once no running program holds its lock.

// The folder of this run's record files; made and locked on first use, under the temporary
// folder of that moment.
Result<QString> recordFileFolder();

// Removes this run's folder with every record file in it and releases its lock; the next
// recordFileFolder() makes a new one. Runs by itself when the program ends.
void removeRecordFileFolder();

// Removes from `tempFolder` the record folders, and their locks, of runs that have ended without
// removing them; those of running programs, this one's included, stay.
void removeLeftoverRecordFiles(const QString& tempFolder = QDir::tempPath());
