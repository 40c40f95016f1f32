#include "store/ContractTypeTexts.h"

#include "store/ColumnValues.h"
#include "store/ContractTypeTables.h"
#include "store/Store.h"
#include "store/StoreDialect.h"

#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

QString typeTextColumnName(TypeTextColumn column, int answer)
{
    switch (column) {
    case TypeTextColumn::Question:
        return u"Fquests"_s;
    case TypeTextColumn::Caption:
        return u"Fansw%1"_s.arg(answer);
    case TypeTextColumn::AnswerText:
        return u"Ftext%1"_s.arg(answer);
    case TypeTextColumn::Body:
        break;
    }
    return u"Fend"_s;
}

std::optional<int> typeTextColumnWidth(TypeTextColumn column)
{
    if (column == TypeTextColumn::Caption)
        return captionColumnWidth;
    return std::nullopt;
}

namespace {

bool validColumn(const TextRewrite& rewrite)
{
    const bool perAnswer = rewrite.column == TypeTextColumn::Caption ||
                           rewrite.column == TypeTextColumn::AnswerText;
    return perAnswer ? rewrite.answer >= 1 && rewrite.answer <= maxAnswers : rewrite.answer == 0;
}

// Whether the store still holds `rewrite.read` in the rewrite's column. The type is locked.
Result<bool> stillAsRead(Store& store, const TextRewrite& rewrite)
{
    Result<QSqlQuery> query =
        store.query(u"SELECT %1 FROM %2 WHERE Forder = ?"_s.arg(
                        typeTextColumnName(rewrite.column, rewrite.answer),
                        quoteIdentifier(rewrite.type)),
                    {rewrite.forder});
    if (!query)
        return query.failure();
    if (!query->next())
        return false;
    // Compared here rather than in SQL, so that the comparison is exact whatever the collation.
    const NullableText stored = toNullableText(query->value(0));
    return stored && *stored == rewrite.read;
}

// Connections that read for a search at the same time, each in a thread of its own.
constexpr int searchConnections = 2;

// How much of a store file a search connection maps into memory rather than reading it page by
// page through the system's calls: pages it reads again then cost nothing.
constexpr qint64 searchMapBytes = qint64(1) << 30;

// The statement that reads the rows of `table` holding `text` in some text column, each column
// read only where it holds it, and the values it binds.
std::pair<QString, QVariantList> searchStatement(const StoreDialect& dialect, const QString& table,
                                                 const QString& text, bool caseSensitive)
{
    const QStringList columns = contractTypeColumnNames();
    if (text.isEmpty()) {
        return {u"SELECT %1 FROM %2 ORDER BY Forder"_s.arg(columns.join(u", "_s),
                                                           quoteIdentifier(table)),
                {}};
    }
    const QString value = dialect.containedTextValue(text, caseSensitive);
    QStringList read{columns.first()};
    QStringList conditions;
    QVariantList values;
    for (const QString& column : columns.mid(1)) {
        const QString holds = dialect.containsTextCondition(column, caseSensitive);
        read << u"CASE WHEN %1 THEN %2 END"_s.arg(holds, column);
        conditions << holds;
        values << value;
    }
    values += values;
    return {u"SELECT %1 FROM %2 WHERE %3 ORDER BY Forder"_s.arg(
                read.join(u", "_s), quoteIdentifier(table), conditions.join(u" OR "_s)),
            values};
}

Result<QList<ContractTypeRow>> readSearchedRows(Store& store, const QString& table,
                                                const QString& text, bool caseSensitive)
{
    const auto [statement, values] = searchStatement(store.dialect(), table, text, caseSensitive);
    Result<QSqlQuery> query = store.query(statement, values);
    if (!query)
        return query.failure();
    return contractTypeRowsFrom(store, *query);
}

// A read-only connection for a search to the store at `location`, or nothing when none opens.
std::unique_ptr<Store> searchConnection(const QString& location)
{
    auto search = std::make_unique<Store>();
    if (!search->open(location, Store::Access::ReadOnly))
        return nullptr;
    if (search->isFile())
        static_cast<void>(search->exec(u"PRAGMA mmap_size = %1"_s.arg(searchMapBytes)));
    return search;
}

} // namespace

Result<void> readRowsContaining(Store& store, const QStringList& types, const QString& text,
                                bool caseSensitive, const TypeRowsRead& typeRead)
{
    // The table of each type as the store spells it, looked up once for all.
    const Result<QStringList> names = store.tableNames();
    if (!names)
        return names.failure();
    std::vector<Result<QString>> tables;
    tables.reserve(std::size_t(types.size()));
    for (const QString& type : types) {
        qsizetype matches = 0;
        QString table = type;
        for (const QString& name : *names) {
            if (name.compare(type, Qt::CaseInsensitive) == 0) {
                table = name;
                ++matches;
            }
        }
        tables.push_back(matches > 1 ? store.storedTableName(type) : Result<QString>(table));
    }

    const std::size_t count = tables.size();
    const auto read = [&](Store& on, std::size_t index) -> Result<QList<ContractTypeRow>> {
        if (!tables[index])
            return tables[index].failure();
        return readSearchedRows(on, *tables[index], text, caseSensitive);
    };

    // Inside a transaction only the store's own connection sees what it holds.
    if (store.inTransaction() || count < 2) {
        for (std::size_t i = 0; i < count; ++i) {
            const Result<QList<ContractTypeRow>> rows = read(store, i);
            if (!rows)
                return rows.failure();
            typeRead(types.at(qsizetype(i)), *rows);
        }
        return success();
    }

    // Each connection takes the next type not yet taken; this thread hands the types on in order
    // as soon as they are read, and reads on its own connection while the next one is not.
    std::vector<std::optional<Result<QList<ContractTypeRow>>>> results(count);
    std::mutex mutex;
    std::condition_variable readOne;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    const auto readNext = [&](Store& on) {
        const std::size_t index = next++;
        if (index >= count)
            return false;
        Result<QList<ContractTypeRow>> rows = read(on, index);
        {
            const std::lock_guard lock(mutex);
            results[index] = std::move(rows);
        }
        readOne.notify_all();
        return true;
    };

    const QString location = store.path();
    std::vector<std::thread> helpers;
    // However this thread leaves, the helpers stop after the type in hand and are waited for.
    const auto joinHelpers = [&] {
        stop = true;
        for (std::thread& helper : helpers)
            helper.join();
    };
    struct JoinAtExit {
        const decltype(joinHelpers)& join;
        ~JoinAtExit() { join(); }
    } joinAtExit{joinHelpers};
    for (int i = 1; i < searchConnections; ++i) {
        helpers.emplace_back([&] {
            const std::unique_ptr<Store> search = searchConnection(location);
            if (!search)
                return;
            while (!stop && readNext(*search)) {
            }
        });
    }
    const std::unique_ptr<Store> own = searchConnection(location);
    Store& here = own ? *own : store;

    Result<void> outcome = success();
    for (std::size_t delivered = 0; delivered < count;) {
        std::optional<Result<QList<ContractTypeRow>>> ready;
        {
            const std::lock_guard lock(mutex);
            ready.swap(results[delivered]);
        }
        if (ready) {
            if (!*ready) {
                outcome = ready->failure();
                break;
            }
            typeRead(types.at(qsizetype(delivered)), **ready);
            ++delivered;
            continue;
        }
        if (readNext(here))
            continue;
        // Every type is taken: the one due next is being read elsewhere.
        std::unique_lock lock(mutex);
        readOne.wait(lock, [&] { return results[delivered].has_value(); });
    }
    return outcome;
}

Result<QList<RewriteOutcome>> rewriteContractTypeTexts(Store& store,
                                                       const QList<TextRewrite>& rewrites)
{
    for (const TextRewrite& rewrite : rewrites) {
        if (!validColumn(rewrite))
            return store.failure(u"A text of contract type \"%1\" names no column."_s.arg(
                rewrite.type));
    }
    QList<RewriteOutcome> outcomes(rewrites.size(), RewriteOutcome::Written);
    if (rewrites.isEmpty())
        return outcomes;

    StoreTransaction transaction(store);
    if (!transaction.begun())
        return transaction.begun().failure();

    // Every type is locked before any of its texts is compared: an edit under way at another
    // workstation finishes first, and its text then counts as changed. The locks are taken in
    // name order, so that two replacements across the same types never wait on each other.
    QStringList types;
    for (const TextRewrite& rewrite : rewrites) {
        if (!types.contains(rewrite.type))
            types << rewrite.type;
    }
    types.sort();
    QStringList deleted;
    for (const QString& type : std::as_const(types)) {
        const Result<void> locked = lockContractType(store, type);
        if (locked)
            continue;
        if (!locked.failure().isMissingTable())
            return locked.failure();
        deleted << type;
    }

    for (qsizetype i = 0; i < rewrites.size(); ++i) {
        const TextRewrite& rewrite = rewrites.at(i);
        if (deleted.contains(rewrite.type)) {
            outcomes[i] = RewriteOutcome::ChangedMeanwhile;
            continue;
        }
        const Result<bool> same = stillAsRead(store, rewrite);
        if (!same)
            return same.failure();
        if (!*same) {
            outcomes[i] = RewriteOutcome::ChangedMeanwhile;
            continue;
        }
        const std::optional<int> width = typeTextColumnWidth(rewrite.column);
        if (width && rewrite.written && rewrite.written->toUcs4().size() > *width) {
            outcomes[i] = RewriteOutcome::TooLong;
            continue;
        }
        if (Result<void> written = store.exec(
                u"UPDATE %1 SET %2 = ? WHERE Forder = ?"_s.arg(
                    quoteIdentifier(rewrite.type),
                    typeTextColumnName(rewrite.column, rewrite.answer)),
                {toVariant(rewrite.written), rewrite.forder});
            !written)
            return written.failure();
    }

    if (Result<void> committed = transaction.commit(); !committed)
        return committed.failure();
    return outcomes;
}
