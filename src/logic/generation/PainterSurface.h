#pragma once

#include "generation/OutputSurface.h"
#include "store/Result.h"

#include <QFont>
#include <QPageLayout>
#include <QSizeF>

class QPagedPaintDevice;
class QPainter;

// An OutputSurface that measures text with the real fonts and draws through a QPainter on any paint
// device: the contract window's page image, a printer or a PDF writer.
//
// Fonts are sized in twips (a point is 20 twips) rather than in device pixels, so a text measures
// the same on every device: the window's invisible layout run, the page drawn on screen and the
// printed sheet break the same text into the same lines. A tab moves on to the next half-inch stop
// from the start of the text, in measuring and in drawing alike.
class PainterSurface : public OutputSurface {
public:
    // A surface of the given size in twips. Without a painter it only measures, which is what the
    // window's invisible layout run needs.
    PainterSurface(Kind kind, const QSizeF& sizeInTwips);

    // Draws through `painter` from now on (nullptr: measure only). The painter's transform is set
    // so that one unit is one twip on its device.
    void setPainter(QPainter* painter);
    QPainter* painter() const { return m_painter; }

    void setTextColour(const QColor& colour) { m_textColour = colour; }
    void setBackground(const QColor& colour) { m_background = colour; }

    double width() const override { return m_size.width(); }
    double height() const override { return m_size.height(); }
    double textWidth(const QString& text) const override;
    double textHeight(const QString& text) const override;
    // Without a painter a window surface only measures; a printer's surface may begin its
    // document when it is first drawn on.
    bool drawsText() const override { return m_painter != nullptr || isPrinter(); }

    // The font used for the current font name, size and weight.
    QFont currentFont() const { return m_font; }

protected:
    void fontChanged() override;
    void drawText(double x, double y, const QString& text) override;
    void drawLine(double x1, double y1, double x2, double y2, const QColor& colour) override;
    void clear() override;
    void startNewSheet() override {}
    void finishDocument() override {}

    void setSize(const QSizeF& sizeInTwips) { m_size = sizeInTwips; }

private:
    template <typename Part> double placeTabs(QStringView text, Part part) const;

    QSizeF m_size;
    QPainter* m_painter = nullptr;
    QFont m_font;
    mutable double m_lineSpacing = -1; // of m_font; negative until asked for
    QColor m_textColour = Qt::black;
    QColor m_background = Qt::white;
};

// Where printed documents go: one document per contract, each begun and ended by the surface.
class DocumentSink {
public:
    virtual ~DocumentSink() = default;
    // The device of the next document, or why it cannot be opened.
    virtual Result<QPagedPaintDevice*> beginDocument() = 0;
    // Called once the painter has finished the document: success, or why it could not be
    // completed.
    virtual Result<void> endDocument() = 0;
};

// The printer surface: the printable area of the given page layout (the paper within its
// margins, where the device's painter has its origin), a new sheet on newPage(), and each
// endDocument() finishing one document of the sink. A document is only begun when something is
// drawn, so no empty document is produced after the last contract.
//
// Joined into one document (a print preview), every contract still starts on a sheet of its own,
// but the sink is asked for one document only, finished when the surface goes.
class DocumentSurface final : public PainterSurface {
public:
    enum class Documents { OnePerContract, Joined };

    DocumentSurface(const QPageLayout& layout, DocumentSink& sink,
                    Documents documents = Documents::OnePerContract);
    ~DocumentSurface() override;

    // Success, or the first failure to begin or finish a document; nothing is drawn after one.
    const Result<void>& outcome() const { return m_outcome; }
    int documentsFinished() const { return m_finished; }

protected:
    void drawText(double x, double y, const QString& text) override;
    void drawLine(double x1, double y1, double x2, double y2, const QColor& colour) override;
    void startNewSheet() override;
    void finishDocument() override;

private:
    bool ensureDocument();
    void closeDocument();

    DocumentSink& m_sink;
    Documents m_documents;
    bool m_sheetOwed = false; // joined: the next contract starts on a new sheet
    QPagedPaintDevice* m_device = nullptr;
    QPainter* m_documentPainter = nullptr;
    Result<void> m_outcome;
    int m_finished = 0;
};
