/*
 * Reads and saves the body texts of a contract type one page at a time, and converts their line
 * ends. Rows are addressed by their place in Forder order, so a page number must still mean the
 * same rows when it is saved as when it was read. The line end conversions are separate steps,
 * which neither reading nor saving a page calls.
 */
#include "authoring/BodyTexts.h"

#include "store/Store.h"

#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// Pages count from 1: page 1 starts at position 0 and page 3 at twice bodyRowsPerPage. Page 0
// gives a negative position, which both queries raise to offset 0.
qint64 firstPositionOf(int pageNumber)
{
    return qint64(pageNumber - 1) * bodyRowsPerPage;
}

} // namespace

Result<BodyPage> readBodyPage(Store& store, const QString& type, int pageNumber)
{
    // One row more than a page holds tells whether another page follows.
    QSqlQuery query(store.database());
    query.setForwardOnly(true);
    if (!query.prepare(
            u"SELECT Fend FROM %1 ORDER BY Forder LIMIT ? OFFSET ?"_s.arg(quoteIdentifier(type))))
        return store.failure(query);
    query.addBindValue(bodyRowsPerPage + 1);
    query.addBindValue(qMax<qint64>(0, firstPositionOf(pageNumber)));
    if (Result<void> read = store.exec(query); !read)
        return read.failure();

    BodyPage page;
    page.firstPosition = int(firstPositionOf(pageNumber));
    while (query.next()) {
        if (page.texts.size() == bodyRowsPerPage) {
            page.moreRows = true;
            break;
        }
        page.texts << query.value(0).toString();
    }
    return page;
}

Result<void> saveBodyPage(Store& store, const QString& type, int pageNumber,
                          const QStringList& texts)
{
    const QString table = quoteIdentifier(type);
    StoreTransaction transaction(store);
    if (!transaction.begun())
        return transaction.begun();

    // The rows are found by their place in Forder order, as the page was read.
    QSqlQuery rows(store.database());
    rows.setForwardOnly(true);
    if (!rows.prepare(u"SELECT Forder FROM %1 ORDER BY Forder LIMIT ? OFFSET ?"_s.arg(table)))
        return store.failure(rows);
    rows.addBindValue(bodyRowsPerPage);
    rows.addBindValue(qMax<qint64>(0, firstPositionOf(pageNumber)));
    if (Result<void> read = store.exec(rows); !read)
        return read;
    QList<int> orders;
    while (rows.next())
        orders << rows.value(0).toInt();
    // Ends the read before the same table is updated.
    rows.finish();

    QSqlQuery update(store.database());
    if (!update.prepare(u"UPDATE %1 SET Fend = ? WHERE Forder = ?"_s.arg(table)))
        return store.failure(update);
    // Stops at the shorter list: surplus texts add no rows, and rows without a text keep theirs.
    // An empty text is stored as one space.
    for (qsizetype k = 0; k < orders.size() && k < texts.size(); ++k) {
        const QString& text = texts.at(k);
        update.bindValue(0, text.isEmpty() ? u" "_s : text);
        update.bindValue(1, orders.at(k));
        if (Result<void> written = store.exec(update); !written)
            return written;
    }
    update.finish();
    return transaction.commit();
}

QString textForEditing(const QString& stored)
{
    QString text = stored;
    text.replace(u"\r\n"_s, u"\n"_s);
    return text;
}

QString textForStoring(const QString& edited)
{
    // Folding to bare line feeds first keeps an existing CR LF from turning into CR CR LF.
    QString text = textForEditing(edited);
    text.replace(u"\n"_s, u"\r\n"_s);
    return text;
}
