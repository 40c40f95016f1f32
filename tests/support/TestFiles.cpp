#include "TestFiles.h"

#include "store/Store.h"
#include "store/StoreFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>

using namespace Qt::StringLiterals;

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QStringList typesOf(const QString& path)
{
    Store store;
    if (!store.open(path, Store::Access::ReadOnly))
        return {u"<unreadable>"_s};
    return listContractTypes(store).valueOr({u"<unreadable>"_s});
}

qint64 endedProcessId()
{
    QProcess ended;
    ended.start(u"true"_s, QStringList());
    if (!ended.waitForStarted())
        return 0;
    const qint64 pid = ended.processId();
    if (!ended.waitForFinished())
        return 0;
    return pid;
}

bool writeStaleLock(const QString& path, qint64 endedPid)
{
    // A lock of this process, taken and read back, gives the text a lock file holds.
    const QString samplePath = QFileInfo(path).dir().filePath(u"sample.lock"_s);
    QByteArray lockText;
    {
        QLockFile sample(samplePath);
        if (!sample.tryLock(0))
            return false;
        QFile file(samplePath);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        lockText = file.readAll();
    }
    lockText.replace(0, lockText.indexOf('\n'), QByteArray::number(endedPid));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(lockText) == lockText.size();
}
