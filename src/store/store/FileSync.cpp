#include "store/FileSync.h"

#include <QFile>
#include <QFileInfo>

// The one place where the program asks the system directly: Qt has no call that flushes a file
// it did not write itself, nor one that renames without ever replacing.
#ifdef Q_OS_WIN
#include <QDir>

#include <system_error>

#include <windows.h>

bool syncFileToDisk(const QString& path)
{
    // Windows keeps no separate folder entry to flush; flushing the file is enough.
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool flushed = FlushFileBuffers(file) != 0;
    CloseHandle(file);
    return flushed;
}

bool syncFileContentToDisk(const QString& path)
{
    return syncFileToDisk(path);
}

bool syncFolderToDisk(const QString&)
{
    return true;
}

NoReplaceRename renameWithoutReplacing(const QString& from, const QString& to, QString* error)
{
    // Without MOVEFILE_REPLACE_EXISTING the move never replaces, in one step.
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                    reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()), 0))
        return NoReplaceRename::Done;
    const DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)
        return NoReplaceRename::NameTaken;
    if (error)
        *error = QString::fromStdString(std::system_category().message(int(code)));
    return NoReplaceRename::Failed;
}

int createUnnamedFile(const QString&)
{
    return -1;
}

NoReplaceRename nameUnnamedFile(int, const QString&, QString* error)
{
    if (error)
        *error = QStringLiteral("files without a name are not known here");
    return NoReplaceRename::Failed;
}

bool syncDescriptorToDisk(int)
{
    return false;
}

bool syncFileSystemToDisk(const QString&)
{
    return false;
}

#else
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool syncDescriptorOf(const QString& path, int flags)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), flags);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

} // namespace

bool syncFileToDisk(const QString& path)
{
    return syncFileContentToDisk(path) && syncFolderToDisk(QFileInfo(path).absolutePath());
}

bool syncFileContentToDisk(const QString& path)
{
    return syncDescriptorOf(path, O_RDONLY);
}

bool syncFolderToDisk(const QString& folder)
{
    return syncDescriptorOf(folder, O_RDONLY | O_DIRECTORY);
}

namespace {

NoReplaceRename failedWith(int code, QString* error)
{
    if (code == EEXIST)
        return NoReplaceRename::NameTaken;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
    return NoReplaceRename::Failed;
}

// What a file system answers when it does not know a way of renaming or linking at all.
bool unsupported(int code)
{
    return code == EINVAL || code == ENOSYS || code == EOPNOTSUPP || code == EPERM;
}

} // namespace

NoReplaceRename renameWithoutReplacing(const QString& from, const QString& to, QString* error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return NoReplaceRename::Done;
    if (!unsupported(errno))
        return failedWith(errno, error);
#endif
    // A hard link is made only under a free name; the temporary name then goes.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return NoReplaceRename::Done;
    }
    if (!unsupported(errno))
        return failedWith(errno, error);
    // Neither (a FAT stick, some network shares): the name is claimed by creating it, which only
    // one program can, and the complete file is renamed over that claim.
    const int claim =
        ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (claim < 0)
        return failedWith(errno, error);
    ::close(claim);
    if (::rename(source.constData(), target.constData()) == 0)
        return NoReplaceRename::Done;
    const int code = errno;
    ::unlink(target.constData());
    return failedWith(code, error);
}
namespace {

QByteArray descriptorPath(int descriptor)
{
    return "/proc/self/fd/" + QByteArray::number(descriptor);
}

} // namespace

int createUnnamedFile(const QString& folder)
{
#ifdef O_TMPFILE
    // The permissions any new file gets, as QFile gives them.
    const int descriptor = ::open(QFile::encodeName(folder).constData(),
                                  O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return -1;
    // The name is given through the descriptor's entry under /proc, which a sandbox may lack.
    if (::access(descriptorPath(descriptor).constData(), F_OK) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
#else
    static_cast<void>(folder);
    return -1;
#endif
}

NoReplaceRename nameUnnamedFile(int descriptor, const QString& to, QString* error)
{
    // A link is made only under a free name.
    if (::linkat(AT_FDCWD, descriptorPath(descriptor).constData(), AT_FDCWD,
                 QFile::encodeName(to).constData(), AT_SYMLINK_FOLLOW) == 0)
        return NoReplaceRename::Done;
    return failedWith(errno, error);
}

bool syncDescriptorToDisk(int descriptor)
{
    return ::fsync(descriptor) == 0;
}

bool syncFileSystemToDisk(const QString& path)
{
#ifdef Q_OS_LINUX
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::syncfs(descriptor) == 0;
    ::close(descriptor);
    return synced;
#else
    Q_UNUSED(path);
    return false;
#endif
}
#endif
