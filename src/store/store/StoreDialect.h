#pragma once

#include "store/Result.h"
#include "store/StoreLocation.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSqlDatabase;
class QSqlError;

// How a transaction begins (Store::transaction()).
enum class TransactionMode {
    Default,  // takes locks as its statements need them
    Write,    // takes the store's write lock at once, where the engine has one (a store file)
    Snapshot, // reads one unchanging state of the store and writes nothing
};

// What the store's SQL needs to know about one column of the schema.
struct ColumnRule {
    enum class Type { Text, Memo, Integer, Long };
    QString name;
    Type type = Type::Text;
    int width = 0;           // characters of a Text column
    bool primaryKey = false; // NOT NULL and unique
    bool ignoreCase = false; // compares and sorts without regard to letter case
};

// The part of the store's SQL that differs between the two engines, SQLite for a store file and
// PostgreSQL for a store on a server; every other statement is the same on both. Statements name
// the system columns without quotes (both engines then ignore their letter case), quote table
// names with quoteIdentifier(), bind every value, and compare text without regard to case with
// "COLLATE NOCASE", which both engines know by that name.
class StoreDialect {
public:
    virtual ~StoreDialect() = default;

    // The dialect of a location's engine.
    static std::unique_ptr<StoreDialect> forLocation(const StoreLocation& location);

    // The Qt SQL driver.
    virtual QString driverName() const = 0;
    // Points a new connection at the location. `busyWaitMilliseconds` is how long a statement
    // waits for another connection's lock to clear.
    virtual void configure(QSqlDatabase& database, const StoreLocation& location, bool readOnly,
                           int busyWaitMilliseconds) const = 0;
    // Statements run on every connection once it is open; the first one also tells whether the
    // location holds a database at all.
    virtual QStringList sessionStatements(bool readOnly, int busyWaitMilliseconds) const = 0;
    // What a failed connection tells the user, given the engine's text: it names the location
    // but never a secret.
    virtual QString connectFailure(const StoreLocation& location,
                                   const QString& engineText) const = 0;

    // Statements that prepare an empty database for the schema (marks, the NOCASE collation).
    virtual QStringList schemaPreamble() const = 0;
    // The column's definition in CREATE TABLE, its rule written as a CHECK constraint.
    virtual QString columnDefinition(const ColumnRule& column) const = 0;
    // CREATE TABLE of table `name` with `columns`, each defined by columnDefinition().
    QString createTable(const QString& name, const QList<ColumnRule>& columns) const;

    // One column naming the tables of the store, in creation order, the engine's own left out.
    virtual QString tableNamesQuery() const = 0;
    // One column naming everything a new table's name may collide with (tables, views,
    // indexes, ...), in creation order.
    virtual QString namesInUseQuery() const = 0;
    // An expression that orders a table's rows as they were written, for rows otherwise equal.
    virtual QString rowOrder() const = 0;

    // The statement that begins a transaction of `mode` on a connection opened read-only or not.
    // On a connection that may write, a store file's transaction (a snapshot's aside) takes the
    // write lock at once, so that nothing another connection writes can come between what an edit
    // reads and what it then writes.
    virtual QString beginStatement(TransactionMode mode, bool readOnly) const = 0;
    // The statement that makes the transaction the one writer of the store's names until it ends,
    // so that checking a new table's name and creating the table are one step; empty where a
    // transaction begun as TransactionMode::Write holds that lock already.
    virtual QString namesLockStatement() const = 0;

    // The most bytes (of UTF-8) of a table's name the engine keeps; nullopt when it keeps any
    // name a contract type can have. A longer name would be cut short.
    virtual std::optional<int> nameLimitBytes() const = 0;
    // Whether the engine keeps `name` as a table's name whole (see nameLimitBytes()).
    bool nameFits(const QString& name) const;
    // Orders text as the engine's "COLLATE NOCASE" compares it: 0 for text it takes as equal.
    // A store file folds only the letters A to Z; a server's collation also takes, among others,
    // É and é, or a full-width letter and its narrow one, as one.
    virtual int compareText(const QString& a, const QString& b) const = 0;
    // Whether two table names are one name to this store: equal letter case aside (the rule of
    // every lookup, on both engines), or equal to "COLLATE NOCASE" (the rule of the type column
    // of the saved contracts).
    bool sameName(const QString& a, const QString& b) const;
    // The statement that locks the rows of one table (a contract type, the office profile) until
    // the transaction ends, the table's name bound as its one value, so that edits of the same
    // table at several workstations run one after the other; empty where the transaction's own
    // write lock already keeps them apart.
    virtual QString tableLock() const = 0;

    // A condition that holds when text column `column` (quoted already) contains the one value
    // bound to it, containedTextValue() of the text looked for: exactly as given, or with the
    // letters A to Z in either case (`caseSensitive` false; then the text holds no other letter).
    // Null holds nothing.
    virtual QString containsTextCondition(const QString& column, bool caseSensitive) const = 0;
    virtual QString containedTextValue(const QString& text, bool caseSensitive) const = 0;

    // How other connections learn of a change to the contract types. A server sends a
    // notification that its engine delivers to every connection listening on the store's channel
    // once the transaction that sent it commits (and never when it rolls back); a store file has
    // no notifications, but its engine counts the changes that other connections commit, which a
    // watcher reads on a timer (StoreWatcher).
    //
    // The statement that sends a notification on the store's channel, its text bound as the one
    // value; empty where the engine sends none.
    virtual QString changeNoticeStatement() const = 0;
    // One row, one column: the name of the store's channel; empty where there is none. Several
    // stores on one server (one database, a schema each) have a channel each.
    virtual QString changeChannelQuery() const = 0;
    // One row, one column: a number that changes whenever another connection commits a change to
    // the store, and never for this connection's own; empty where notifications tell instead.
    virtual QString changeCounterQuery() const = 0;
    // Sets how long this connection's statements wait for another connection's lock
    // (milliseconds), for a look that must not hold the window up.
    virtual QString busyWaitStatement(int milliseconds) const = 0;

    // What kind of failure an engine error is (a lock held elsewhere, a duplicate key, a missing
    // table, a damaged file).
    virtual Failure::Kind failureKind(const QSqlError& error) const = 0;
};
