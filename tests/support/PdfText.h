#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Reads back the text of a PDF file written by Qt's PDF engine (QPdfWriter, or QPrinter printing to
// a file), so tests can check printed contracts. It knows only what that engine writes: pages in
// the order of the page tree, each text run between BT and ET (one drawText call, that is one
// printed line), glyphs written as hex codes and turned into text through each font's ToUnicode
// map. Not a general PDF reader.
struct PdfText {
    bool valid = false;       // the data looked like a complete PDF
    QList<QStringList> pages; // the printed lines of each page, in drawing order
    QString title;            // the document title from the information dictionary

    // Every line of every page, in order.
    QStringList lines() const;
};

PdfText readPdfText(const QByteArray& pdf);
PdfText readPdfTextFile(const QString& path);
