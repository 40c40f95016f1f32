/*
 * Keeps one Qt SQL connection per Store object under a name of its own, and turns what the engine
 * reports into Result and Failure values. open() picks the dialect from the parsed location,
 * connects, then runs the dialect's session statements; later statements look the connection up by
 * name through database(). m_transactionDepth decides whether transaction(), commit() and
 * rollback() act on the real transaction or on a savepoint inside it. StoreTransaction wraps those
 * three calls, so that leaving a scope early undoes the work. Query and database handles must be
 * gone before the connection is removed, which explains several scopes and resets here.
 */
#include "store/Store.h"

#include "store/ColumnValues.h"
#include "store/StoreDialect.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// open() reads this once and hands the same value to the connection options and the session
// statements, so a change made meanwhile cannot split them.
std::atomic<int> busyWaitMilliseconds{5000};

// Savepoints are numbered by the depth at which they begin: the first transaction inside an outer
// one starts at depth 1 and is nested_1, the next inside that is nested_2. commit() and rollback()
// lower the depth first to arrive at the same name.
QString savepointName(int depth)
{
    return u"nested_%1"_s.arg(depth);
}

// Qt keeps connections in a table by name, and adding one under a name in use replaces the old
// one, so each Store needs a name no other has.
QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return u"quillmere-store-%1"_s.arg(++counter);
}

// Counts from 1, which leaves 0 free to mean that no connection is open.
quint64 nextConnectionNumber()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}

// Leaves the fourth field of the rule false; a column that needs it true, as Fname in
// createSchema(), spells its rule out instead.
ColumnRule text(const QString& name, int width, bool ignoreCase = false)
{
    return {name, ColumnRule::Type::Text, width, false, ignoreCase};
}

ColumnRule longNumber(const QString& name)
{
    return {name, ColumnRule::Type::Long};
}

} // namespace

Failure damagedStoreFailure(const QString& path, const QString& reason)
{
    // Both texts go in through one arg() call, so a path that itself contains %2 is not filled in
    // by the reason.
    return Failure{u"The store file '%1' is damaged: %2"_s.arg(path, reason), path,
                   Failure::Kind::DamagedStore};
}

// For example, a"b becomes "a""b".
QString quoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

Store::Store() : m_connectionName(nextConnectionName()) {}

Store::~Store()
{
    close();
}

// The false keeps Qt from opening a closed connection as a side effect of asking for it; isOpen()
// would otherwise change what it reports.
QSqlDatabase Store::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

Result<void> Store::open(const QString& location, Access access)
{
    close();

    const Result<StoreLocation> parsed = StoreLocation::parse(location);
    if (!parsed)
        return parsed.failure();
    // SQLite would create a missing file; a store is only ever created by createStoreFile.
    if (parsed->isFile() && !QFileInfo(location).isFile())
        return Failure{u"The file '%1' does not exist."_s.arg(location), location};

    std::unique_ptr<StoreDialect> dialect = StoreDialect::forLocation(*parsed);
    const bool readOnly = access == Access::ReadOnly;
    const int busyWait = busyWaitMilliseconds.load();
    {
        // The handle lives in this block alone. Qt wants no handle left when a connection is
        // removed, so the failure paths below also empty db before they call removeDatabase().
        QSqlDatabase db = QSqlDatabase::addDatabase(dialect->driverName(), m_connectionName);
        if (!db.isValid()) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            return Failure{
                u"Qt's SQL driver %1 is not installed (on Debian: the package %2)."_s.arg(
                    dialect->driverName(),
                    parsed->isFile() ? u"libqt6sql6-sqlite"_s : u"libqt6sql6-psql"_s),
                parsed->text()};
        }
        dialect->configure(db, *parsed, readOnly, busyWait);
        if (!db.open()) {
            // Location and dialect are set for a moment only, because failure() takes the path and
            // the kind of the error from them. Both are cleared again below, so a failed open
            // leaves the store closed.
            m_location = *parsed;
            m_dialect = std::move(dialect);
            Failure failed = failure(db.lastError());
            failed.message = m_dialect->connectFailure(m_location, failed.message);
            m_dialect.reset();
            m_location = StoreLocation();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            return failed;
        }
    }
    m_location = *parsed;
    m_dialect = std::move(dialect);
    m_readOnly = readOnly;

    for (const QString& statement : m_dialect->sessionStatements(readOnly, busyWait)) {
        QSqlQuery query(database());
        if (!query.exec(statement)) {
            // Taken before close(), which clears the location the failure names. The query is then
            // emptied, since it too holds on to the connection.
            const Failure failed = failure(query);
            query = QSqlQuery();
            close();
            return failed;
        }
    }
    // Given out only once the session statements have run, so a connection that failed halfway
    // never gets a number.
    m_connectionNumber = nextConnectionNumber();
    return success();
}

// Does nothing when no connection is registered, so open() and the destructor can call it at any
// time. An open transaction is not committed here; the depth simply starts again from 0.
void Store::close()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        // The block ends this handle before removeDatabase() runs.
        QSqlDatabase db = database();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_location = StoreLocation();
    m_transactionDepth = 0;
    m_connectionNumber = 0;
}

bool Store::isOpen() const
{
    return database().isOpen();
}

const StoreDialect& Store::dialect() const
{
    // A closed store answers as a store file does; its statements fail anyway.
    static const std::unique_ptr<StoreDialect> fileDialect =
        StoreDialect::forLocation(StoreLocation());
    return m_dialect ? *m_dialect : *fileDialect;
}

Failure Store::failure(const QString& message) const
{
    return Failure{message, path()};
}

Failure Store::failure(const QSqlQuery& query) const
{
    return failure(query.lastError());
}

Failure Store::failure(const QSqlError& error) const
{
    const Failure::Kind kind = dialect().failureKind(error);
    // For a damaged file, a message that says so and names it.
    if (kind == Failure::Kind::DamagedStore)
        return damagedStoreFailure(path(), error.databaseText());
    Failure failed = failure(error.text());
    failed.kind = kind;
    // A store file in a folder that can only be read opens, but its first change cannot make the
    // journal beside it; the engine then says only that it could not open a file.
    if (kind == Failure::Kind::Other && m_location.isFile() &&
        error.databaseText().contains(u"unable to open"_s, Qt::CaseInsensitive)) {
        // The engine's text does not give the cause, so the file and its folder are both looked
        // at: either one being closed to writing makes the failure ReadOnly, otherwise it stays
        // Other.
        const QFileInfo file(path());
        if (!file.isWritable() || !QFileInfo(file.absolutePath()).isWritable())
            failed.kind = Failure::Kind::ReadOnly;
    }
    // A lock that did not clear within the busy wait is another connection's: the user is told
    // whose, with the engine's own words after.
    if (kind == Failure::Kind::StoreBusy) {
        failed.message = u"Another window or another workstation is using the store and did not "
                         "let go of it in time; nothing was changed.\n"_s +
                         error.text();
    }
    return failed;
}

void Store::setBusyWait(int milliseconds)
{
    busyWaitMilliseconds = milliseconds;
}

int Store::busyWait()
{
    return busyWaitMilliseconds.load();
}

Result<void> Store::exec(QSqlQuery& query)
{
    if (!query.exec())
        return failure(query);
    return success();
}

Result<void> Store::exec(const QString& statement, const QVariantList& values)
{
    QSqlQuery query(database());
    return run(query, statement, values);
}

Result<QSqlQuery> Store::query(const QString& statement, const QVariantList& values)
{
    QSqlQuery query(database());
    // Must be set before the statement runs to take effect. Rows are then not cached, and a caller
    // can go through them once only.
    query.setForwardOnly(true);
    if (const Result<void> ran = run(query, statement, values); !ran)
        return ran.failure();
    return query;
}

Result<QSqlQuery> Store::prepare(const QString& statement)
{
    QSqlQuery query(database());
    if (!query.prepare(statement))
        return failure(query);
    return query;
}

Result<void> Store::run(QSqlQuery& query, const QString& statement, const QVariantList& values)
{
    // Without values there is nothing to bind, and a server prepares no DROP or CREATE.
    if (values.isEmpty()) {
        if (!query.exec(statement))
            return failure(query);
        return success();
    }
    if (!query.prepare(statement))
        return failure(query);
    // Values are bound by position, so their order must be that of the placeholders in the
    // statement.
    for (const QVariant& value : values)
        query.addBindValue(value);
    return exec(query);
}

Result<QStringList> Store::tableNames()
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!query.exec(dialect().tableNamesQuery()))
        return failure(query);
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    // next() returns false both at the end of the rows and on an error; without this check a list
    // cut short would pass for a complete one.
    if (query.lastError().isValid())
        return failure(query);
    return names;
}

Result<bool> Store::hasTable(const QString& name)
{
    const Result<QStringList> names = tableNames();
    if (!names)
        return names.failure();
    // The comparison is made here rather than in SQL, so letter case is treated alike whichever
    // engine holds the store.
    return std::any_of(names->cbegin(), names->cend(), [&](const QString& table) {
        return table.compare(name, Qt::CaseInsensitive) == 0;
    });
}

Result<QString> Store::storedTableName(const QString& name)
{
    const Result<QStringList> names = tableNames();
    if (!names)
        return names.failure();
    QStringList matches;
    for (const QString& table : *names) {
        if (table.compare(name, Qt::CaseInsensitive) == 0)
            matches << table;
    }
    if (matches.size() > 1) {
        QStringList quoted;
        for (const QString& table : matches)
            quoted << u'"' + table + u'"';
        return failure(u"The store holds the tables %1, whose names differ only in letter case, "
                       "so which one \"%2\" means cannot be told. Rename all of them but one "
                       "with the store engine's own tools before using any of them."_s.arg(
                           quoted.join(u" and "_s), name));
    }
    // With no match the name goes back unchanged, and a statement using it then fails with the
    // engine's own missing-table error. With "contracts" asked for and "Contracts" stored, the
    // stored spelling is returned.
    return matches.isEmpty() ? name : matches.first();
}

Result<void> Store::createSchema()
{
    // Every early return below leaves the transaction uncommitted, and its destructor rolls back
    // the tables made so far.
    StoreTransaction transaction(*this);
    if (!transaction.begun())
        return transaction.begun();
    // The preamble comes first in the list, so it has run before any table is created.
    QStringList statements = dialect().schemaPreamble();
    statements << dialect().createTable(contractsTable,
                                        {{u"Fname"_s, ColumnRule::Type::Text, 50, true, true},
                                         text(u"Ftype"_s, 50, true)})
               << dialect().createTable(contractDetailTable,
                                        {text(u"ContractName"_s, 50, true),
                                         longNumber(u"Question"_s), longNumber(u"Response"_s)})
               << dialect().createTable(userInfoTable,
                                        {text(u"FName"_s, 50), text(u"FAdd1"_s, 70),
                                         text(u"FAdd2"_s, 70), text(u"FPhone"_s, 50),
                                         text(u"FPath"_s, 100), text(u"Identifier"_s, 30)});
    for (const QString& statement : statements) {
        if (Result<void> created = exec(statement); !created)
            return created;
    }
    return transaction.commit();
}

// A transaction begun inside another becomes a savepoint of it, so that operations that each
// hold a transaction of their own can run together in one: the outer one decides.
Result<void> Store::transaction(TransactionMode mode)
{
    if (m_transactionDepth > 0) {
        if (Result<void> begun = exec(u"SAVEPOINT %1"_s.arg(savepointName(m_transactionDepth)));
            !begun)
            return begun;
    } else {
        // Runs while the depth is still 0 and nothing has begun, so the hook sees no half-made
        // change.
        if (m_beforeChange && mode != TransactionMode::Snapshot)
            m_beforeChange(*this);
        if (Result<void> begun = exec(dialect().beginStatement(mode, m_readOnly)); !begun)
            return begun;
    }
    // Reached only when the begin succeeded; a failed one leaves the depth as it was, and there is
    // nothing to roll back.
    ++m_transactionDepth;
    return success();
}

Result<void> Store::commit()
{
    if (m_transactionDepth > 1) {
        --m_transactionDepth;
        return exec(u"RELEASE SAVEPOINT %1"_s.arg(savepointName(m_transactionDepth)));
    }
    QSqlDatabase db = database();
    // On failure the depth stays at 1, so the rollback() that StoreTransaction::commit() then
    // calls still ends the real transaction.
    if (!db.commit())
        return failure(db.lastError());
    m_transactionDepth = 0;
    return success();
}

Result<void> Store::rollback()
{
    if (m_transactionDepth > 1) {
        --m_transactionDepth;
        const QString name = savepointName(m_transactionDepth);
        // Rolling back to a savepoint undoes the work after it but keeps the savepoint itself, so
        // it is released as well. The outer transaction goes on with its earlier work intact.
        if (Result<void> undone = exec(u"ROLLBACK TO SAVEPOINT %1"_s.arg(name)); !undone)
            return undone;
        return exec(u"RELEASE SAVEPOINT %1"_s.arg(name));
    }
    // Cleared before the attempt, so the store counts as outside a transaction even if the engine
    // reports an error.
    m_transactionDepth = 0;
    QSqlDatabase db = database();
    if (!db.rollback())
        return failure(db.lastError());
    return success();
}

Result<void> Store::listen(const QString& channel, QObject* receiver, Notification handler)
{
    QSqlDatabase db = database();
    QSqlDriver* driver = db.driver();
    if (!db.isOpen() || !driver || !driver->hasFeature(QSqlDriver::EventNotifications))
        return failure(u"The store's engine sends no notifications."_s);
    // A channel is subscribed to once per connection; further calls for it only add another
    // handler.
    if (!driver->subscribedToNotifications().contains(channel) &&
        !driver->subscribeToNotification(channel))
        return failure(driver->lastError());
    // The driver goes with the connection, and the connection with it.
    QObject::connect(driver, &QSqlDriver::notification, receiver,
                     [channel, handler = std::move(handler)](const QString& name,
                                                             QSqlDriver::NotificationSource source,
                                                             const QVariant& payload) {
                         // The driver has one signal for all its channels, so each handler picks
                         // out its own by name.
                         if (name == channel)
                             handler(payload.toString(), source == QSqlDriver::SelfSource);
                     });
    return success();
}

Result<void> Store::lockTable(const QString& name)
{
    const QString lock = dialect().tableLock();
    // An empty statement means that this engine needs no separate lock.
    if (lock.isEmpty())
        return success();
    return exec(lock, {name});
}

// The members are initialised in the order the class declares them: m_active reads m_begun, so it
// must stay declared after it.
StoreTransaction::StoreTransaction(Store& store, TransactionMode mode)
    : m_store(store), m_begun(store.transaction(mode)), m_active(m_begun.ok())
{
}

StoreTransaction::~StoreTransaction()
{
    // The failure that ended the work early has gone to the caller already; a failed rollback
    // has nothing to add to it.
    if (m_active)
        static_cast<void>(m_store.rollback());
}

Result<void> StoreTransaction::commit()
{
    // Tells two cases apart: a transaction that never began returns its original failure, one
    // already finished gets a message of its own.
    if (!m_active)
        return m_begun.ok() ? m_store.failure(u"The transaction has ended already."_s) : m_begun;
    // Cleared before the attempt, because a failed commit is rolled back right here and the
    // destructor must not roll back a second time, which could undo an outer transaction.
    m_active = false;
    Result<void> committed = m_store.commit();
    if (!committed)
        static_cast<void>(m_store.rollback());
    return committed;
}
