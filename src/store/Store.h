#pragma once

#include "store/Result.h"
#include "store/StoreRows.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class QSqlError;
class QSqlQuery;

// The names of the three system tables, as new stores spell them. Lookups ignore case.
inline const QString contractsTable = QStringLiteral("Contracts");
inline const QString contractDetailTable = QStringLiteral("ContractDetail");
inline const QString userInfoTable = QStringLiteral("Userinfo");

// One open store file. The class owns its Qt SQL connection; every statement binds its values and
// quotes its table names with quoteIdentifier(), so no text read from a file or typed by the user
// can change what a statement does. Every operation that can fail returns a Result whose Failure
// carries the engine's own text and the store's path.
class Store {
public:
    enum class Access { ReadWrite, ReadOnly };

    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens an existing store file; never creates one. A file that is not an SQLite database
    // fails here rather than at the first query. An open store is closed first.
    Result<void> open(const QString& path, Access access = Access::ReadWrite);
    void close();
    bool isOpen() const;
    QString path() const { return m_path; }

    // The connection, for the store operations of other subsystems.
    QSqlDatabase database() const;

    // Runs a prepared statement, or a statement given as text.
    Result<void> exec(QSqlQuery& query);
    Result<void> exec(const QString& statement);
    // Prepares `statement` on `query`, binds `values` in order and runs it. A statement the engine
    // cannot prepare (a missing table or column) fails with the engine's reason, not with the
    // binding error that running it anyway would give. `query` then holds the rows, if any.
    Result<void> run(QSqlQuery& query, const QString& statement, const QVariantList& values = {});

    // A failure of this store: `message`, or the error of `query`, with the store's path. An
    // error that says the file is locked by another connection is a Failure::Kind::StoreBusy.
    Failure failure(const QString& message) const;
    Failure failure(const QSqlQuery& query) const;
    Failure failure(const QSqlError& error) const;

    // How long a statement waits for another program's lock on the file to clear before failing
    // as busy; applies to stores opened afterwards. Five seconds unless set.
    static void setBusyWait(int milliseconds);

    // Every table of the store in creation order, the engine's own (sqlite_...) left out.
    Result<QStringList> tableNames();
    // Whether a table of that name exists; names compare without regard to case.
    Result<bool> hasTable(const QString& name);

    // Writes the three system tables and the file marks into an empty store.
    Result<void> createSchema();
    // Creates the table of a new contract type with its opening row (Forder 0, all else Null).
    // Nothing is left behind when it fails.
    Result<void> createContractType(const QString& name);

    // Writes a row of a contract-type table, replacing the row of the same Forder.
    Result<void> writeContractTypeRow(const QString& type, const ContractTypeRow& row);
    // All rows of a contract-type table ordered by Forder.
    Result<QList<ContractTypeRow>> contractTypeRows(const QString& type);

    // The first Userinfo row, or nullopt when the table holds none.
    Result<std::optional<UserInfoRow>> userInfo();
    // Adds the office-profile row of single spaces with Null FPath.
    Result<void> addBlankUserInfo();
    // Writes the values into the first Userinfo row, or adds a row when there is none.
    Result<void> writeUserInfo(const UserInfoRow& row);

    // Begins a transaction; the before-change hook runs first.
    Result<void> transaction();
    Result<void> commit();
    Result<void> rollback();

    // Runs at the start of every transaction, before it begins. Every change the program makes to
    // a store runs in a transaction (StoreTransaction), so the hook sees the store as it is just
    // before each change; the program makes its daily copy there. The hook cannot stop the change.
    using BeforeChange = std::function<void(Store&)>;
    void setBeforeChange(BeforeChange hook) { m_beforeChange = std::move(hook); }

private:
    QString m_connectionName;
    QString m_path;
    BeforeChange m_beforeChange;
};

// The message of a failure that comes from a damaged store file: the engine found the file
// malformed or not a database. It names the file, since the engine's own text does not.
QString damagedStoreMessage(const QString& path, const QString& reason);
// Whether a failure's message is one made by damagedStoreMessage().
bool isDamagedStoreMessage(const QString& message);

// An identifier (table or column name) quoted for SQLite: between double quotes, inner double
// quotes doubled. Any text, brackets, dots and semicolons included, stays one identifier.
QString quoteIdentifier(const QString& name);

// Rolls back on scope exit unless commit() succeeded; several statements that belong together
// either all take effect or none does.
class StoreTransaction {
public:
    explicit StoreTransaction(Store& store);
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
