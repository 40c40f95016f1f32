#include "store/FileSync.h"

#include <QFile>
#include <QFileInfo>

// The one place where the program asks the system directly: Qt has no call that flushes a file
// it did not write itself.
#ifdef Q_OS_WIN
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

#else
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
    return syncDescriptorOf(path, O_RDONLY) &&
           syncDescriptorOf(QFileInfo(path).absolutePath(), O_RDONLY | O_DIRECTORY);
}
#endif
