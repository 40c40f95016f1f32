/*
 * Keeps one page of body texts for editing and moves between pages and contract types. Every move
 * first goes through settle(), which may save, and then through show(), which reads the page and
 * replaces both the edited texts and the stored copy. The stored copy is what a save and
 * followStoreChange() compare with the store, so it must change only together with a read or a
 * successful save.
 */
#include "authoring/BodyPages.h"

#include "authoring/EditedText.h"
#include "store/Store.h"
#include "store/StoreFile.h"

using namespace Qt::StringLiterals;

BodyPages::BodyPages(Store& store) : m_store(store) {}

QString BodyPages::label(qsizetype box) const
{
    // Box 0 of page 2 has position 4 and so stands after question 4; position 0 is the opening
    // text.
    const qsizetype position = m_firstPosition + box;
    return position == 0 ? QString() : u"Question %1"_s.arg(position);
}

void BodyPages::setText(qsizetype box, const QString& text)
{
    m_texts[box] = text;
    m_changed = true;
}

Result<void> BodyPages::save()
{
    if (m_typeDeleted) {
        return m_store.failure(u"The contract type \"%1\" was deleted at another workstation, so "
                               "nothing can be saved to it."_s.arg(m_type));
    }
    QStringList stored;
    stored.reserve(m_texts.size());
    for (const QString& text : std::as_const(m_texts))
        stored << textForStoring(text);
    Result<BodyPage> saved = saveBodyPage(m_store, m_type, m_stored, stored);
    if (!saved)
        return saved.failure();
    // The next save compares the store with this copy. Keeping the old one would make that save
    // take our own texts for another workstation's change.
    m_stored = *std::move(saved);
    m_changed = false;
    return success();
}

Result<void> BodyPages::reload()
{
    return show(m_pageNumber);
}

Result<void> BodyPages::settle(PendingEdits pending)
{
    if (m_changed && pending == PendingEdits::Save)
        return save();
    return success();
}

Result<void> BodyPages::chooseType(const QString& type, PendingEdits pending)
{
    // Pending edits belong to the old type, so they are saved before m_type changes.
    if (Result<void> settled = settle(pending); !settled)
        return settled;
    m_type = type;
    m_typeDeleted = false;
    return show(1);
}

OutsideChange BodyPages::followStoreChange(const QString& type)
{
    if (m_type.isEmpty() || m_typeDeleted)
        return OutsideChange::None;
    // A store that cannot be read now is left to the next change or save to tell.
    const Result<QStringList> types = listContractTypes(m_store);
    if (!types)
        return OutsideChange::None;
    // Tested before `type` is looked at, so a deletion is noticed whichever type the notice names.
    if (!types->contains(m_type, Qt::CaseInsensitive)) {
        m_typeDeleted = true;
        return OutsideChange::Deleted;
    }
    if (!type.isEmpty() && type.compare(m_type, Qt::CaseInsensitive) != 0)
        return OutsideChange::None;
    const Result<BodyPage> page = readBodyPage(m_store, m_type, m_pageNumber);
    // moreRows counts too: a fifth row added behind a full page leaves the four rows equal but
    // makes a next page.
    if (!page || (page->rows == m_stored.rows && page->moreRows == m_stored.moreRows))
        return OutsideChange::None;
    // show() would drop pending edits. With edits the old m_stored stays as well, which is how
    // their save finds the change.
    if (!m_changed)
        static_cast<void>(show(m_pageNumber));
    return OutsideChange::Changed;
}

Result<PageMove> BodyPages::nextPage(PendingEdits pending)
{
    if (Result<void> settled = settle(pending); !settled)
        return settled.failure();
    // Whether a row follows is asked of the store now, not taken from when the page was read.
    Result<BodyPage> next = readBodyPage(m_store, m_type, m_pageNumber + 1);
    if (!next) {
        showNothing();
        return next.failure();
    }
    if (next->texts.isEmpty()) {
        if (Result<void> shown = show(m_pageNumber); !shown)
            return shown.failure();
        return PageMove::NoMoreRows;
    }
    if (Result<void> shown = show(m_pageNumber + 1); !shown)
        return shown.failure();
    return PageMove::Moved;
}

Result<void> BodyPages::previousPage(PendingEdits pending)
{
    if (Result<void> settled = settle(pending); !settled)
        return settled;
    return show(qMax(1, m_pageNumber - 1));
}

Result<void> BodyPages::show(int pageNumber)
{
    // Set before the read, so that after a failure reload() tries the page that was asked for.
    m_pageNumber = pageNumber;
    m_firstPosition = (pageNumber - 1) * bodyRowsPerPage;
    m_changed = false;
    Result<BodyPage> page = readBodyPage(m_store, m_type, pageNumber);
    if (!page) {
        showNothing();
        return page.failure();
    }
    m_texts.clear();
    for (const QString& stored : std::as_const(page->texts))
        m_texts << textForEditing(stored);
    m_moreRows = page->moreRows;
    m_stored = *std::move(page);
    return success();
}

void BodyPages::showNothing()
{
    m_stored = BodyPage();
    m_texts.clear();
    m_moreRows = false;
    m_changed = false;
}
