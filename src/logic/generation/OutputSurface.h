#pragma once

#include <QColor>
#include <QString>

#include <functional>

// The drawing target of the contract layout: the contract window's page or a printed document.
// Positions and sizes are in twips (1440 to the inch), font sizes in points. Text is drawn with its
// top-left corner at (currentX, currentY).
//
// The base class keeps the drawing position and the font and implements the position rules of
// each operation; subclasses measure and draw.
class OutputSurface {
public:
    enum class Kind { Window, Printer };

    explicit OutputSurface(Kind kind);
    virtual ~OutputSurface();
    OutputSurface(const OutputSurface&) = delete;
    OutputSurface& operator=(const OutputSurface&) = delete;

    Kind kind() const { return m_kind; }
    bool isPrinter() const { return m_kind == Kind::Printer; }

    double currentX() const { return m_currentX; }
    double currentY() const { return m_currentY; }
    void setCurrentX(double x) { m_currentX = x; }
    void setCurrentY(double y) { m_currentY = y; }

    // Overall size: the window's page area, or the paper.
    virtual double width() const = 0;
    virtual double height() const = 0;

    QString fontName() const { return m_fontName; }
    double fontSize() const { return m_fontSize; }
    bool fontBold() const { return m_fontBold; }
    void setFontName(const QString& name);
    void setFontSize(double points);
    void setFontBold(bool bold);

    // Size of the text in the current font.
    virtual double textWidth(const QString& text) const = 0;
    virtual double textHeight(const QString& text) const = 0;

    // Draws a straight line; afterwards the position is its end point.
    void line(double x1, double y1, double x2, double y2, const QColor& colour = Qt::black);
    // Draws the text at the current position; then currentX is 0 and currentY one line lower.
    void printLine(const QString& text);
    // Whether printLine() draws its text anywhere. A surface that only measures (the window's
    // invisible layout run) says no; for it the text of a line makes no difference, as the line's
    // height does not depend on it.
    virtual bool drawsText() const { return true; }
    // Erases the window page; the position returns to the top-left corner.
    void clearPage();
    // Ends the sheet and starts the next one; the position returns to the top-left corner.
    void newPage();
    // Ends the print document: it goes to the printer as one job.
    void endDocument();
    // Tells the window that the page being drawn is the last one (its Next Page button goes off).
    void disableNext();
    // What disableNext() does on this surface, besides what a subclass records.
    void setDisableNextHandler(std::function<void()> handler)
    {
        m_disableNext = std::move(handler);
    }

protected:
    virtual void fontChanged() {}
    virtual void drawText(double x, double y, const QString& text) = 0;
    virtual void drawLine(double x1, double y1, double x2, double y2, const QColor& colour) = 0;
    virtual void clear() = 0;
    virtual void startNewSheet() = 0;
    virtual void finishDocument() = 0;
    virtual void lastPageReached() {}

private:
    Kind m_kind;
    double m_currentX = 0;
    double m_currentY = 0;
    QString m_fontName;
    double m_fontSize = 9;
    bool m_fontBold = false;
    std::function<void()> m_disableNext;
};
