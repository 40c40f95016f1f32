#pragma once

#include "generation/PainterSurface.h"
#include "store/StoreRows.h"

#include <QBuffer>
#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QHash>
#include <QList>
#include <QPageLayout>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

class GenerationState;
class NewFile;
class QPdfWriter;
class Store;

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

// The least margin, in points, around the area contracts are laid out in on paper: a quarter of an
// inch (6.35 mm), the border an ordinary office printer cannot print on.
inline constexpr double minimumPaperMargin = 18;

// The paper of exported contracts: A4, or Letter where the locale measures in US customary units,
// with the margin of minimumPaperMargin on every side, so a PDF looks as a printed sheet does.
QPageLayout defaultPdfPageLayout();

// `layout` with every margin at least minimumPaperMargin.
QPageLayout withPaperMargins(const QPageLayout& layout);

// The name " - record 0042" gives a record that has no usable identification: the contract type
// followed by the record's number, padded with zeros to `digits` digits and at least four, so that
// the files sort in record order.
QString recordFileBaseName(const QString& contractType, int recordNumber, int digits);

// Chooses the files of one export in a folder: each name neither exists in the folder nor was
// chosen before by this object (letter case aside). Each choice takes constant time on average,
// however many files share a name: numbering goes on from the last number given to that name.
// Several threads may take names from one object.
class FreeFileNames {
public:
    explicit FreeFileNames(const QString& folder,
                           const QString& extension = QStringLiteral(".pdf"));
    // The path of "<baseName><extension>" or, when that is taken, of "<baseName> (n)<extension>"
    // with the next free n from 2.
    QString take(const QString& baseName);

private:
    std::mutex m_mutex;
    QDir m_folder;
    QString m_extension;
    QSet<QString> m_taken;            // file names chosen, case-folded
    QHash<QString, int> m_nextNumber; // case-folded base name -> next number to try
};

// A DocumentSink that writes each document to its own PDF file in `folder`. Document k is named
// after baseNames[k] (see pdfFileBaseName()), or after `fallbackBaseName` and its number when
// there are more documents than names. A name already taken in the folder, or earlier in the same
// export, gets " (2)", " (3)", ... before the extension, so no existing file is ever replaced; nor
// is a file that another program puts under the name while the document is written, as the
// complete file takes the next free name then (see NewFile).
class PdfExportSink final : public DocumentSink {
public:
    PdfExportSink(const QString& folder, const QStringList& baseNames,
                  const QString& fallbackBaseName, const QPageLayout& layout);
    // One document, written to `path`, which the caller took from `names` for `baseName`; when
    // that name is taken by the time the document is complete, the next one `names` gives for
    // `baseName` goes instead.
    PdfExportSink(FreeFileNames& names, const QString& path, const QString& baseName,
                  const QPageLayout& layout);
    ~PdfExportSink() override;

    // Document titles, by document number like the names; optional.
    void setTitles(const QStringList& titles) { m_titles = titles; }
    // Called with the document's number, from 0, as each document begins.
    void setDocumentStarted(std::function<void(int)> started) { m_started = std::move(started); }
    // Called with a file's full path as soon as it is complete under its final name.
    void setFileWritten(std::function<void(const QString&)> written)
    {
        m_written = std::move(written);
    }

    Result<QPagedPaintDevice*> beginDocument() override;
    Result<void> endDocument() override;

    // Full paths of the files written completely, in document order.
    const QStringList& files() const { return m_files; }

    // Writes each document into memory instead of a file, for the caller to write out, possibly
    // on another thread: no file is made, files() stays empty and takeDocument() hands over the
    // bytes of the document last ended.
    void setInMemory(bool inMemory) { m_inMemory = inMemory; }
    QByteArray takeDocument() { return std::exchange(m_document, {}); }

private:
    QString baseName(int index) const;

    std::unique_ptr<FreeFileNames> m_ownNames;
    FreeFileNames& m_names;
    QString m_plannedPath; // the first document's path, when the caller chose it
    QStringList m_baseNames;
    QStringList m_titles;
    std::function<void(int)> m_started;
    std::function<void(const QString&)> m_written;
    QString m_fallback;
    QPageLayout m_layout;
    int m_index = 0;
    QString m_path;
    std::unique_ptr<NewFile> m_file;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    QStringList m_files;
    bool m_inMemory = false;
    QByteArray m_document;
};

// What an export of files (PDF or ODT) wrote: the files it completed and whether it went through to
// the end. The files written before a failure stay, so a caller can name them along with it.
struct ExportReport {
    QStringList files;    // full paths of the files written, in record order
    Result<void> outcome; // success, or the failure that stopped the export
    bool stopped = false; // the user stopped the export before every record was written
    // A record line held a lone-quote field: its contract was written without its fields and no
    // record after it. The caller shows malformedRecordMessage() and fills no fields from then on.
    bool malformedRecord = false;
};

// The file names (without extension) and document titles of an export's records, by position in
// `recordLines`: the type and the record's identification text made from `identifierTemplate`, or
// the type and the record's number (recordNumbers, from 1; 1, 2, 3, ... where it has none) when
// that text is blank.
struct ExportDocumentNames {
    QStringList baseNames;
    QStringList titles;
};
ExportDocumentNames exportDocumentNames(const QString& contractType, const QStringList& recordLines,
                                        const QString& identifierTemplate,
                                        const QList<int>& recordNumbers);

// The start of every export of files: `folder` must exist, and `state` is set to the contract type
// and answers with the records written to its temporary record file.
Result<void> prepareExportRun(GenerationState& state, const QString& folder,
                              const QString& contractType, const QList<Answer>& chosenAnswers,
                              const QStringList& recordLines);

// What a caller of exportContractsToPdf() or exportContractsToOdt() may set besides the records.
struct ExportOptions {
    // The date in each contract's footer.
    QDate today = QDate::currentDate();
    // Whether placeholders are filled from the records (an export file is configured). Without it
    // an export, as a generation run, writes the first record's contract only.
    bool fillFields = true;
    QPageLayout layout = defaultPdfPageLayout();
    // The record number (from 1, in the export file) of each record line, for the names of
    // records without a usable identification (see recordFileBaseName()); 1, 2, 3, ... when a
    // line has none here.
    QList<int> recordNumbers;
    // Hears the record's position (from 0) in the list as each file begins.
    std::function<void(int)> documentStarted;
    // Hears each file's full path as soon as the file is complete, before the next one begins.
    std::function<void(const QString&)> fileWritten;
};

// Lays out the contract of `contractType` with the answers `chosenAnswers` (position 0 for the
// first question row) for every record of `recordLines` (export-file lines) and writes one PDF file
// per record into `folder`, named after the type and the record's identification text made from
// `identifierTemplate` (the office profile's Identifier), or after the record's number when that
// text is blank. The records pass through a private temporary record file that is removed before
// this returns. Like printing, a malformed record ends the run after its own contract (told in
// report.malformedRecord). The contract type and the office profile are read from `store`; when
// they cannot be read nothing is written. Files written before a failure stay; the one being
// written is dropped.
ExportReport exportContractsToPdf(Store& store, const QString& folder, const QString& contractType,
                                  const QList<Answer>& chosenAnswers,
                                  const QStringList& recordLines, const QString& identifierTemplate,
                                  const ExportOptions& options = {});
