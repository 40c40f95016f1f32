#pragma once

#include "store/FileSync.h"
#include "store/Result.h"
#include "store/WorkingFile.h"

#include <QFile>
#include <QString>

#include <functional>

// A file of an export, written without a name in the folder of its final name and given that
// name only once it is complete and on the disk, so that a reader never sees half a contract. The
// name is given in one step that never replaces a file (nameUnnamedFile()): when another
// program, such as a second run into the same folder, took the name after it was chosen, the next
// name the caller offers goes instead. A file not committed, or a run killed, leaves nothing.
// Where the file system has no files without a name, the file is written under a hidden temporary
// name instead and renamed (renameWithoutReplacing()); a file not committed is removed with the
// object, and the hidden file of a run that was killed is removed by the first export of a later
// run into that folder (see WorkingFile).
class NewFile {
public:
    NewFile() = default;
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Creates the file, without a name or under a temporary one beside `path`, with the
    // permissions any new file gets.
    Result<void> open(const QString& path);
    // Where the content goes, between open() and commit().
    QFile& device() { return m_file; }
    // How much has been written so far.
    qint64 size() const { return m_file.size(); }

    // Whether commit() also writes the folder's new entry to the disk, or leaves that to the
    // caller, who syncs the folder once after several commits (syncFolderToDisk()).
    enum class FolderSync { Now, ByCaller };
    // Whether commit() writes the file's content to the disk itself, or the caller has done so
    // already, for many files at once: flush() each, then syncFileSystemToDisk() once.
    enum class ContentSync { Now, DoneByCaller };

    // Hands everything written so far to the system, so that a sync of the whole file system
    // takes it. On a failure the file is dropped.
    Result<void> flush();

    // Writes the file to the disk and gives it its name: the path given to open(), or, when that
    // name is taken, the first of `nextPath()`'s answers that is free (none when it is empty).
    // The content is on the disk before the name shows it, so the file is whole or absent after a
    // crash. Returns the name the file got.
    Result<QString> commit(const std::function<QString()>& nextPath = {},
                           FolderSync folderSync = FolderSync::Now,
                           ContentSync contentSync = ContentSync::Now);
    // Drops the temporary file.
    void cancel();

private:
    Result<QString> commitUnnamed(const std::function<QString()>& nextPath, FolderSync folderSync,
                                  ContentSync contentSync);
    // Gives the written file the first free name of m_path and `nextPath()`'s answers:
    // `giveName` tries one name, and `named` lets go of what held the file once one is taken.
    Result<QString> takeFreeName(
        const std::function<NoReplaceRename(const QString& path, QString* error)>& giveName,
        const std::function<void()>& named, const std::function<QString()>& nextPath,
        FolderSync folderSync);
    // Removes the leftovers of stopped exports from `folder`, the first time this process writes
    // there.
    static void removeLeftoversOnce(const QString& folder);

    QString m_path;
    WorkingFile m_hold;
    QFile m_file;
    bool m_unnamed = false; // m_file has no name yet
};
