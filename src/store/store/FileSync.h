#pragma once

#include <QString>

// Asks the system to write the file at `path`, and the folder entry of its name, to the disk
// before returning, so that a file renamed into place is still whole after a power cut. The
// engine leaves the copies it writes with VACUUM INTO unsynced. False when the system refused.
bool syncFileToDisk(const QString& path);
