#include "store/ContractTypeTexts.h"

#include "store/ColumnValues.h"
#include "store/ContractTypeTables.h"
#include "store/Store.h"

#include <QSqlQuery>
#include <QVariant>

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

} // namespace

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
