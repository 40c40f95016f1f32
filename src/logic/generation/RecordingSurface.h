#pragma once

#include "generation/OutputSurface.h"

#include <QList>
#include <QStringList>

// An OutputSurface that draws nothing and records every call, with simple fixed metrics: every
// character is 10 twips wide per point of font size (90 twips at 9 points) and a line is 20 twips
// high per point (180 at 9 points). Layout tests read back what was drawn, page by page.
class RecordingSurface final : public OutputSurface {
public:
    struct Operation {
        enum class Type { Text, Line, ClearPage, NewPage, EndDocument, DisableNext };
        Type type;
        double x = 0;
        double y = 0;
        double x2 = 0;
        double y2 = 0;
        QString text;
        QString fontName;
        double fontSize = 0;
        bool bold = false;
    };

    RecordingSurface(Kind kind, double width, double height);

    double width() const override { return m_width; }
    double height() const override { return m_height; }
    double textWidth(const QString& text) const override;
    double textHeight(const QString& text) const override;

    const QList<Operation>& operations() const { return m_operations; }
    void clearOperations() { m_operations.clear(); }

    // The texts printed, one list per page: a page ends at ClearPage, NewPage or EndDocument. Pages
    // with nothing printed are left out.
    QList<QStringList> pageTexts() const;
    int count(Operation::Type type) const;

protected:
    void drawText(double x, double y, const QString& text) override;
    void drawLine(double x1, double y1, double x2, double y2, const QColor& colour) override;
    void clear() override;
    void startNewSheet() override;
    void finishDocument() override;
    void lastPageReached() override;

private:
    void record(Operation::Type type);

    double m_width;
    double m_height;
    QList<Operation> m_operations;
};
