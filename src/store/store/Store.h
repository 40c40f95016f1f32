#pragma once

#include "store/Result.h"
#include "store/StoreDialect.h"
#include "store/StoreLocation.h"
#include "store/StoreRows.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QObject;
class QSqlError;
class QSqlQuery;

// The names of the three system tables, as new stores spell them. Lookups ignore case.
inline const QString contractsTable = QStringLiteral("Contracts");
inline const QString contractDetailTable = QStringLiteral("ContractDetail");
inline const QString userInfoTable = QStringLiteral("Userinfo");

// One open store: a store file, or a database on a PostgreSQL server (see StoreLocation). The
// class owns its Qt SQL connection; every statement binds its values and quotes its table names
// with quoteIdentifier(), so no text read from a store or typed by the user can change what a
// statement does. The SQL that differs between the engines comes from dialect(). Every operation
// that can fail returns a Result whose Failure carries the engine's own text and the store's
// location.
class Store {
public:
    enum class Access { ReadWrite, ReadOnly };

    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens the store at `location`, a file path or a server URL (StoreLocation); never creates a
    // store file. A file that is not an SQLite database, or a server that cannot be reached,
    // fails here rather than at the first query. An open store is closed first.
    Result<void> open(const QString& location, Access access = Access::ReadWrite);
    void close();
    bool isOpen() const;
    // The location's text, as messages name the store: the file path, or the server URL.
    QString path() const { return m_location.text(); }
    const StoreLocation& location() const { return m_location; }
    // Whether the store is a file (rather than a database on a server); file copies and backups
    // only apply to a file.
    bool isFile() const { return m_location.isFile(); }
    // The engine's own SQL for what differs between the engines.
    const StoreDialect& dialect() const;

    // Prepares `statement`, binds `values` in order and runs it: the one way the store's table
    // operations run a statement. The query holds the rows, if any, read forward only. A
    // statement the engine cannot prepare (a missing table or column) fails with the engine's
    // reason, not with the binding error that running it anyway would give.
    Result<QSqlQuery> query(const QString& statement, const QVariantList& values = {});
    // Prepares `statement` for running many times over: bind its values, then exec() it.
    Result<QSqlQuery> prepare(const QString& statement);

    // Runs a statement made by prepare(), its values bound.
    Result<void> exec(QSqlQuery& query);
    // Runs a statement whose rows are not needed, with `values` bound in order.
    Result<void> exec(const QString& statement, const QVariantList& values = {});

    // A failure of this store: `message`, or the error of `query`, with the store's location. An
    // error that says the store is locked by another connection is a Failure::Kind::StoreBusy,
    // whose message says that another window or workstation held the store; a duplicate key and a
    // missing table have kinds of their own too.
    Failure failure(const QString& message) const;
    Failure failure(const QSqlQuery& query) const;
    Failure failure(const QSqlError& error) const;

    // How long a statement waits for another connection's lock to clear before failing
    // as busy; applies to stores opened afterwards. Five seconds unless set.
    static void setBusyWait(int milliseconds);
    static int busyWait();

    // Every table of the store in creation order, the engine's own (sqlite_..., the server's
    // catalogs) left out.
    Result<QStringList> tableNames();
    // Whether a table of that name exists; names compare without regard to case.
    Result<bool> hasTable(const QString& name);

    // The table's name as the store spells it, letter case aside; `name` itself when no table has
    // it. A server tells names apart by case, a store file does not; this makes both alike. A
    // store that holds two or more tables of that name in different letter case (a server can,
    // and a store file can for letters beyond A to Z) fails, naming them: which one is meant
    // cannot be told.
    Result<QString> storedTableName(const QString& name);

    // Writes the three system tables, and the file marks or the server's collation, into an
    // empty store, in one transaction.
    Result<void> createSchema();

    // Begins a transaction in `mode`; the before-change hook runs first, unless the transaction
    // is a snapshot, which changes nothing. A transaction begun while another is open is a
    // savepoint inside it, which goes by the outer one's mode; the hook does not run again. On a
    // store file opened for writing every transaction but a snapshot holds the write lock from
    // its start (StoreDialect::beginStatement()).
    Result<void> transaction(TransactionMode mode = TransactionMode::Default);
    Result<void> commit();
    Result<void> rollback();

    // Locks the rows of table `name` (letter case aside) until the transaction the caller holds
    // ends, so that another connection's edit of the same table waits for this one; on a store
    // file the transaction's write lock does this already (StoreDialect::tableLock()). An edit
    // locks before it reads what it checks. A lock held elsewhere for longer than the busy wait
    // fails as StoreBusy.
    Result<void> lockTable(const QString& name);

    // Whether a transaction (or a savepoint in one) is open.
    bool inTransaction() const { return m_transactionDepth > 0; }

    // A number that tells this connection apart from every other one this program has opened: it
    // changes whenever the store is opened again, so that what listens to the store can tell that
    // the connection it listened on has gone. 0 while none is open.
    quint64 connectionNumber() const { return m_connectionNumber; }

    // Hands the notifications that arrive on `channel` (StoreDialect::changeChannelQuery()) to
    // `handler`, with their text and whether this connection sent them itself, for as long as
    // this connection stays open and `receiver` lives. They arrive through the event loop, and
    // only once the transaction that sent them has committed. Fails where the engine has no
    // notifications.
    using Notification = std::function<void(const QString& text, bool ownCommit)>;
    Result<void> listen(const QString& channel, QObject* receiver, Notification handler);

    // Runs at the start of every transaction, before it begins. Every change the program makes to
    // a store runs in a transaction (StoreTransaction), so the hook sees the store as it is just
    // before each change; the program makes its daily copy there. The hook cannot stop the change.
    using BeforeChange = std::function<void(Store&)>;
    void setBeforeChange(BeforeChange hook) { m_beforeChange = std::move(hook); }

private:
    // The connection. It never leaves the class: every statement runs through query(), prepare()
    // or exec(). Tests look at what the engine holds through their RawStoreAccess.
    friend class RawStoreAccess;
    QSqlDatabase database() const;
    // Prepares `statement` on `query`, binds `values` in order and runs it. A statement the engine
    // cannot prepare (a missing table or column) fails with the engine's reason, not with the
    // binding error that running it anyway would give. `query` then holds the rows, if any.
    Result<void> run(QSqlQuery& query, const QString& statement, const QVariantList& values = {});

    QString m_connectionName;
    StoreLocation m_location;
    std::unique_ptr<StoreDialect> m_dialect;
    bool m_readOnly = false;
    int m_transactionDepth = 0;
    quint64 m_connectionNumber = 0;
    BeforeChange m_beforeChange;
};

// The failure of a damaged store file (Failure::Kind::DamagedStore): the engine found the file
// malformed or not a database, for `reason`. Its message names the file, since the engine's own
// text does not.
Failure damagedStoreFailure(const QString& path, const QString& reason);

// An identifier (table or column name) quoted as standard SQL, which both engines take: between
// double quotes, inner double quotes doubled. Any text, brackets, dots and semicolons included,
// stays one identifier.
QString quoteIdentifier(const QString& name);

// Rolls back on scope exit unless commit() succeeded; several statements that belong together
// either all take effect or none does.
class StoreTransaction {
public:
    explicit StoreTransaction(Store& store, TransactionMode mode = TransactionMode::Default);
    ~StoreTransaction();
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    // Whether the transaction began, or why it did not.
    const Result<void>& begun() const { return m_begun; }
    // Commits the work; when that fails, rolls it back.
    Result<void> commit();

private:
    Store& m_store;
    Result<void> m_begun;
    bool m_active = false;
};
