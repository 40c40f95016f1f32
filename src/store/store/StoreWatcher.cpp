#include "store/StoreWatcher.h"

#include "store/Store.h"
#include "store/StoreDialect.h"

#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// A notification's text: what changed, then the type's name.
const QString listChange = u"types:"_s;
const QString rowsChange = u"rows:"_s;

} // namespace

Result<void> announceContractTypeChange(Store& store, ContractTypeChange change,
                                        const QString& type)
{
    const QString statement = store.dialect().changeNoticeStatement();
    if (statement.isEmpty())
        return success();
    return store.exec(statement,
                      {(change == ContractTypeChange::List ? listChange : rowsChange) + type});
}

StoreWatcher::StoreWatcher(Store& store, QObject* parent) : QObject(parent), m_store(store)
{
    connect(&m_timer, &QTimer::timeout, this, &StoreWatcher::follow);
}

StoreWatcher::~StoreWatcher() = default;

void StoreWatcher::start(int milliseconds)
{
    m_timer.start(milliseconds);
    follow();
}

void StoreWatcher::stop()
{
    m_timer.stop();
}

void StoreWatcher::lookNow()
{
    follow();
}

void StoreWatcher::follow()
{
    // What runs inside a transaction of this program's own is left to finish first.
    if (!m_store.isOpen() || m_store.inTransaction())
        return;

    if (m_store.connectionNumber() != m_connection) {
        // Opened again: another store, or the same one restored, which the windows read afresh.
        const bool reopened = m_connection != 0;
        const QString channelQuery = m_store.dialect().changeChannelQuery();
        if (!channelQuery.isEmpty()) {
            QString channel;
            if (Result<QSqlQuery> named = m_store.query(channelQuery); named && named->next())
                channel = named->value(0).toString();
            // Should the server not answer now, the next tick tries again.
            if (channel.isEmpty() ||
                !m_store.listen(channel, this, [this](const QString& text, bool ownCommit) {
                    noticeArrived(text, ownCommit);
                }))
                return;
        }
        m_connection = m_store.connectionNumber();
        m_counter.reset();
        if (reopened)
            everythingChanged();
    }

    const QString counterQuery = m_store.dialect().changeCounterQuery();
    if (counterQuery.isEmpty())
        return;
    // The counter is read under a shared lock. While another program holds the file to itself
    // (a long commit, a restore), this tick gives up at once rather than hold the window for the
    // busy wait; the next tick looks again.
    const StoreDialect& dialect = m_store.dialect();
    std::optional<qint64> counter;
    if (m_store.exec(dialect.busyWaitStatement(0))) {
        if (Result<QSqlQuery> read = m_store.query(counterQuery); read && read->next())
            counter = read->value(0).toLongLong();
        static_cast<void>(m_store.exec(dialect.busyWaitStatement(Store::busyWait())));
    }
    if (!counter)
        return;
    const bool changed = m_counter && *m_counter != *counter;
    m_counter = counter;
    if (changed)
        everythingChanged();
}

void StoreWatcher::noticeArrived(const QString& text, bool ownCommit)
{
    // This program's own changes on the connection watched are known to the window that made
    // them; a store file's counter leaves them out as well.
    if (ownCommit)
        return;
    if (text.startsWith(listChange)) {
        emit contractTypesChanged();
        emit contractTypeChanged(text.mid(listChange.size()));
    } else if (text.startsWith(rowsChange)) {
        emit contractTypeChanged(text.mid(rowsChange.size()));
    }
}

void StoreWatcher::everythingChanged()
{
    emit contractTypesChanged();
    emit contractTypeChanged(QString());
}
