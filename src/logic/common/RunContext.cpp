#include "common/RunContext.h"

#include "store/StoreBackup.h"
#include "store/UserInfo.h"

using namespace Qt::StringLiterals;

RunContext::RunContext()
{
    m_store.setBeforeChange([this](Store& store) { makeDailyBackup(store); });
}

QDateTime RunContext::now() const
{
    if (m_timeClock)
        return m_timeClock();
    return QDateTime(today(), QTime::currentTime());
}

Store::BeforeChange RunContext::beforeStoreChange()
{
    return [this](Store& store) { makeDailyBackup(store); };
}

void RunContext::makeDailyBackup(Store& store)
{
    if (!m_dailyBackups || store.path().isEmpty())
        return;
    const QDateTime time = now();
    const QString path = store.path();
    if (m_dailyBackupDay.value(path) == time.date())
        return;
    // Settled for the day whatever happens: a copy that failed is not tried again before every
    // further change, which would make each of them wait.
    m_dailyBackupDay.insert(path, time.date());
    const Result<std::optional<QString>> made = ::makeDailyBackup(path, time);
    if (made || m_backupFailureTold)
        return;
    m_backupFailureTold = true;
    if (m_backupFailed)
        m_backupFailed(backupsFolder(path), made.failure());
}

Result<QString> RunContext::restoreStore(const QString& backupPath)
{
    const QString path = m_store.path();
    if (path.isEmpty())
        return Failure{u"No store is open."_s, {}};
    // The restore holds the store on a connection of its own; closing the run's connection
    // leaves nothing of this window (a statement not yet finished) holding the store meanwhile,
    // and reopening reads the restored office profile.
    m_store.close();
    const Result<QString> restored = restoreStoreFile(path, backupPath, now());
    const Result<void> reopened = openStore(path);
    if (!restored)
        return restored;
    if (!reopened)
        return reopened.failure();
    return restored;
}

Result<void> RunContext::openStore(const QString& path)
{
    m_dataPath = path;
    if (Result<void> opened = m_store.open(path, m_storeAccess); !opened)
        return opened;
    const Result<OfficeProfileRow> row = readOfficeProfile(m_store);
    if (!row) {
        m_store.close();
        return row.failure();
    }
    m_exportConfigured = row->fpath.has_value() && !row->fpath->isEmpty();
    return success();
}
