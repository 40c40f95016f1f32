#include "authoring/BodyPages.h"

#include "authoring/EditedText.h"

using namespace Qt::StringLiterals;

BodyPages::BodyPages(Store& store) : m_store(store) {}

QString BodyPages::label(qsizetype box) const
{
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
    QStringList stored;
    stored.reserve(m_texts.size());
    for (const QString& text : std::as_const(m_texts))
        stored << textForStoring(text);
    Result<BodyPage> saved = saveBodyPage(m_store, m_type, m_stored, stored);
    if (!saved)
        return saved.failure();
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
    if (Result<void> settled = settle(pending); !settled)
        return settled;
    m_type = type;
    return show(1);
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
