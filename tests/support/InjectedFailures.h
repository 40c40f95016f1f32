#pragma once

#include "store/Result.h"

#include <QString>

#include <memory>

class Store;

// Failures injected into a test store, each the way its engine takes them, so that a test of a
// refused write runs on a store file and on the server alike: a store file refuses through an
// SQLite trigger, a server through a PL/pgSQL trigger that raises an exception.

// Makes the store refuse every `change` ("INSERT", "UPDATE" or "DELETE") of a row of `table` that
// meets `condition` (SQL over NEW. and OLD. columns, unquoted names, which both engines read
// alike; empty: every row), failing the statement with an error whose text holds `reason`. The
// refusal is made on the store's own connection, outside any transaction, and holds until
// allowRowChanges() removes it. One refusal per table at a time.
Result<void> refuseRowChanges(Store& store, const QString& change, const QString& table,
                              const QString& condition = {},
                              const QString& reason = QStringLiteral("injected"));

// Removes the refusal that refuseRowChanges() put on `table`.
Result<void> allowRowChanges(Store& store, const QString& table);

// Another reader of `table` that stays in the middle of reading it, so that a statement dropping
// the table cannot go on: on a store file an unfinished statement of the store's own connection
// (the engine refuses to drop a table it is reading, saying it is locked), on a server a second
// connection whose open transaction has read the table (the drop waits for its lock until the
// store's lock timeout). The reading ends when the object goes.
class TableReader {
public:
    TableReader(Store& store, const QString& table);
    ~TableReader();
    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;

    // Whether the reading began, or why it did not.
    const Result<void>& begun() const { return m_begun; }

private:
    struct Reading;
    std::unique_ptr<Reading> m_reading;
    Result<void> m_begun;
};
