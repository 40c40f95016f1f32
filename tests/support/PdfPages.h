#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

// Reads a PDF file's pages back through poppler's command-line tools (Debian's poppler-utils), to
// check where things landed on the paper: the words with their boxes (pdftotext -bbox) and a page
// rendered as an image (pdftoppm).
struct PdfWord {
    QString text;
    QRectF box; // in points, from the top-left corner of the page
};

struct PdfPage {
    double width = 0; // in points
    double height = 0;
    QList<PdfWord> words;
};

// Every page with its words; empty when the tool is missing or fails.
QList<PdfPage> readPdfWords(const QString& path);

// Page `page` (from 1) in shades of grey at `dotsPerInch`; a null image when the tool is missing
// or fails.
QImage renderPdfPage(const QString& path, int page, int dotsPerInch);
