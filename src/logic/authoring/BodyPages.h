#pragma once

#include "authoring/BodyTexts.h"
#include "authoring/OutsideChange.h"
#include "store/Result.h"

#include <QList>
#include <QString>

class Store;

// What to do with edits on show before other texts are shown.
enum class PendingEdits { Save, Drop };

// How a move to the next page ended.
enum class PageMove {
    Moved,      // the next page is on show
    NoMoreRows, // no row follows the page, which stays on show, read afresh
};

// The body texts of one contract type as an editor shows them: a page of up to four rows, the
// texts as the user has edited them (with plain line feeds), and whether they differ from what
// was read. A save writes the whole page, each row with the text on show, to the contract type
// the page was read from, and only while the store still holds the rows as they were read (or
// last saved): when another workstation has changed them since, the save fails as
// Failure::Kind::ChangedElsewhere, writes nothing and leaves the edits pending, and reload() then
// shows the page as the store holds it now.
//
// The moves (another type, the next or the previous page) first save or drop pending edits as
// asked. When that save is refused nothing moves, the edits stay and isChanged() stays true;
// any other failure is that of reading the texts to show, and the page then shows no row.
class BodyPages {
public:
    explicit BodyPages(Store& store);

    // The contract type whose texts are on show; empty before the first chooseType().
    const QString& type() const { return m_type; }
    // From 1.
    int pageNumber() const { return m_pageNumber; }

    // The rows on show, 0 to 4; box k shows the row at position firstPosition() + k.
    qsizetype rowCount() const { return m_texts.size(); }
    int firstPosition() const { return m_firstPosition; }
    // "Question n" above the text after question n; nothing above the opening text.
    QString label(qsizetype box) const;
    QString text(qsizetype box) const { return m_texts.at(box); }
    bool hasNextPage() const { return m_moreRows; }
    bool hasPreviousPage() const { return m_pageNumber > 1; }

    // Whether the texts on show have been edited since they were read or saved.
    bool isChanged() const { return m_changed; }
    // An edit of the text in `box`, with plain line feeds; it counts as a change even when the
    // text comes back to what was read.
    void setText(qsizetype box, const QString& text);

    // Writes every row of the page with its text on show. When the store refuses, nothing has
    // been written and the edits stay pending.
    Result<void> save();
    // Shows the page on show again as the store holds it now; pending edits are dropped.
    Result<void> reload();

    // Another workstation changed the contract types, or the rows of `type` (empty: any type may
    // have changed). Compares the page on show with what the store holds now: without pending
    // edits a changed page is shown as the store holds it now; pending edits stay, and their save
    // finds the change. A type on show that is gone is Deleted: save() refuses from then on
    // (typeDeleted()), until another type is chosen.
    OutsideChange followStoreChange(const QString& type);
    // Whether the type on show was deleted at another workstation.
    bool typeDeleted() const { return m_typeDeleted; }

    // Shows page 1 of `type`, which from now on is where saves go.
    Result<void> chooseType(const QString& type, PendingEdits pending);
    // Shows the next page; when no row follows, the page stays and NoMoreRows is returned.
    Result<PageMove> nextPage(PendingEdits pending);
    // Shows the previous page; on page 1 the page is shown again.
    Result<void> previousPage(PendingEdits pending);

private:
    Result<void> settle(PendingEdits pending);
    Result<void> show(int pageNumber);
    void showNothing();

    Store& m_store;
    QString m_type;
    int m_pageNumber = 1;
    int m_firstPosition = 0;
    // The page as read or last saved, which a save expects the store to hold still.
    BodyPage m_stored;
    QStringList m_texts;
    bool m_moreRows = false;
    bool m_changed = false;
    bool m_typeDeleted = false;
};
