#pragma once

#include "generation/PainterSurface.h"

#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class AppContext;
class QPdfWriter;
class QSaveFile;

// Contracts written as PDF files, one file per client record, as printing makes one print job per
// record. Each file is written atomically: it appears under its final name only once it is
// complete, and a failure leaves no half-written file behind.

// The name of one contract as a document title: the contract type followed by the record's
// identification text ("Fees - Smith, Jane"); the type alone when the identification is blank.
QString contractDocumentName(const QString& contractType, const QString& identification);

// A file name (without ".pdf") made from the contract type and the identification text that is safe
// on every system: path separators, characters Windows refuses and control characters are left
// out, runs of blanks become one, leading dots and trailing dots and blanks go, device names such
// as "CON" get a leading underscore and overlong names are cut. Never empty ("Contract").
QString pdfFileBaseName(const QString& contractType, const QString& identification);

// The paper of exported contracts: A4, or Letter where the locale measures in inches, with a
// quarter-inch margin as a printer's printable area has.
QPageLayout defaultPdfPageLayout();

// A DocumentSink that writes each document to its own PDF file in `folder`. Document k is named
// after baseNames[k] (see pdfFileBaseName()), or after `fallbackBaseName` and its number when
// there are more documents than names. A name already taken in the folder, or earlier in the same
// export, gets " (2)", " (3)", ... before the extension, so no existing file is ever replaced.
class PdfExportSink final : public DocumentSink {
public:
    PdfExportSink(const QString& folder, const QStringList& baseNames,
                  const QString& fallbackBaseName, const QPageLayout& layout);
    ~PdfExportSink() override;

    // Document titles, by document number like the names; optional.
    void setTitles(const QStringList& titles) { m_titles = titles; }
    // Called with the document's number, from 0, as each document begins.
    void setDocumentStarted(std::function<void(int)> started) { m_started = std::move(started); }

    Result<QPagedPaintDevice*> beginDocument() override;
    Result<void> endDocument() override;

    // Full paths of the files written completely, in document order.
    const QStringList& files() const { return m_files; }

private:
    QString nextFreePath(const QString& baseName) const;

    QString m_folder;
    QStringList m_baseNames;
    QStringList m_titles;
    std::function<void(int)> m_started;
    QString m_fallback;
    QPageLayout m_layout;
    int m_index = 0;
    QString m_path;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    QStringList m_files;
};

// What an export wrote: the files it completed and whether it went through to the end. The files
// written before a failure stay, so a caller can name them along with it.
struct PdfExportReport {
    QStringList files;    // full paths of the files written, in record order
    Result<void> outcome; // success, or the failure that stopped the export
    bool stopped = false; // the user stopped the export before every record was written
};

// Lays out the contract of `contractType` with the answers `responses` (position 0 for the first
// question row) for every record of `recordLines` (export-file lines) and writes one PDF file per
// record into `folder`, named after the type and the record's identification text made from
// `identifierTemplate` (the office profile's Identifier). The records pass through a private
// temporary record file that is removed before this returns. Like printing, the run reads
// exportConfigured of `context` and clears it on a malformed record, after which no further record
// is written. Files written before a failure stay; the one being written is dropped.
// `documentStarted`, when given, hears the record number (from 0) as each file begins.
PdfExportReport exportContractsToPdf(AppContext& context, const QString& folder,
                                     const QString& contractType, const QList<qint16>& responses,
                                     const QStringList& recordLines,
                                     const QString& identifierTemplate,
                                     const QPageLayout& layout = defaultPdfPageLayout(),
                                     const std::function<void(int)>& documentStarted = {});
