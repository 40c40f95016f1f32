/*
 * Builds contract types with chosen body texts and reads them back with plain SQL on the store's
 * own connection. Writing rows directly allows Forder gaps and Null texts, and reading directly
 * checks what was stored without going through the code under test.
 */
#include "BodyFixture.h"
#include "InjectedFailures.h"
#include "RawStoreAccess.h"

#include "store/ContractTypeTables.h"
#include "store/Store.h"

#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

bool createBodyType(Store& store, const QString& type, const QStringList& fends,
                    const QList<int>& orders)
{
    if (!createContractType(store, type))
        return false;
    QSqlQuery query(RawStoreAccess::database(store));
    // Clears whatever rows the new type starts with, so that only the given ones remain.
    if (!query.exec(u"DELETE FROM %1"_s.arg(quoteIdentifier(type))))
        return false;
    query.prepare(
        u"INSERT INTO %1 (Forder, Fquests, Fend) VALUES (?, ?, ?)"_s.arg(quoteIdentifier(type)));
    for (qsizetype i = 0; i < fends.size(); ++i) {
        // Orders 0, 3, 7 give a Null question, then "Question at 3?" and "Question at 7?".
        const int forder = orders.isEmpty() ? int(i) : orders.at(i);
        query.bindValue(0, forder);
        query.bindValue(1, forder == 0 ? QVariant(QMetaType::fromType<QString>())
                                       : QVariant(u"Question at %1?"_s.arg(forder)));
        // A QVariant with a type but no value is bound as SQL NULL, whereas an empty text stays a
        // text.
        query.bindValue(2, fends.at(i).isNull() ? QVariant(QMetaType::fromType<QString>())
                                                : QVariant(fends.at(i)));
        if (!query.exec())
            return false;
    }
    return true;
}

QStringList numberedFends(int rows)
{
    QStringList fends;
    for (int i = 0; i < rows; ++i)
        fends << u"Body %1"_s.arg(i);
    return fends;
}

QStringList storedFends(Store& store, const QString& type)
{
    QStringList fends;
    QSqlQuery query(RawStoreAccess::database(store));
    if (!query.exec(u"SELECT Fend FROM %1 ORDER BY Forder"_s.arg(quoteIdentifier(type))))
        return {u"<unreadable>"_s};
    while (query.next())
        fends << (query.value(0).isNull() ? QString() : query.value(0).toString());
    return fends;
}

bool refuseUpdatesOf(Store& store, const QString& type, int forder)
{
    return bool(refuseRowChanges(store, u"UPDATE"_s, type, u"NEW.Forder = %1"_s.arg(forder)));
}
