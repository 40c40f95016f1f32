#pragma once

#include <QString>

// Asks the system to write the file at `path`, and the folder entry of its name, to the disk
// before returning, so that a file renamed into place is still whole after a power cut. The
// engine leaves the copies it writes with VACUUM INTO unsynced. False when the system refused.
bool syncFileToDisk(const QString& path);

// The two halves of syncFileToDisk(): the file's content alone, and the entries of a folder (the
// names renamed into it). A run that renames many synced files into one folder syncs the folder
// once after the last rename.
bool syncFileContentToDisk(const QString& path);
bool syncFolderToDisk(const QString& folder);

// Writes everything of the file system that holds `path` that is still waiting for the disk, the
// content of every file there (other programs' too), in one go (Linux's syncfs): a run that wrote
// many files makes them all durable at once instead of one by one, with one commit of the file
// system's journal. False where the system has no such call or refused; the caller then syncs each
// file.
bool syncFileSystemToDisk(const QString& path);

// How giving a complete file its final name came out.
enum class NoReplaceRename {
    Done,      // the file has the name now
    NameTaken, // a file or folder of that name exists; nothing changed
    Failed,    // the system refused for another reason, which `error` tells
};

// Gives the file `from` the name `to` (in the same folder) in one step that never replaces
// anything under `to`, not even a file that appeared a moment before: Linux's renameat2 with
// RENAME_NOREPLACE, or, where the file system has no such rename, a hard link to the name that
// only a free name takes; where it has neither, the name is claimed by creating it exclusively
// and the file then renamed over its own claim. Qt's QFile::rename checks the name first and
// copies when a rename fails, so it neither promises this nor stays one step.
NoReplaceRename renameWithoutReplacing(const QString& from, const QString& to,
                                       QString* error = nullptr);

// A new file without a name in `folder`, open for writing (a descriptor), that only
// nameUnnamedFile() makes visible: a run that ends before that leaves nothing behind, so such a
// file needs neither a temporary name nor a hold on it. -1 where the system or the file system
// has no such files (Windows, FAT, some network shares); the caller then writes under a temporary
// name.
int createUnnamedFile(const QString& folder);
// Gives the unnamed file `descriptor` the name `to` in one step that never replaces anything
// there, as renameWithoutReplacing() does.
NoReplaceRename nameUnnamedFile(int descriptor, const QString& to, QString* error = nullptr);
// Writes the content of the open file `descriptor` to the disk. False when the system refused.
bool syncDescriptorToDisk(int descriptor);
