#pragma once

#include "generation/ContractWindow.h"
#include "generation/PainterSurface.h"

#include <QString>
#include <QStringList>

// The texts the contract window draws for the page on show, in drawing order. The page is drawn
// on a surface that measures like the window's page area and keeps the texts instead of painting
// them, so a test reads the very lines the user sees. Header only: it needs the window library,
// which the shared test library does not link.
inline QStringList shownPageTexts(ContractWindow& window)
{
    class PageCapture final : public PainterSurface {
    public:
        using PainterSurface::PainterSurface;
        QStringList texts;

    protected:
        void drawText(double, double, const QString& text) override { texts << text; }
    };

    PageCapture capture(OutputSurface::Kind::Window, window.pageSizeInTwips());
    window.drawPage(capture);
    return capture.texts;
}
