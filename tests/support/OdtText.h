#pragma once

#include <QList>
#include <QString>

// Reads back the paragraphs of an OpenDocument text file, so tests can check exported contracts.
// The package is opened with the `unzip` program (its content.xml); tabs come back as '\t', runs
// of blanks as blanks. Knows only what the export writes: paragraphs of spans with automatic
// styles, and pictures standing as the header's rules.
struct OdtParagraph {
    QString text;
    bool bold = false;     // some span of it is bold
    QString fontFamily;    // of its last span with text
    double fontPoints = 0; // of its last span with text
    QString alignment;     // fo:text-align of its paragraph style ("center", "end", ...)
    bool hasPicture = false;

    // The text, or "[rule]" for a paragraph that holds only a picture.
    QString shown() const;
};

struct OdtText {
    bool valid = false; // unzip gave a content.xml that parsed
    QList<OdtParagraph> paragraphs;

    QStringList shownParagraphs() const;
};

OdtText readOdtTextFile(const QString& path);
