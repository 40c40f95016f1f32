/*
 * Makes a store refuse row changes through a trigger, and holds a table in mid-read so that it
 * cannot be dropped. Each operation branches on Store::isFile(), because SQLite and PostgreSQL
 * differ in trigger syntax and in how a reader blocks others. The statements are put together as
 * text and run on the store's raw connection, so names and texts are quoted here first.
 */
#include "InjectedFailures.h"

#include "RawStoreAccess.h"
#include "store/Store.h"

#include <QSqlQuery>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The trigger's name; a store file knows trigger names store-wide, so one refusal at a time.
const QString refusalName = u"refuse"_s;

// Doubles each single quote, as SQL wants it inside a literal: it's becomes 'it''s'.
QString textLiteral(QString text)
{
    text.replace(u"'"_s, u"''"_s);
    return u'\'' + text + u'\'';
}

// Runs `statement` as it is, unprepared: a server prepares no CREATE or DROP.
Result<void> run(Store& store, const QString& statement)
{
    QSqlQuery query(RawStoreAccess::database(store));
    if (!query.exec(statement))
        return store.failure(query);
    return success();
}

} // namespace

Result<void> refuseRowChanges(Store& store, const QString& change, const QString& table,
                              const QString& condition, const QString& reason)
{
    // The word goes into the statement unquoted, so only these three spellings, in capitals, are
    // let through.
    if (change != u"INSERT"_s && change != u"UPDATE"_s && change != u"DELETE"_s)
        return store.failure(u"No such change to refuse: "_s + change);
    if (store.isFile()) {
        const QString when = condition.isEmpty() ? QString() : u" WHEN "_s + condition;
        return run(store,
                   u"CREATE TRIGGER %1 BEFORE %2 ON %3%4 BEGIN SELECT RAISE(ABORT, %5); END"_s.arg(
                       refusalName, change, quoteIdentifier(table), when, textLiteral(reason)));
    }
    // The function raises the text the trigger hands it; it lives in the test's own schema.
    if (const Result<void> made = run(
            store, u"CREATE OR REPLACE FUNCTION refuse_row_change() RETURNS trigger "
                   "LANGUAGE plpgsql AS $body$ BEGIN RAISE EXCEPTION USING MESSAGE = TG_ARGV[0]; "
                   "END $body$"_s);
        !made)
        return made;
    // PostgreSQL demands parentheses around a trigger's WHEN condition; SQLite does without them.
    const QString when = condition.isEmpty() ? QString() : u" WHEN (%1)"_s.arg(condition);
    return run(store, u"CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW%4 EXECUTE FUNCTION "
                      "refuse_row_change(%5)"_s.arg(refusalName, change, quoteIdentifier(table),
                                                    when, textLiteral(reason)));
}

Result<void> allowRowChanges(Store& store, const QString& table)
{
    // In SQLite a trigger name alone identifies the trigger; PostgreSQL names triggers per table
    // and needs the table too.
    if (store.isFile())
        return run(store, u"DROP TRIGGER "_s + refusalName);
    return run(store, u"DROP TRIGGER %1 ON %2"_s.arg(refusalName, quoteIdentifier(table)));
}

// Only one of the two is put to use, depending on the kind of store. They live here rather than in
// the constructor because the reading must outlast it.
struct TableReader::Reading {
    Store other;                     // the server's second connection
    std::optional<QSqlQuery> reader; // the store file's unfinished statement
};

// Failures do not throw but end up in m_begun, so a test has to look at begun() before it relies
// on the table being held.
TableReader::TableReader(Store& store, const QString& table)
    : m_reading(std::make_unique<Reading>())
{
    const QString statement = u"SELECT Forder FROM "_s + quoteIdentifier(table);
    if (store.isFile()) {
        QSqlQuery& reader = m_reading->reader.emplace(RawStoreAccess::database(store));
        // Stepping to the first row and no further is what leaves the statement unfinished. An
        // empty table would end it at once and hold nothing, so that counts as a failure.
        if (!reader.exec(statement))
            m_begun = store.failure(reader);
        else if (!reader.next())
            m_begun = store.failure(u"The table to read has no rows: "_s + table);
        return;
    }
    Store& other = m_reading->other;
    if (m_begun = other.open(store.path()); !m_begun)
        return;
    // The transaction has to be open before the read: PostgreSQL keeps the table lock until the
    // transaction ends, but outside one it would let go as soon as the statement is done.
    if (m_begun = other.transaction(); !m_begun)
        return;
    if (Result<QSqlQuery> read = other.query(statement); !read)
        m_begun = read.failure();
}

TableReader::~TableReader()
{
    // Finishing the statement resets it and so releases the table; on a server, the rollback does
    // so. A destructor cannot report a failed rollback, so its result is dropped.
    if (m_reading->reader)
        m_reading->reader->finish();
    if (m_reading->other.isOpen())
        static_cast<void>(m_reading->other.rollback());
}
