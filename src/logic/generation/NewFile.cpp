#include "generation/NewFile.h"

#include "store/FileSync.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// Names tried before the folder is taken to refuse new files for another reason.
constexpr int temporaryAttempts = 16;
// Other programs taking the offered names one after the other, before the export gives up.
constexpr int takenNamesAccepted = 10000;

Failure writeFailure(const QString& path, const QString& reason)
{
    return Failure{
        u"The file %1 could not be written: %2"_s.arg(QDir::toNativeSeparators(path), reason),
        path};
}

} // namespace

NewFile::~NewFile()
{
    cancel();
}

Result<void> NewFile::open(const QString& path)
{
    cancel();
    m_path = path;
    const QFileInfo target(path);
    removeLeftoversOnce(target.absolutePath());
    if (const int unnamed = createUnnamedFile(target.absolutePath()); unnamed >= 0) {
        if (m_file.open(unnamed, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            m_unnamed = true;
            return success();
        }
#ifndef Q_OS_WIN
        ::close(unnamed);
#endif
    }
    // A hidden name of its own beside the final one, held for this run; created exclusively, as
    // a new file is.
    QString reason;
    for (int attempt = 0; attempt < temporaryAttempts; ++attempt) {
        const QString candidate = target.dir().filePath(u".%1.%2.part"_s.arg(
            target.fileName(), QString::number(QRandomGenerator::global()->generate(), 16)));
        if (!m_hold.claim(candidate, false, &reason)) {
            if (!target.dir().exists())
                break;
            continue;
        }
        m_file.setFileName(candidate);
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return success();
        reason = m_file.errorString();
        m_hold.release();
        if (m_file.error() != QFileDevice::OpenError || !target.dir().exists())
            break;
    }
    m_file.setFileName(QString());
    return writeFailure(path, reason);
}

Result<void> NewFile::flush()
{
    if (!m_file.isOpen())
        return writeFailure(m_path, u"it was never begun."_s);
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError) {
        const Failure failure = writeFailure(m_path, m_file.errorString());
        cancel();
        return failure;
    }
    return success();
}

Result<QString> NewFile::commit(const std::function<QString()>& nextPath, FolderSync folderSync,
                                ContentSync contentSync)
{
    if (!m_file.isOpen())
        return writeFailure(m_path, u"it was never begun."_s);
    if (m_unnamed)
        return commitUnnamed(nextPath, folderSync, contentSync);
    const QString temporary = m_file.fileName();
    const bool flushed = m_file.flush();
    m_file.close();
    if (!flushed || m_file.error() != QFileDevice::NoError) {
        const Failure failure = writeFailure(m_path, m_file.errorString());
        cancel();
        return failure;
    }
    // Whole on the disk before any name shows it.
    if (contentSync == ContentSync::Now)
        syncFileContentToDisk(temporary);

    return takeFreeName(
        [&](const QString& path, QString* error) {
            return renameWithoutReplacing(temporary, path, error);
        },
        [this] {
            m_file.setFileName(QString());
            m_hold.release();
        },
        nextPath, folderSync);
}

Result<QString> NewFile::commitUnnamed(const std::function<QString()>& nextPath,
                                       FolderSync folderSync, ContentSync contentSync)
{
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError) {
        const Failure failure = writeFailure(m_path, m_file.errorString());
        cancel();
        return failure;
    }
    // Whole on the disk before any name shows it.
    if (contentSync == ContentSync::Now)
        syncDescriptorToDisk(m_file.handle());

    return takeFreeName(
        [this](const QString& path, QString* error) {
            return nameUnnamedFile(m_file.handle(), path, error);
        },
        [this] { cancel(); }, nextPath, folderSync);
}

Result<QString> NewFile::takeFreeName(
    const std::function<NoReplaceRename(const QString& path, QString* error)>& giveName,
    const std::function<void()>& named, const std::function<QString()>& nextPath,
    FolderSync folderSync)
{
    QString path = m_path;
    for (int taken = 0; taken <= takenNamesAccepted; ++taken) {
        QString error;
        switch (giveName(path, &error)) {
        case NoReplaceRename::Done:
            named();
            // The new name itself on the disk, so that a file once named stays after a power cut.
            if (folderSync == FolderSync::Now)
                syncFolderToDisk(QFileInfo(path).absolutePath());
            return path;
        case NoReplaceRename::NameTaken:
            if (!nextPath)
                break;
            path = nextPath();
            continue;
        case NoReplaceRename::Failed:
            cancel();
            return writeFailure(path, error);
        }
        break;
    }
    cancel();
    return writeFailure(path, u"a file of that name exists already."_s);
}

void NewFile::cancel()
{
    if (m_unnamed) {
        // Closing is all: a file without a name goes with its last descriptor.
        m_file.close();
        m_unnamed = false;
        return;
    }
    if (!m_file.fileName().isEmpty()) {
        m_file.close();
        m_file.remove();
        m_file.setFileName(QString());
    }
    m_hold.release();
}

void NewFile::removeLeftoversOnce(const QString& folder)
{
    // The hidden files of exports that were stopped on their way: ".<name>.<hex>.part".
    static const QRegularExpression leftover(u"\\..+\\.[0-9a-f]{1,8}\\.part"_s);
    static QMutex cleaning;
    static QSet<QString> cleaned;
    const QMutexLocker locker(&cleaning);
    if (cleaned.contains(folder))
        return;
    cleaned.insert(folder);
    removeLeftoverWorkingFiles(folder, leftover);
}
