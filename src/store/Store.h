#pragma once

#include "store/StoreRows.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

class QSqlQuery;

// The names of the three system tables, as new stores spell them. Lookups ignore case.
inline const QString contractsTable = QStringLiteral("Contracts");
inline const QString contractDetailTable = QStringLiteral("ContractDetail");
inline const QString userInfoTable = QStringLiteral("Userinfo");

// One open store file. The class owns its Qt SQL connection; every statement binds its values and
// quotes its table names with quoteIdentifier(), so no text read from a file or typed by the user
// can change what a statement does.
class Store {
public:
    enum class Access { ReadWrite, ReadOnly };

    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens an existing store file; never creates one. A file that is not an SQLite database
    // fails here rather than at the first query. An open store is closed first.
    bool open(const QString& path, Access access = Access::ReadWrite);
    void close();
    bool isOpen() const;
    QString path() const { return m_path; }

    // Text of the last failure of any operation below.
    QString lastError() const { return m_lastError; }

    // The connection, for the store operations of other subsystems.
    QSqlDatabase database() const;

    // Runs a prepared statement; on failure keeps its error text and returns false.
    bool exec(QSqlQuery& query);
    bool exec(const QString& statement);

    // Every table of the store in creation order, the engine's own (sqlite_...) left out.
    QStringList tableNames();
    // Whether a table of that name exists; names compare without regard to case.
    bool hasTable(const QString& name);

    // Writes the three system tables and the file marks into an empty store.
    bool createSchema();
    // Creates the table of a new contract type with its opening row (Forder 0, all else Null).
    // Nothing is left behind when it fails.
    bool createContractType(const QString& name);

    // Writes a row of a contract-type table, replacing the row of the same Forder.
    bool writeContractTypeRow(const QString& type, const ContractTypeRow& row);
    // All rows of a contract-type table ordered by Forder; nullopt when the table cannot be read.
    std::optional<QList<ContractTypeRow>> contractTypeRows(const QString& type);

    // The first Userinfo row, or nullopt when the table holds none (lastError() tells a failure).
    std::optional<UserInfoRow> userInfo();
    // Adds the office-profile row of single spaces with Null FPath.
    bool addBlankUserInfo();
    // Writes the values into the first Userinfo row, or adds a row when there is none.
    bool writeUserInfo(const UserInfoRow& row);

    bool transaction();
    bool commit();
    bool rollback();

private:
    friend class StoreTransaction;
    bool fail(const QString& message);
    bool failQuery(const QSqlQuery& query);

    QString m_connectionName;
    QString m_path;
    QString m_lastError;
};

// An identifier (table or column name) quoted for SQLite: between double quotes, inner double
// quotes doubled. Any text, brackets, dots and semicolons included, stays one identifier.
QString quoteIdentifier(const QString& name);

// Rolls back on scope exit unless commit() was called; several statements that belong together
// either all take effect or none does.
class StoreTransaction {
public:
    explicit StoreTransaction(Store& store);
    ~StoreTransaction();
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    bool isActive() const { return m_active; }
    bool commit();

private:
    Store& m_store;
    bool m_active = false;
};
