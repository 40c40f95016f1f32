#include "store/StoreDialect.h"

#include "store/Store.h"

#include <QCollator>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>

using namespace Qt::StringLiterals;

namespace {

// A LIKE pattern that matches any text containing `text`: its wildcards and the escape character
// are escaped with a backslash.
QString likePattern(QString text)
{
    text.replace(u"\\"_s, u"\\\\"_s);
    text.replace(u"%"_s, u"\\%"_s);
    text.replace(u"_"_s, u"\\_"_s);
    return u'%' + text + u'%';
}

// A GLOB pattern that matches any text containing `text`: its wildcards stand each in brackets of
// their own, where they stand for themselves.
QString globPattern(const QString& text)
{
    QString pattern = u"*"_s;
    for (const QChar c : text) {
        if (c == u'*' || c == u'?' || c == u'[')
            pattern += u'[' + c + u']';
        else
            pattern += c;
    }
    return pattern + u'*';
}

// ---- SQLite: a store file -----------------------------------------------------------------------

// Marks a store file as ours ("QLMR"), so a later format can recognise its files.
constexpr int storeApplicationId = 0x514C4D52;
constexpr int storeFormatVersion = 1;

// SQLite's result codes; extended codes keep the primary code in their low byte.
constexpr int sqliteBusy = 5;
constexpr int sqliteLocked = 6;
constexpr int sqliteReadOnly = 8;
constexpr int sqliteCorrupt = 11;
constexpr int sqliteFull = 13;
constexpr int sqliteNotADatabase = 26;
constexpr int sqliteConstraintPrimaryKey = 1555;
constexpr int sqliteConstraintUnique = 2067;

std::optional<int> sqliteCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? std::optional(code) : std::nullopt;
}

class SqliteDialect final : public StoreDialect {
public:
    QString driverName() const override { return u"QSQLITE"_s; }

    void configure(QSqlDatabase& database, const StoreLocation& location, bool readOnly,
                   int busyWaitMilliseconds) const override
    {
        database.setDatabaseName(location.filePath());
        QString options = u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(busyWaitMilliseconds);
        if (readOnly)
            options += u";QSQLITE_OPEN_READONLY"_s;
        database.setConnectOptions(options);
    }

    QStringList sessionStatements(bool, int) const override
    {
        // Opening is lazy; reading the schema tells at once whether the file is a database at
        // all, and whether another program holds it locked.
        return {u"SELECT count(*) FROM sqlite_master"_s};
    }

    QString connectFailure(const StoreLocation&, const QString& engineText) const override
    {
        return engineText;
    }

    QStringList schemaPreamble() const override
    {
        return {u"PRAGMA application_id = %1"_s.arg(storeApplicationId),
                u"PRAGMA user_version = %1"_s.arg(storeFormatVersion)};
    }

    QString columnDefinition(const ColumnRule& column) const override
    {
        const QString q = quoteIdentifier(column.name);
        QString extra;
        if (column.ignoreCase)
            extra += u" COLLATE NOCASE"_s;
        if (column.primaryKey)
            extra += u" NOT NULL PRIMARY KEY"_s;
        switch (column.type) {
        case ColumnRule::Type::Text:
            return u"%1 VARCHAR(%2)%3 CHECK (%1 IS NULL OR (typeof(%1) = 'text' AND length(%1) "
                   "BETWEEN 1 AND %2))"_s.arg(q, QString::number(column.width), extra);
        case ColumnRule::Type::Memo:
            return u"%1 TEXT%2 CHECK (%1 IS NULL OR (typeof(%1) = 'text' AND length(%1) >= 1))"_s
                .arg(q, extra);
        case ColumnRule::Type::Integer:
            // SMALLINT rather than INTEGER: a column declared INTEGER PRIMARY KEY would become
            // SQLite's row id and number a Null key instead of refusing it.
            return integer(q, u"SMALLINT"_s, extra, -32768, 32767);
        case ColumnRule::Type::Long:
            return integer(q, u"INTEGER"_s, extra, -2147483648LL, 2147483647LL);
        }
        return {};
    }

    QString tableNamesQuery() const override
    {
        return u"SELECT name FROM sqlite_master WHERE type = 'table' AND "
               "lower(substr(name, 1, 7)) <> 'sqlite_' ORDER BY rowid"_s;
    }

    QString namesInUseQuery() const override
    {
        return u"SELECT name FROM sqlite_master WHERE type IN ('table', 'view', 'index') "
               "ORDER BY rowid"_s;
    }

    QString rowOrder() const override { return u"rowid"_s; }

    QString beginStatement(TransactionMode mode, bool readOnly) const override
    {
        // A deferred transaction's first read fixes what all its reads see, which makes it a
        // snapshot already: other connections cannot commit while it reads (or, with a write-ahead
        // log, commit past it). A read-only connection cannot take the write lock, and needs none.
        if (mode == TransactionMode::Snapshot || readOnly)
            return u"BEGIN"_s;
        return u"BEGIN IMMEDIATE"_s;
    }

    // The write transaction holds the file's one write lock, which covers the names too.
    QString namesLockStatement() const override { return {}; }

    std::optional<int> nameLimitBytes() const override { return std::nullopt; }

    int compareText(const QString& a, const QString& b) const override
    {
        return asciiLower(a).compare(asciiLower(b));
    }

    // One writer at a time holds the whole file from the start of its transaction.
    QString tableLock() const override { return {}; }

    // LIKE ignores the case of A to Z only, which is all it is asked to. GLOB compares exactly,
    // and skips to each place where the text's first character stands as LIKE does, rather than
    // comparing at every character as instr() would.
    QString containsTextCondition(const QString& column, bool caseSensitive) const override
    {
        return caseSensitive ? u"%1 GLOB ?"_s.arg(column)
                             : u"%1 LIKE ? ESCAPE '\\'"_s.arg(column);
    }
    QString containedTextValue(const QString& text, bool caseSensitive) const override
    {
        return caseSensitive ? globPattern(text) : likePattern(text);
    }

    QString changeNoticeStatement() const override { return {}; }
    QString changeChannelQuery() const override { return {}; }
    // SQLite's counter of the commits of other connections to the file, read on this one.
    QString changeCounterQuery() const override { return u"PRAGMA data_version"_s; }

    QString busyWaitStatement(int milliseconds) const override
    {
        return u"PRAGMA busy_timeout = %1"_s.arg(milliseconds);
    }

    Failure::Kind failureKind(const QSqlError& error) const override
    {
        const std::optional<int> code = sqliteCode(error);
        if (code && ((*code & 0xff) == sqliteCorrupt || (*code & 0xff) == sqliteNotADatabase))
            return Failure::Kind::DamagedStore;
        if (code && ((*code & 0xff) == sqliteBusy || (*code & 0xff) == sqliteLocked))
            return Failure::Kind::StoreBusy;
        // A failed commit reaches us without the engine's code, only with its text.
        if (!code && (error.databaseText().startsWith(u"database is locked"_s) ||
                      error.databaseText().startsWith(u"database table is locked"_s)))
            return Failure::Kind::StoreBusy;
        if (code && (*code == sqliteConstraintPrimaryKey || *code == sqliteConstraintUnique))
            return Failure::Kind::DuplicateKey;
        if (code && (*code & 0xff) == sqliteReadOnly)
            return Failure::Kind::ReadOnly;
        if (code && (*code & 0xff) == sqliteFull)
            return Failure::Kind::DiskFull;
        if (error.databaseText().startsWith(u"no such table"_s))
            return Failure::Kind::MissingTable;
        return Failure::Kind::Other;
    }

private:
    // The text with A to Z made small, as SQLite's NOCASE compares it; every other letter stays.
    static QString asciiLower(const QString& text)
    {
        QString lower = text;
        for (QChar& c : lower) {
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + (u'a' - u'A'));
        }
        return lower;
    }

    static QString integer(const QString& q, const QString& typeName, const QString& extra,
                           qint64 min, qint64 max)
    {
        return u"%1 %2%3 CHECK (%1 IS NULL OR (typeof(%1) = 'integer' AND %1 BETWEEN %4 AND %5))"_s
            .arg(q, typeName, extra, QString::number(min), QString::number(max));
    }
};

// ---- PostgreSQL: a store on a server ------------------------------------------------------------

// PostgreSQL keeps this many bytes of an identifier (NAMEDATALEN - 1) and cuts the rest.
constexpr int serverNameLimitBytes = 63;

// Advisory lock keys: a class of our own ("QLMR"), and in it the names of one store, which is
// the schema the connection works in.
constexpr int advisoryLockClass = 0x514C4D52;

// SQLSTATE codes of the errors the store tells apart.
const QString lockNotAvailable = u"55P03"_s;
const QString serializationFailure = u"40001"_s;
const QString deadlockDetected = u"40P01"_s;
const QString uniqueViolation = u"23505"_s;
const QString undefinedTable = u"42P01"_s;
const QString insufficientPrivilege = u"42501"_s;
const QString diskFull = u"53100"_s;
const QString readOnlyTransaction = u"25006"_s;

// A libpq connection setting's value, quoted as its connection strings want it.
QString connectionValue(const QString& value)
{
    QString quoted = value;
    quoted.replace(u'\\', u"\\\\"_s);
    quoted.replace(u'\'', u"\\'"_s);
    return u'\'' + quoted + u'\'';
}

class PostgresDialect final : public StoreDialect {
public:
    QString driverName() const override { return u"QPSQL"_s; }

    void configure(QSqlDatabase& database, const StoreLocation& location, bool, int) const override
    {
        // Exactly the settings libpq read from the address, each under libpq's own keyword and
        // quoted, so that the connection reads them as they were read. What the address leaves
        // out comes from libpq's environment (PGHOST, PGUSER, PGDATABASE, ...) and defaults; the
        // password comes from PGPASSWORD or the password file, never from here.
        QStringList options{u"connect_timeout=10"_s, u"application_name=quillmere"_s};
        for (const auto& [keyword, value] : location.connectionSettings())
            options << keyword + u'=' + connectionValue(value);
        database.setConnectOptions(options.join(u';'));
    }

    QStringList sessionStatements(bool readOnly, int busyWaitMilliseconds) const override
    {
        // A statement waits at most the busy wait for another workstation's lock, and then fails
        // as busy, as a store file does.
        QStringList statements{u"SET client_min_messages = warning"_s,
                               u"SET lock_timeout = %1"_s.arg(busyWaitMilliseconds)};
        if (readOnly)
            statements << u"SET default_transaction_read_only = on"_s;
        return statements;
    }

    QString connectFailure(const StoreLocation& location, const QString& engineText) const override
    {
        QString message =
            u"The PostgreSQL server %1 could not be reached for the database "
            "'%2': %3"_s.arg(location.serverName(),
                             location.database().isEmpty() ? u"(default)"_s : location.database(),
                             engineText.trimmed());
        if (engineText.contains(u"password"_s, Qt::CaseInsensitive)) {
            message += u"\nThe password is missing or wrong. Give it in the file ~/.pgpass (on "
                       "Windows %APPDATA%\\postgresql\\pgpass.conf) or in the environment "
                       "variable PGPASSWORD."_s;
        }
        return message;
    }

    QStringList schemaPreamble() const override
    {
        // Text that compares without regard to letter case, under the name the statements use.
        return {u"CREATE COLLATION IF NOT EXISTS nocase (provider = icu, locale = "
                "'und-u-ks-level2', deterministic = false)"_s};
    }

    QString columnDefinition(const ColumnRule& column) const override
    {
        // The name in lower case: PostgreSQL folds the unquoted names of the statements so.
        const QString q = quoteIdentifier(column.name.toLower());
        QString extra;
        if (column.ignoreCase)
            extra += u" COLLATE nocase"_s;
        if (column.primaryKey)
            extra += u" NOT NULL PRIMARY KEY"_s;
        switch (column.type) {
        case ColumnRule::Type::Text:
            // TEXT with the width in the CHECK, as in a store file, so that a value too long is
            // refused by the same rule as an empty one.
            return u"%1 TEXT%3 CHECK (%1 IS NULL OR char_length(%1) BETWEEN 1 AND %2)"_s.arg(
                q, QString::number(column.width), extra);
        case ColumnRule::Type::Memo:
            return u"%1 TEXT%2 CHECK (%1 IS NULL OR char_length(%1) >= 1)"_s.arg(q, extra);
        case ColumnRule::Type::Integer:
            return u"%1 SMALLINT%2"_s.arg(q, extra);
        case ColumnRule::Type::Long:
            return u"%1 INTEGER%2"_s.arg(q, extra);
        }
        return {};
    }

    QString tableNamesQuery() const override
    {
        return u"SELECT relname FROM pg_catalog.pg_class WHERE relnamespace = "
               "current_schema()::regnamespace AND relkind IN ('r', 'p') ORDER BY oid"_s;
    }

    QString namesInUseQuery() const override
    {
        return u"SELECT relname FROM pg_catalog.pg_class WHERE relnamespace = "
               "current_schema()::regnamespace ORDER BY oid"_s;
    }

    QString rowOrder() const override { return u"ctid"_s; }

    QString beginStatement(TransactionMode mode, bool) const override
    {
        // Every statement of a repeatable-read transaction sees the state of its first one.
        if (mode == TransactionMode::Snapshot)
            return u"BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"_s;
        return u"BEGIN"_s;
    }

    QString namesLockStatement() const override
    {
        // Held until the transaction ends; it waits at most lock_timeout and then fails as busy.
        return u"SELECT pg_advisory_xact_lock(%1, hashtext(current_schema()))"_s.arg(
            advisoryLockClass);
    }

    std::optional<int> nameLimitBytes() const override { return serverNameLimitBytes; }

    int compareText(const QString& a, const QString& b) const override
    {
        return m_nocase.compare(a, b);
    }

    // A transaction-scoped advisory lock keyed by the store (the schema the connection works in)
    // and the name in lower case: "Fees" and "FEES" name one table to the program, so they take
    // one lock, while a type of the same name in another store on the same server is another
    // table and waits for nothing. It waits no longer than lock_timeout and then fails as busy.
    QString containsTextCondition(const QString& column, bool caseSensitive) const override
    {
        return caseSensitive ? u"strpos(%1, ?) > 0"_s.arg(column)
                             : u"%1 ILIKE ? ESCAPE '\\'"_s.arg(column);
    }
    QString containedTextValue(const QString& text, bool caseSensitive) const override
    {
        return caseSensitive ? text : likePattern(text);
    }

    QString tableLock() const override
    {
        return u"SELECT pg_advisory_xact_lock(hashtextextended(coalesce(current_schema(), '') || "
               "'.' || lower(?), 0))"_s;
    }

    // The channel is named after the schema the connection works in, which is the store, hashed
    // so that any schema name makes a short identifier of plain letters and digits.
    QString changeNoticeStatement() const override
    {
        return u"SELECT pg_notify('quillmere_' || md5(current_schema()), ?)"_s;
    }
    QString changeChannelQuery() const override
    {
        return u"SELECT 'quillmere_' || md5(current_schema())"_s;
    }
    QString changeCounterQuery() const override { return {}; }

    QString busyWaitStatement(int milliseconds) const override
    {
        return u"SET lock_timeout = %1"_s.arg(milliseconds);
    }

    Failure::Kind failureKind(const QSqlError& error) const override
    {
        const QString state = error.nativeErrorCode();
        if (state == lockNotAvailable || state == serializationFailure || state == deadlockDetected)
            return Failure::Kind::StoreBusy;
        if (state == uniqueViolation)
            return Failure::Kind::DuplicateKey;
        if (state == undefinedTable)
            return Failure::Kind::MissingTable;
        if (state == insufficientPrivilege)
            return Failure::Kind::PermissionDenied;
        if (state == diskFull)
            return Failure::Kind::DiskFull;
        if (state == readOnlyTransaction)
            return Failure::Kind::ReadOnly;
        // Class 08 is a broken connection; a connection that was never made carries no state,
        // only the client library's words, which tell an unreachable server from a refusal.
        if (state.startsWith(u"08"_s))
            return Failure::Kind::ServerUnreachable;
        if (state.isEmpty() && error.type() == QSqlError::ConnectionError) {
            const QString text = error.databaseText() + u' ' + error.driverText();
            if (text.contains(u"permission denied"_s, Qt::CaseInsensitive))
                return Failure::Kind::PermissionDenied;
            for (const QString& unreachable :
                 {u"could not connect"_s, u"connection refused"_s, u"could not translate host"_s,
                  u"timeout expired"_s, u"no route to host"_s, u"network is unreachable"_s,
                  u"server closed the connection"_s, u"no connection to the server"_s}) {
                if (text.contains(unreachable, Qt::CaseInsensitive))
                    return Failure::Kind::ServerUnreachable;
            }
        }
        return Failure::Kind::Other;
    }

private:
    // The server's nocase collation is ICU's root collation at the second strength, which tells
    // letters apart by their accents but not by their case, width or kana. Qt's collator is
    // ICU's too (on Linux) and does the same when it ignores case; English has the root
    // collation.
    static QCollator nocaseCollator()
    {
        QCollator collator{QLocale(QLocale::English)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        return collator;
    }

    QCollator m_nocase = nocaseCollator();
};

} // namespace

std::unique_ptr<StoreDialect> StoreDialect::forLocation(const StoreLocation& location)
{
    if (location.isServer())
        return std::make_unique<PostgresDialect>();
    return std::make_unique<SqliteDialect>();
}

bool StoreDialect::nameFits(const QString& name) const
{
    const std::optional<int> limit = nameLimitBytes();
    return !limit || name.toUtf8().size() <= *limit;
}

bool StoreDialect::sameName(const QString& a, const QString& b) const
{
    return a.compare(b, Qt::CaseInsensitive) == 0 || compareText(a, b) == 0;
}

QString StoreDialect::createTable(const QString& name, const QList<ColumnRule>& columns) const
{
    QStringList definitions;
    for (const ColumnRule& column : columns)
        definitions << columnDefinition(column);
    return u"CREATE TABLE %1 (%2)"_s.arg(quoteIdentifier(name), definitions.join(u", "_s));
}
