#include "authoring/BodyTexts.h"

#include "store/ContractTypeTables.h"
#include "store/Store.h"

namespace {

qint64 firstPositionOf(int pageNumber)
{
    return qint64(pageNumber - 1) * bodyRowsPerPage;
}

} // namespace

Result<BodyPage> readBodyPage(Store& store, const QString& type, int pageNumber)
{
    // One row more than a page holds tells whether another page follows.
    Result<QStringList> texts =
        bodyTextsAt(store, type, firstPositionOf(pageNumber), bodyRowsPerPage + 1);
    if (!texts)
        return texts.failure();
    BodyPage page;
    page.firstPosition = int(firstPositionOf(pageNumber));
    page.moreRows = texts->size() > bodyRowsPerPage;
    page.texts = texts->mid(0, bodyRowsPerPage);
    return page;
}

Result<void> saveBodyPage(Store& store, const QString& type, int pageNumber,
                          const QStringList& texts)
{
    StoreTransaction transaction(store);
    if (!transaction.begun())
        return transaction.begun();
    if (Result<void> locked = lockContractType(store, type); !locked)
        return locked;

    // The rows are found by their place in Forder order, as the page was read.
    const Result<QList<int>> orders =
        rowNumbersAt(store, type, firstPositionOf(pageNumber), bodyRowsPerPage);
    if (!orders)
        return orders.failure();
    for (qsizetype k = 0; k < orders->size() && k < texts.size(); ++k) {
        // The store takes no empty text.
        const QString& text = texts.at(k);
        if (Result<void> written = writeBodyText(store, type, orders->at(k),
                                                 text.isEmpty() ? QStringLiteral(" ") : text);
            !written)
            return written;
    }
    return transaction.commit();
}
