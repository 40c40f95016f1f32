/*
 * Turns drawing calls into a list of operations, kept in call order, instead of output. Text and
 * lines carry their own coordinates, while page events go through record(), which notes the
 * current position. Each entry also holds the font in force at that moment. pageTexts() and
 * count() work the results out of that list when asked.
 */
#include "generation/RecordingSurface.h"

RecordingSurface::RecordingSurface(Kind kind, double width, double height)
    : OutputSurface(kind), m_width(width), m_height(height)
{
}

double RecordingSurface::textWidth(const QString& text) const
{
    // The size is in UTF-16 units, so a character outside the basic plane counts twice. "abc" at 9
    // points is 3 * 9 * 10 = 270 twips.
    return text.size() * fontSize() * 10.0;
}

double RecordingSurface::textHeight(const QString&) const
{
    return fontSize() * 20.0;
}

void RecordingSurface::drawText(double x, double y, const QString& text)
{
    m_operations.append(
        {Operation::Type::Text, x, y, 0, 0, text, fontName(), fontSize(), fontBold()});
}

void RecordingSurface::drawLine(double x1, double y1, double x2, double y2, const QColor&)
{
    // The colour is not recorded.
    m_operations.append(
        {Operation::Type::Line, x1, y1, x2, y2, {}, fontName(), fontSize(), fontBold()});
}

void RecordingSurface::record(Operation::Type type)
{
    m_operations.append(
        {type, currentX(), currentY(), 0, 0, {}, fontName(), fontSize(), fontBold()});
}

void RecordingSurface::clear()
{
    record(Operation::Type::ClearPage);
}

void RecordingSurface::startNewSheet()
{
    record(Operation::Type::NewPage);
}

void RecordingSurface::finishDocument()
{
    record(Operation::Type::EndDocument);
}

void RecordingSurface::lastPageReached()
{
    record(Operation::Type::DisableNext);
}

QList<QStringList> RecordingSurface::pageTexts() const
{
    QList<QStringList> pages;
    QStringList page;
    for (const Operation& op : m_operations) {
        switch (op.type) {
        case Operation::Type::Text:
            page << op.text;
            break;
        case Operation::Type::ClearPage:
        case Operation::Type::NewPage:
        case Operation::Type::EndDocument:
            // Page ends in a row make no empty page: "A", ClearPage, NewPage, "B" gives two lists,
            // one with "A" and one with "B".
            if (!page.isEmpty())
                pages << page;
            page.clear();
            break;
        case Operation::Type::Line:
        case Operation::Type::DisableNext:
            break;
        }
    }
    // Text after the last page end still counts as a page, so an unfinished document can be read
    // too.
    if (!page.isEmpty())
        pages << page;
    return pages;
}

int RecordingSurface::count(Operation::Type type) const
{
    return int(std::count_if(m_operations.cbegin(), m_operations.cend(),
                             [type](const Operation& op) { return op.type == type; }));
}
