#include "generation/RecordFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLockFile>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString folderPrefix = u"quillmere-records-"_s;
const QString lockSuffix = u".lock"_s;

// A lock on a record folder. Age never makes it stale: a run may keep a contract open for days.
// Only a lock whose program is no longer running is.
std::unique_ptr<QLockFile> folderLock(const QString& folder)
{
    auto lock = std::make_unique<QLockFile>(folder + lockSuffix);
    lock->setStaleLockTime(0);
    return lock;
}

// This run's folder and its lock; the folder goes with the object, when the program ends.
class RunFolder {
public:
    ~RunFolder() { remove(); }

    Result<QString> folder()
    {
        if (!m_path.isEmpty() && QFileInfo(m_path).isDir())
            return m_path;
        remove();
        const QDir temp(QDir::tempPath());
        // The lock comes first: a start that finds the folder finds it locked.
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString path = temp.filePath(
                folderPrefix + u"%1-%2"_s.arg(QString::number(QCoreApplication::applicationPid()),
                                              QString::number(++m_made)));
            std::unique_ptr<QLockFile> lock = folderLock(path);
            if (!lock->tryLock(0))
                continue;
            if (QFileInfo::exists(path)) {
                // Left by an earlier run of the same process number; not ours to reuse.
                continue;
            }
            if (!temp.mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
                return Failure{u"The folder for the temporary record files could not be made."_s,
                               path};
            m_path = path;
            m_lock = std::move(lock);
            return m_path;
        }
        return Failure{u"No free name for the folder of the temporary record files."_s,
                       temp.path()};
    }

    void remove()
    {
        if (!m_path.isEmpty())
            QDir(m_path).removeRecursively();
        m_path.clear();
        m_lock.reset();
    }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    int m_made = 0;
};

RunFolder& runFolder()
{
    static RunFolder folder;
    return folder;
}

} // namespace

Result<QString> recordFileFolder()
{
    return runFolder().folder();
}

void removeRecordFileFolder()
{
    runFolder().remove();
}

void removeLeftoverRecordFiles(const QString& tempFolder)
{
    const QDir temp(tempFolder);
    // Every folder and every lock of the pattern: a lock without its folder is a run killed
    // between the two.
    QStringList paths;
    for (const QFileInfo& entry :
         temp.entryInfoList({folderPrefix + u'*'}, QDir::Dirs | QDir::Files | QDir::Hidden |
                                                       QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        QString path = entry.absoluteFilePath();
        if (entry.isFile()) {
            if (!path.endsWith(lockSuffix))
                continue;
            path.chop(lockSuffix.size());
        }
        if (!paths.contains(path))
            paths << path;
    }
    for (const QString& path : std::as_const(paths)) {
        std::unique_ptr<QLockFile> lock = folderLock(path);
        // Held by a running program (another instance, or this run): its files stay.
        if (!lock->tryLock(0))
            continue;
        QDir(path).removeRecursively();
        lock->unlock();
    }
}
