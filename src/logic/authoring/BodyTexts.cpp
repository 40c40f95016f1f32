#include "authoring/BodyTexts.h"

#include "store/Store.h"

using namespace Qt::StringLiterals;

namespace {

qint64 firstPositionOf(int pageNumber)
{
    return qint64(pageNumber - 1) * bodyRowsPerPage;
}

} // namespace

Result<BodyPage> readBodyPage(Store& store, const QString& type, int pageNumber)
{
    // One row more than a page holds tells whether another page follows.
    Result<QList<BodyRow>> rows =
        bodyRowsAt(store, type, firstPositionOf(pageNumber), bodyRowsPerPage + 1);
    if (!rows)
        return rows.failure();
    BodyPage page;
    page.firstPosition = int(firstPositionOf(pageNumber));
    page.moreRows = rows->size() > bodyRowsPerPage;
    page.rows = rows->mid(0, bodyRowsPerPage);
    for (const BodyRow& row : std::as_const(page.rows))
        page.texts << textOrEmpty(row.body);
    return page;
}

Result<BodyPage> saveBodyPage(Store& store, const QString& type, const BodyPage& page,
                              const QStringList& texts)
{
    StoreTransaction transaction(store);
    if (!transaction.begun())
        return transaction.begun().failure();
    if (Result<void> locked = lockContractType(store, type); !locked)
        return locked.failure();

    // The rows at the page's places must be the ones read: a question added or deleted before
    // them since would put every text on the wrong row.
    const Result<QList<BodyRow>> stored =
        bodyRowsAt(store, type, page.firstPosition, int(page.rows.size()));
    if (!stored)
        return stored.failure();
    if (*stored != page.rows)
        return contractTypeChangedElsewhere(store, type);

    BodyPage saved = page;
    for (qsizetype k = 0; k < saved.rows.size() && k < texts.size(); ++k) {
        // The store takes no empty text.
        const QString text = texts.at(k).isEmpty() ? u" "_s : texts.at(k);
        BodyRow& row = saved.rows[k];
        if (Result<void> written = writeBodyText(store, type, row.forder, text); !written)
            return written.failure();
        row.body = text;
        saved.texts[k] = text;
    }
    if (Result<void> committed = transaction.commit(); !committed)
        return committed.failure();
    return saved;
}
