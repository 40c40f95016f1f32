/*
 * Keeps a store in an SQLite file reached through a named Qt connection: it opens and closes the
 * file, creates its tables, and reads and writes contract type rows and the office profile. The
 * connection is looked up by name through database() whenever it is needed, so open() has to
 * succeed before the reading and writing calls can work. Engine errors pass through failure(),
 * which adds the path and marks a store held by another connection. Changes of several statements
 * run inside a StoreTransaction, which rolls back when it is destroyed without a commit().
 */
#include "store/Store.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Marks a store file as ours ("QLMR"), so a later format can recognise its files.
constexpr int storeApplicationId = 0x514C4D52;
constexpr int storeFormatVersion = 1;

// SQLite's result codes for a file locked by another connection (the low byte of an extended
// code).
constexpr int sqliteBusy = 5;
constexpr int sqliteLocked = 6;

// Shared by all stores of the process. open() reads it once per connection, so a new value leaves
// connections that are already open as they were.
std::atomic<int> busyWaitMilliseconds{5000};

// The driver hands the code over as text, and a text that is no number counts as not busy. The
// mask reduces an extended code to its basic one: 261 & 0xff is 5, busy.
bool isBusyError(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == sqliteBusy || code == sqliteLocked);
}

// SQLite's result codes for a file that is damaged or not a database; extended codes keep them
// in their low byte.
constexpr int engineCorrupt = 11;
constexpr int engineNotADatabase = 26;

// Works like isBusyError(): the extended code 267 & 0xFF is 11, a corrupt file.
bool isDamageError(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && ((code & 0xFF) == engineCorrupt || (code & 0xFF) == engineNotADatabase);
}

// The text of an engine error; for a damaged file, a message that says so and names it.
QString errorText(const QSqlError& error, const QString& path)
{
    if (isDamageError(error))
        return damagedStoreMessage(path, error.databaseText());
    return error.text();
}

QString nextConnectionName()
{
    // Counts for the whole process, so that two Store objects never share a connection; Qt
    // replaces an existing connection when one is added under the same name.
    static std::atomic<int> counter{0};
    return u"quillmere-store-%1"_s.arg(++counter);
}

QVariant toVariant(const NullableText& value)
{
    // An absent text is bound as a Null of string type, not as an empty text, which the CHECK
    // constraints of the columns refuse.
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<QString>());
}

NullableText toNullableText(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toString();
}

// Column definitions carrying the column rules of the store format as CHECK constraints: a Text(n)
// column holds 1..n characters or Null, a Memo column at least one character or Null, an Integer
// or Long column a 16- or 32-bit number or Null.
QString textColumn(const QString& name, int width, const QString& extra = {})
{
    const QString q = quoteIdentifier(name);
    // SQLite does not enforce the width in VARCHAR(n), so the CHECK does it: FPath with width 100
    // accepts Null or 1 to 100 characters. `extra` lands between the type and the CHECK, where the
    // collation and key clauses belong.
    return u"%1 VARCHAR(%2)%3 CHECK (%1 IS NULL OR (typeof(%1) = 'text' AND length(%1) BETWEEN 1 AND %2))"_s
        .arg(q)
        .arg(width)
        .arg(extra);
}

QString memoColumn(const QString& name)
{
    const QString q = quoteIdentifier(name);
    return u"%1 TEXT CHECK (%1 IS NULL OR (typeof(%1) = 'text' AND length(%1) >= 1))"_s.arg(q);
}

QString integerColumn(const QString& name, qint64 min, qint64 max, const QString& typeName,
                      const QString& extra = {})
{
    const QString q = quoteIdentifier(name);
    return u"%1 %2%3 CHECK (%1 IS NULL OR (typeof(%1) = 'integer' AND %1 BETWEEN %4 AND %5))"_s
        .arg(q, typeName, extra)
        .arg(min)
        .arg(max);
}

QString shortColumn(const QString& name, const QString& extra = {})
{
    // SMALLINT rather than INTEGER: a column declared INTEGER PRIMARY KEY would become SQLite's
    // row id and number a Null key instead of refusing it.
    return integerColumn(name, -32768, 32767, u"SMALLINT"_s, extra);
}

QString longColumn(const QString& name)
{
    return integerColumn(name, -2147483648LL, 2147483647LL, u"INTEGER"_s);
}

QString createTable(const QString& name, const QStringList& columns)
{
    // Both texts go in with a single arg() call, so a type name that contains "%2" stays as it is;
    // with chained calls the second would replace it.
    return u"CREATE TABLE %1 (%2)"_s.arg(quoteIdentifier(name), columns.join(u", "_s));
}

// The order matters: writeContractTypeRow() binds its values and contractTypeRows() reads its
// columns by position in this list. Forder and Fquests come first, then one Fansw and Ftext pair
// per answer, and Fend last.
QStringList contractTypeColumnNames()
{
    QStringList names{u"Forder"_s, u"Fquests"_s};
    for (int i = 1; i <= maxAnswers; ++i)
        names << u"Fansw%1"_s.arg(i) << u"Ftext%1"_s.arg(i);
    names << u"Fend"_s;
    return names;
}

// A row's number: a whole number within the range of int, as the engine stores it. Null, text, a
// fraction or a blob, which a store made by another program can hold, give unreadableForder.
int forderFromColumn(const QVariant& value)
{
    const int type = value.typeId();
    if (value.isNull() || (type != QMetaType::LongLong && type != QMetaType::Int))
        return unreadableForder;
    const qlonglong number = value.toLongLong();
    // The lowest int is refused as well: -2147483648 gives unreadableForder, while -2147483647 is
    // returned as a number.
    if (number <= std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return unreadableForder;
    return int(number);
}

// userInfoValues(), userInfo() and the UPDATE in writeUserInfo() all follow this order; a column
// added or moved here has to change there too.
const QString userInfoColumns = u"FName, FAdd1, FAdd2, FPhone, FPath, Identifier"_s;

// The values of a Userinfo row in the order of userInfoColumns.
QVariantList userInfoValues(const UserInfoRow& row)
{
    return {toVariant(row.fname),  toVariant(row.fadd1), toVariant(row.fadd2),
            toVariant(row.fphone), toVariant(row.fpath), toVariant(row.identifier)};
}

} // namespace

QString damagedStoreMessage(const QString& path, const QString& reason)
{
    return u"The store file '%1' is damaged: %2"_s.arg(path, reason);
}

// Recognises the text that damagedStoreMessage() builds, so the wording of the two must change
// together.
bool isDamagedStoreMessage(const QString& message)
{
    return message.startsWith(u"The store file '"_s) && message.contains(u"' is damaged: "_s);
}

// Doubles each quote inside the name, so a"b becomes "a""b" and remains one identifier whatever
// characters the type name holds.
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

QSqlDatabase Store::database() const
{
    // The false keeps Qt from opening the connection as a side effect of the lookup. Without a
    // connection the result is an invalid handle, which makes isOpen() return false.
    return QSqlDatabase::database(m_connectionName, false);
}

// The store that was open is closed first, so a failed open leaves none open, not the previous
// one.
Result<void> Store::open(const QString& path, Access access)
{
    close();

    // SQLite would create a missing file; a store is only ever created by createDatabase.
    if (!QFileInfo(path).isFile())
        return Failure{u"The file '%1' does not exist."_s.arg(path), path};

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connectionName);
        db.setDatabaseName(path);
        QString options = u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(busyWaitMilliseconds.load());
        if (access == Access::ReadOnly)
            options += u";QSQLITE_OPEN_READONLY"_s;
        db.setConnectOptions(options);
        if (!db.open()) {
            // The path is set only while failure() builds its message, which may name the file,
            // and is cleared again because no store is open.
            m_path = path;
            const Failure failed = failure(db.lastError());
            m_path.clear();
            // Lets go of the handle first: Qt expects no QSqlDatabase copy to be in use when its
            // connection is removed.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            return failed;
        }
    }
    m_path = path;

    // Opening is lazy; reading the schema tells at once whether the file is a database at all,
    // and whether another program holds it locked.
    QSqlQuery probe(database());
    if (!probe.exec(u"SELECT count(*) FROM sqlite_master"_s)) {
        // The failure is taken before the cleanup, since it needs the query's error and the path
        // that close() clears. The query is then reset, because it must not outlive the connection
        // that close() removes.
        const Failure failed = failure(probe);
        probe = QSqlQuery();
        close();
        return failed;
    }
    return success();
}

void Store::close()
{
    // Closing a store that was never opened, or closing it twice, ends here without effect.
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        // The handle lives in a block of its own so that it is gone before removeDatabase() runs.
        QSqlDatabase db = database();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_path.clear();
}

bool Store::isOpen() const
{
    return database().isOpen();
}

Failure Store::failure(const QString& message) const
{
    return Failure{message, m_path};
}

Failure Store::failure(const QSqlQuery& query) const
{
    return failure(query.lastError());
}

// The busy kind lets a caller tell a store held elsewhere, where another try may succeed, from
// other failures. Damage has no kind of its own here and shows only in the message.
Failure Store::failure(const QSqlError& error) const
{
    Failure failed = failure(errorText(error, m_path));
    if (isBusyError(error))
        failed.kind = Failure::Kind::StoreBusy;
    return failed;
}

void Store::setBusyWait(int milliseconds)
{
    busyWaitMilliseconds = milliseconds;
}

Result<void> Store::exec(QSqlQuery& query)
{
    if (!query.exec())
        return failure(query);
    return success();
}

Result<void> Store::exec(const QString& statement)
{
    QSqlQuery query(database());
    if (!query.exec(statement))
        return failure(query);
    return success();
}

// Binds `values` to the placeholders from left to right. The query belongs to the caller, who can
// read rows from it afterwards.
Result<void> Store::run(QSqlQuery& query, const QString& statement, const QVariantList& values)
{
    if (!query.prepare(statement))
        return failure(query);
    for (const QVariant& value : values)
        query.addBindValue(value);
    return exec(query);
}

Result<QStringList> Store::tableNames()
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!query.exec(u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"_s))
        return failure(query);
    QStringList names;
    while (query.next()) {
        const QString name = query.value(0).toString();
        // Leaves out the engine's internal tables, whose names start with this reserved prefix.
        if (!name.startsWith(u"sqlite_"_s, Qt::CaseInsensitive))
            names << name;
    }
    return names;
}

Result<bool> Store::hasTable(const QString& name)
{
    const Result<QStringList> names = tableNames();
    if (!names)
        return names.failure();
    return std::any_of(names->cbegin(), names->cend(), [&](const QString& table) {
        // SQLite matches table names without regard to letter case, so "lease" finds a table
        // called "Lease".
        return table.compare(name, Qt::CaseInsensitive) == 0;
    });
}

// Writes the two format marks first, then creates the three tables in one transaction. When a
// CREATE TABLE fails, the early return destroys the transaction and the tables made so far are
// rolled back.
Result<void> Store::createSchema()
{
    for (const QString& mark : {u"PRAGMA application_id = %1"_s.arg(storeApplicationId),
                                u"PRAGMA user_version = %1"_s.arg(storeFormatVersion)}) {
        if (Result<void> marked = exec(mark); !marked)
            return marked;
    }

    StoreTransaction transaction(*this);
    if (!transaction.begun())
        return transaction.begun();
    // NOT NULL is spelled out because SQLite otherwise admits Null in a primary key that is not an
    // INTEGER one. NOCASE makes "Smith" and "SMITH" the same key.
    const QString notNullKey = u" COLLATE NOCASE NOT NULL PRIMARY KEY"_s;
    const QString noCase = u" COLLATE NOCASE"_s;
    const QStringList tables{
        createTable(contractsTable,
                    {textColumn(u"Fname"_s, 50, notNullKey), textColumn(u"Ftype"_s, 50, noCase)}),
        createTable(contractDetailTable, {textColumn(u"ContractName"_s, 50, noCase),
                                          longColumn(u"Question"_s), longColumn(u"Response"_s)}),
        createTable(userInfoTable, {textColumn(u"FName"_s, 50), textColumn(u"FAdd1"_s, 70),
                                    textColumn(u"FAdd2"_s, 70), textColumn(u"FPhone"_s, 50),
                                    textColumn(u"FPath"_s, 100), textColumn(u"Identifier"_s, 30)}),
    };
    for (const QString& table : tables) {
        if (Result<void> created = exec(table); !created)
            return created;
    }
    return transaction.commit();
}

Result<void> Store::createContractType(const QString& name)
{
    // These columns need the same names as contractTypeColumnNames() lists, as the row functions
    // address them through it.
    QStringList columns{shortColumn(u"Forder"_s, u" NOT NULL PRIMARY KEY"_s),
                        memoColumn(u"Fquests"_s)};
    for (int i = 1; i <= maxAnswers; ++i)
        columns << textColumn(u"Fansw%1"_s.arg(i), 150) << memoColumn(u"Ftext%1"_s.arg(i));
    columns << memoColumn(u"Fend"_s);

    StoreTransaction transaction(*this);
    if (!transaction.begun())
        return transaction.begun();
    // The table and its first row, number 0, come into being together or not at all. If a table of
    // this name exists already, CREATE TABLE fails and the INSERT never reaches that table.
    for (const QString& statement :
         {createTable(name, columns),
          u"INSERT INTO %1 (Forder) VALUES (0)"_s.arg(quoteIdentifier(name))}) {
        if (Result<void> done = exec(statement); !done)
            return done;
    }
    return transaction.commit();
}

// Forder is the primary key, so a row with the same number is replaced as a whole, its Null fields
// included, and a new number adds a row. No transaction is started here, so m_beforeChange runs
// only if the caller begins one through transaction().
Result<void> Store::writeContractTypeRow(const QString& type, const ContractTypeRow& row)
{
    const QStringList columns = contractTypeColumnNames();
    QVariantList values{row.forder, toVariant(row.fquests)};
    for (int i = 0; i < maxAnswers; ++i)
        values << toVariant(row.fansw[i]) << toVariant(row.ftext[i]);
    values << toVariant(row.fend);
    QSqlQuery query(database());
    return run(query,
               u"INSERT OR REPLACE INTO %1 (%2) VALUES (%3)"_s.arg(
                   quoteIdentifier(type), columns.join(u", "_s),
                   QStringList(columns.size(), u"?"_s).join(u", "_s)),
               values);
}

Result<QList<ContractTypeRow>> Store::contractTypeRows(const QString& type)
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    const QString statement = u"SELECT %1 FROM %2 ORDER BY Forder"_s.arg(
        contractTypeColumnNames().join(u", "_s), quoteIdentifier(type));
    if (!query.exec(statement))
        return failure(query);
    QList<ContractTypeRow> rows;
    while (query.next()) {
        ContractTypeRow row;
        row.forder = forderFromColumn(query.value(0));
        row.fquests = toNullableText(query.value(1));
        for (int i = 0; i < maxAnswers; ++i) {
            // Answer 0 sits in columns 2 and 3, answer 1 in columns 4 and 5; Fend follows the last
            // pair.
            row.fansw[i] = toNullableText(query.value(2 + 2 * i));
            row.ftext[i] = toNullableText(query.value(3 + 2 * i));
        }
        row.fend = toNullableText(query.value(2 + 2 * maxAnswers));
        rows << row;
    }
    // A row that cannot be fetched (the store locked or damaged meanwhile) ends the read.
    if (query.lastError().isValid())
        return failure(query);
    return rows;
}

// An empty table is a success that holds no row, not a failure. The row with the lowest rowid
// counts, the same one that writeUserInfo() updates.
Result<std::optional<UserInfoRow>> Store::userInfo()
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!query.exec(u"SELECT %1 FROM %2 ORDER BY rowid LIMIT 1"_s.arg(
            userInfoColumns, quoteIdentifier(userInfoTable))))
        return failure(query);
    if (!query.next())
        return std::optional<UserInfoRow>();
    return std::optional(UserInfoRow{toNullableText(query.value(0)), toNullableText(query.value(1)),
                                     toNullableText(query.value(2)), toNullableText(query.value(3)),
                                     toNullableText(query.value(4)),
                                     toNullableText(query.value(5))});
}

// Inserts without checking for an existing row, so the caller has to know that the table is empty.
Result<void> Store::addBlankUserInfo()
{
    QSqlQuery query(database());
    return run(query,
               u"INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?)"_s.arg(
                   quoteIdentifier(userInfoTable), userInfoColumns),
               userInfoValues(blankUserInfo()));
}

// Overwrites the first row, or inserts one when the table is empty; further rows stay untouched.
// The count and the write share a transaction, so both work on the same state of the table.
Result<void> Store::writeUserInfo(const UserInfoRow& row)
{
    const QString table = quoteIdentifier(userInfoTable);
    StoreTransaction transaction(*this);
    if (!transaction.begun())
        return transaction.begun();

    QSqlQuery count(database());
    if (!count.exec(u"SELECT count(*) FROM %1"_s.arg(table)) || !count.next())
        return failure(count);
    const bool hasRow = count.value(0).toLongLong() > 0;
    // Releases the count statement, of which only the first row was fetched, so that it is not
    // still open when the transaction ends.
    count = QSqlQuery();

    const QString statement =
        hasRow ? u"UPDATE %1 SET FName = ?, FAdd1 = ?, FAdd2 = ?, FPhone = ?, FPath = ?, "
                 "Identifier = ? WHERE rowid = (SELECT min(rowid) FROM %1)"_s.arg(table)
               : u"INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?)"_s.arg(table, userInfoColumns);
    QSqlQuery query(database());
    if (Result<void> written = run(query, statement, userInfoValues(row)); !written)
        return written;
    return transaction.commit();
}

Result<void> Store::transaction()
{
    // Runs before the transaction begins, so the hook sees the store without any part of the
    // coming change. Its outcome is not examined here. A hook that called transaction() on this
    // same store would end up here again.
    if (m_beforeChange)
        m_beforeChange(*this);
    QSqlDatabase db = database();
    if (!db.transaction())
        return failure(db.lastError());
    return success();
}

Result<void> Store::commit()
{
    QSqlDatabase db = database();
    if (!db.commit())
        return failure(db.lastError());
    return success();
}

Result<void> Store::rollback()
{
    QSqlDatabase db = database();
    if (!db.rollback())
        return failure(db.lastError());
    return success();
}

// When the start fails, m_active is false and the destructor rolls nothing back. Callers check
// begun() before they write anything.
StoreTransaction::StoreTransaction(Store& store)
    : m_store(store), m_begun(store.transaction()), m_active(m_begun.ok())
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
    // Without an active transaction, the caller gets the original failure if it never began, or a
    // failure of its own on a second commit().
    if (!m_active)
        return m_begun.ok() ? m_store.failure(u"The transaction has ended already."_s) : m_begun;
    // Cleared before the attempt, so the destructor does not roll back a second time. SQLite can
    // leave a transaction open when its commit fails, for instance on a busy file, hence the
    // explicit rollback below.
    m_active = false;
    Result<void> committed = m_store.commit();
    if (!committed)
        static_cast<void>(m_store.rollback());
    return committed;
}
