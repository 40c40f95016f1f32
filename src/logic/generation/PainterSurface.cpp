#include "generation/PainterSurface.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double twipsPerPoint = 20.0;
constexpr double twipsPerInch = 1440.0;

// Tab stops every half inch, counted from the start of the text.
constexpr double tabStopDistance = twipsPerInch / 2;

} // namespace

PainterSurface::PainterSurface(Kind kind, const QSizeF& sizeInTwips)
    : OutputSurface(kind), m_size(sizeInTwips)
{
    fontChanged();
}

void PainterSurface::setPainter(QPainter* painter)
{
    m_painter = painter;
    if (!m_painter)
        return;
    const QPaintDevice* device = m_painter->device();
    m_painter->resetTransform();
    m_painter->scale(device->logicalDpiX() / twipsPerInch, device->logicalDpiY() / twipsPerInch);
    m_painter->setFont(m_font);
}

void PainterSurface::fontChanged()
{
    m_font = QFont(fontName());
    m_font.setPixelSize(qMax(1, qRound(fontSize() * twipsPerPoint)));
    m_font.setBold(fontBold());
    // Unhinted outlines measure the same at every size, so the twip metrics stay linear.
    m_font.setHintingPreference(QFont::PreferNoHinting);
    m_lineSpacing = -1;
    if (m_painter)
        m_painter->setFont(m_font);
}

// Where each part of the text between tabs begins, from the start of the text, and where the
// text ends. The toolkit would place tabs by device units of its own, which differ between the
// screen, a printer and a PDF file; placing them here makes measuring and drawing agree on every
// device.
template <typename Part> double PainterSurface::placeTabs(QStringView text, Part part) const
{
    const QFontMetricsF metrics(m_font);
    double x = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype tab = text.indexOf(u'\t', from);
        const QStringView piece = text.sliced(from, (tab < 0 ? text.size() : tab) - from);
        if (!piece.isEmpty()) {
            part(x, piece);
            x += metrics.horizontalAdvance(piece.toString());
        }
        if (tab < 0)
            return x;
        x = (std::floor(x / tabStopDistance) + 1) * tabStopDistance;
        from = tab + 1;
    }
}

double PainterSurface::textWidth(const QString& text) const
{
    if (!text.contains(u'\t'))
        return QFontMetricsF(m_font).horizontalAdvance(text);
    return placeTabs(text, [](double, QStringView) {});
}

double PainterSurface::textHeight(const QString&) const
{
    // Asked for every line: kept until the font changes.
    if (m_lineSpacing < 0)
        m_lineSpacing = QFontMetricsF(m_font).lineSpacing();
    return m_lineSpacing;
}

void PainterSurface::drawText(double x, double y, const QString& text)
{
    if (!m_painter || text.isEmpty())
        return;
    m_painter->setPen(m_textColour);
    const double baseline = y + QFontMetricsF(m_font).ascent();
    // A line without a tab is drawn whole, and not measured first: only the parts before a tab
    // need their widths.
    if (!text.contains(u'\t')) {
        m_painter->drawText(QPointF(x, baseline), text);
        return;
    }
    placeTabs(text, [this, x, baseline](double offset, QStringView part) {
        m_painter->drawText(QPointF(x + offset, baseline), part.toString());
    });
}

void PainterSurface::drawLine(double x1, double y1, double x2, double y2, const QColor& colour)
{
    if (!m_painter)
        return;
    m_painter->setPen(QPen(colour, 15)); // a hairline of about one pixel on screen
    m_painter->drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void PainterSurface::clear()
{
    if (m_painter)
        m_painter->fillRect(QRectF(QPointF(0, 0), m_size), m_background);
}

// The painter of a printer or a PDF writer starts at the top-left corner of the printable area,
// so the surface is that area: everything laid out within its size stays on the paper.
DocumentSurface::DocumentSurface(const QPageLayout& layout, DocumentSink& sink, Documents documents)
    : PainterSurface(Kind::Printer, layout.paintRect(QPageLayout::Point).size() * twipsPerPoint),
      m_sink(sink), m_documents(documents)
{
}

DocumentSurface::~DocumentSurface()
{
    // A document left open (the run stopped before its endDocument) is still finished properly.
    if (m_documentPainter)
        closeDocument();
}

bool DocumentSurface::ensureDocument()
{
    if (!m_outcome)
        return false;
    if (m_documentPainter) {
        if (m_sheetOwed) {
            m_sheetOwed = false;
            if (!m_device->newPage())
                m_outcome = Failure{u"The printer could not start a new sheet."_s, {}};
        }
        return bool(m_outcome);
    }
    Result<QPagedPaintDevice*> device = m_sink.beginDocument();
    if (!device) {
        m_outcome = device.failure();
        return false;
    }
    m_device = *device;
    m_documentPainter = new QPainter;
    if (!m_documentPainter->begin(m_device)) {
        delete m_documentPainter;
        m_documentPainter = nullptr;
        m_device = nullptr;
        m_outcome = Failure{u"The document could not be started."_s, {}};
        // The sink closes what it opened; whether that fails too adds nothing to the failure.
        static_cast<void>(m_sink.endDocument());
        return false;
    }
    setPainter(m_documentPainter);
    return true;
}

void DocumentSurface::drawText(double x, double y, const QString& text)
{
    if (ensureDocument())
        PainterSurface::drawText(x, y, text);
}

void DocumentSurface::drawLine(double x1, double y1, double x2, double y2, const QColor& colour)
{
    if (ensureDocument())
        PainterSurface::drawLine(x1, y1, x2, y2, colour);
}

void DocumentSurface::startNewSheet()
{
    if (ensureDocument() && !m_device->newPage())
        m_outcome = Failure{u"The printer could not start a new sheet."_s, {}};
}

void DocumentSurface::finishDocument()
{
    if (m_documents == Documents::Joined) {
        // The next contract, if any, goes on a new sheet of the same document.
        m_sheetOwed = m_documentPainter != nullptr;
        return;
    }
    closeDocument();
}

void DocumentSurface::closeDocument()
{
    if (!m_documentPainter)
        return;
    setPainter(nullptr);
    const bool painted = m_documentPainter->end();
    delete m_documentPainter;
    m_documentPainter = nullptr;
    m_device = nullptr;
    const Result<void> ended = m_sink.endDocument();
    if (!painted || !ended) {
        if (m_outcome)
            m_outcome =
                ended ? Failure{u"The document could not be completed."_s, {}} : ended.failure();
        return;
    }
    ++m_finished;
}
