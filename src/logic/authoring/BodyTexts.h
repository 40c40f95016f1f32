#pragma once

#include "store/ContractTypeTables.h"
#include "store/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

class Store;

// Body texts: the Fend of every row of a contract type. The opening row's Fend opens the
// contract; the Fend of question row n follows whatever answer question n was given. They are
// read and written a page at a time: page p (from 1) holds the rows at positions (p - 1) * 4 to
// (p - 1) * 4 + 3, positions counted from 0 in Forder order.

inline constexpr int bodyRowsPerPage = 4;

// The rows of one page as stored.
struct BodyPage {
    int firstPosition = 0; // position of the page's first row
    QStringList texts;     // Fend of each row of the page, 0 to 4 of them; Null reads as empty
    bool moreRows = false; // whether any row follows the page
    // The rows the texts were read from, as stored: a save checks that the store still holds them.
    QList<BodyRow> rows;

    friend bool operator==(const BodyPage&, const BodyPage&) = default;
};

// Reads page `pageNumber` of contract type `type`. A page past the last row has no texts.
Result<BodyPage> readBodyPage(Store& store, const QString& type, int pageNumber);

// Writes texts[k] to the Fend of the k-th row of `page`, as read by readBodyPage(), for every row
// the page has (texts beyond the page's rows are ignored, rows beyond the texts are left alone).
// A text is written as given, except that an empty one becomes a single space: the store takes no
// empty text. All rows are written in one transaction, so when one is refused none has changed.
//
// The transaction locks the type and first checks that the store still holds the page's rows as
// they were read, at the same places, with the same questions and body texts. When another
// workstation has changed any of them (inserted or deleted a question before them, or saved
// another text), nothing is written and the failure is Failure::Kind::ChangedElsewhere. Returns
// the page as it is stored now.
Result<BodyPage> saveBodyPage(Store& store, const QString& type, const BodyPage& page,
                              const QStringList& texts);
