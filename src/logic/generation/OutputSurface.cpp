/*
 * Carries out the position and font bookkeeping shared by drawing surfaces, while virtual hooks do
 * the output. Operations that move the position call their hook first and update the position
 * afterwards; the font setters store the new value before fontChanged(), so a subclass can read it
 * there.
 */
#include "generation/OutputSurface.h"

using namespace Qt::StringLiterals;

OutputSurface::OutputSurface(Kind kind) : m_kind(kind), m_fontName(u"Arial"_s) {}

OutputSurface::~OutputSurface() = default;

void OutputSurface::setFontName(const QString& name)
{
    m_fontName = name;
    fontChanged();
}

void OutputSurface::setFontSize(double points)
{
    m_fontSize = points;
    fontChanged();
}

void OutputSurface::setFontBold(bool bold)
{
    m_fontBold = bold;
    fontChanged();
}

void OutputSurface::line(double x1, double y1, double x2, double y2, const QColor& colour)
{
    drawLine(x1, y1, x2, y2, colour);
    m_currentX = x2;
    m_currentY = y2;
}

void OutputSurface::printLine(const QString& text)
{
    drawText(m_currentX, m_currentY, text);
    m_currentX = 0;
    m_currentY += textHeight(text);
}

void OutputSurface::clearPage()
{
    clear();
    m_currentX = 0;
    m_currentY = 0;
}

void OutputSurface::newPage()
{
    startNewSheet();
    m_currentX = 0;
    m_currentY = 0;
}

void OutputSurface::endDocument()
{
    finishDocument();
    m_currentX = 0;
    m_currentY = 0;
}

// The subclass hook runs before the handler, which is optional.
void OutputSurface::disableNext()
{
    lastPageReached();
    if (m_disableNext)
        m_disableNext();
}
