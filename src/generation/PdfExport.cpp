/*
 * Writes the contracts of a list of records as PDF files. exportContractsToPdf() puts the record
 * lines into a temporary file, works out a name and a title per line, and lets buildContract()
 * draw on a DocumentSurface that gets its documents from a PdfExportSink. In the sink
 * beginDocument() picks a free path and opens file and writer, and endDocument() commits the file
 * and advances m_index. That index ties names and titles to records, so both lists must keep the
 * order of the lines.
 */
#include "generation/PdfExport.h"

#include "generation/ContractLayout.h"
#include "generation/ExportFile.h"
#include "generation/GenerationState.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Longest file name stem in UTF-8 bytes, leaving room for " (999).pdf" within the 255 bytes most
// file systems allow.
constexpr qsizetype maxStemBytes = 200;
constexpr int pdfResolution = 1200;

bool isRefusedCharacter(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F || u"<>:\"/\\|?*"_s.contains(c);
}

// Compares only the part before the first dot, without regard to case, because Windows reserves a
// device name with an extension too: "con.old" counts as CON. COM and LPT count with one digit
// from 1 to 9, so "COM10" is an ordinary name.
bool isDeviceName(const QString& stem)
{
    static const QStringList names{u"CON"_s, u"PRN"_s, u"AUX"_s, u"NUL"_s};
    const QString head = stem.section(u'.', 0, 0).trimmed().toUpper();
    if (names.contains(head))
        return true;
    return head.size() == 4 && (head.startsWith(u"COM"_s) || head.startsWith(u"LPT"_s)) &&
           head.at(3) >= u'1' && head.at(3) <= u'9';
}

// Shortens by UTF-16 units but measures in UTF-8 bytes. A character outside the basic plane takes
// two units; when its second half is chopped, the first half goes as well, so no lone surrogate
// stays at the end.
QString cutToBytes(QString text, qsizetype maxBytes)
{
    while (text.toUtf8().size() > maxBytes) {
        text.chop(1);
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

// Refused characters become blanks rather than vanishing, so words stay apart: "Smith/Jones" gives
// "Smith Jones". simplified() then merges runs of blanks and trims the ends.
QString cleanPart(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text)
        kept += isRefusedCharacter(c) ? u' ' : c;
    return kept.simplified();
}

// Each loop takes dots and blanks in whatever mix they come, so ". .Fees. " becomes "Fees". A name
// made of nothing else ends up empty.
QString stripEnds(QString name)
{
    while (name.startsWith(u'.') || name.startsWith(u' '))
        name.remove(0, 1);
    while (name.endsWith(u'.') || name.endsWith(u' '))
        name.chop(1);
    return name;
}

QString numberedName(const QString& baseName, int number)
{
    return number <= 1 ? baseName + u".pdf"_s : u"%1 (%2).pdf"_s.arg(baseName).arg(number);
}

} // namespace

QString contractDocumentName(const QString& contractType, const QString& identification)
{
    const QString type = contractType.simplified();
    const QString id = identification.simplified();
    // The separator appears only between two texts that are both present, so a blank part leaves
    // no dangling dash.
    if (id.isEmpty())
        return type;
    if (type.isEmpty())
        return id;
    return type + u" - "_s + id;
}

QString pdfFileBaseName(const QString& contractType, const QString& identification)
{
    // The parts are cleaned before they are joined, so a type or identification that cleans away
    // to nothing also takes the separator with it.
    QString name = contractDocumentName(stripEnds(cleanPart(contractType)),
                                        stripEnds(cleanPart(identification)));
    // Cutting can expose a blank or dot at the new end, hence the second stripping. The device
    // check has to follow, since it must see the final text; a type "CON" without identification
    // becomes "_CON".
    name = stripEnds(cutToBytes(name, maxStemBytes));
    if (name.isEmpty())
        return u"Contract"_s;
    if (isDeviceName(name))
        name.prepend(u'_');
    return name;
}

QPageLayout defaultPdfPageLayout()
{
    // Only the US form of the imperial system selects Letter; a locale with the UK form gets A4.
    const bool inches = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    const double m = minimumPaperMargin;
    return QPageLayout(QPageSize(inches ? QPageSize::Letter : QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(m, m, m, m), QPageLayout::Point);
}

// Raises each margin that is below minimumPaperMargin and keeps the larger ones.
QPageLayout withPaperMargins(const QPageLayout& layout)
{
    QPageLayout result = layout;
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    const auto atLeast = [](double margin) { return std::max(margin, minimumPaperMargin); };
    // setMargins() reads its numbers in the layout's current units, so the switch to points must
    // come first.
    result.setUnits(QPageLayout::Point);
    result.setMargins(QMarginsF(atLeast(margins.left()), atLeast(margins.top()),
                                atLeast(margins.right()), atLeast(margins.bottom())));
    return result;
}

PdfExportSink::PdfExportSink(const QString& folder, const QStringList& baseNames,
                             const QString& fallbackBaseName, const QPageLayout& layout)
    : m_folder(folder), m_baseNames(baseNames), m_fallback(fallbackBaseName), m_layout(layout)
{
}

PdfExportSink::~PdfExportSink()
{
    // A document still open was not finished: drop it rather than leave a partial file.
    m_writer.reset();
    if (m_file)
        m_file->cancelWriting();
}

QString PdfExportSink::nextFreePath(const QString& baseName) const
{
    const QDir folder(m_folder);
    for (int number = 1;; ++number) {
        const QString path = folder.filePath(numberedName(baseName, number));
        // The list of this export is compared without regard to case. On a file system that tells
        // case apart, the exists() test alone would accept "fees.pdf" next to "Fees.pdf".
        const bool takenHere = std::any_of(m_files.cbegin(), m_files.cend(), [&](const QString& f) {
            return f.compare(path, Qt::CaseInsensitive) == 0;
        });
        if (!takenHere && !QFileInfo::exists(path))
            return path;
    }
}

// The device returned stays the sink's property and is valid until the next beginDocument() or
// endDocument(), or until the sink is destroyed.
Result<QPagedPaintDevice*> PdfExportSink::beginDocument()
{
    m_writer.reset();
    m_file.reset();

    // Beyond the given names the number counts from 1: with fallback "Fees" and m_index 3 the name
    // is "Fees - 4".
    const QString baseName = m_index < m_baseNames.size()
                                 ? m_baseNames.at(m_index)
                                 : pdfFileBaseName(m_fallback, QString::number(m_index + 1));
    m_path = nextFreePath(baseName);
    if (m_started)
        m_started(m_index);
    m_file = std::make_unique<QSaveFile>(m_path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        // The failure is built before the reset, while the file can still supply its error text.
        const Failure failure{u"The file %1 could not be written: %2"_s.arg(
                                  QDir::toNativeSeparators(m_path), m_file->errorString()),
                              m_path};
        m_file.reset();
        return failure;
    }
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    m_writer->setPageLayout(m_layout);
    m_writer->setResolution(pdfResolution);
    m_writer->setCreator(u"Quillmere"_s);
    if (m_index < m_titles.size())
        m_writer->setTitle(m_titles.at(m_index));
    return m_writer.get();
}

Result<void> PdfExportSink::endDocument()
{
    // The index advances even when the document fails, so a later document never takes the name or
    // title of this one.
    ++m_index;
    // The writer must be finished with the file before commit() moves it to its final name.
    m_writer.reset();
    if (!m_file)
        return Failure{u"No document was begun."_s, m_path};
    // Nothing written means the document never started: there is nothing to keep.
    const bool written = m_file->size() > 0 && m_file->commit();
    if (!written) {
        const Failure failure{u"The file %1 could not be written: %2"_s.arg(
                                  QDir::toNativeSeparators(m_path), m_file->errorString()),
                              m_path};
        m_file->cancelWriting();
        m_file.reset();
        return failure;
    }
    m_file.reset();
    // Recorded only after a successful commit, so files() never names a file that was dropped.
    m_files << m_path;
    return success();
}

PdfExportReport exportContractsToPdf(AppContext& context, const QString& folder,
                                     const QString& contractType, const QList<qint16>& responses,
                                     const QStringList& recordLines,
                                     const QString& identifierTemplate, const QPageLayout& layout,
                                     const std::function<void(int)>& documentStarted)
{
    PdfExportReport report;
    // Checked before anything is written, so a missing folder leaves no temporary record file to
    // remove.
    if (!QFileInfo(folder).isDir()) {
        report.outcome = Failure{
            u"The folder %1 does not exist."_s.arg(QDir::toNativeSeparators(folder)), folder};
        return report;
    }

    GenerationState state;
    state.contractType = contractType;
    state.setResponses(responses);
    if (const Result<void> written = state.writeRecordFile(recordLines); !written) {
        report.outcome =
            Failure{u"The temporary record file could not be written."_s, written.failure().file};
        return report;
    }

    QStringList baseNames;
    QStringList titles;
    // One name and one title per line, in line order. Two records with the same identification get
    // equal names here; nextFreePath() tells them apart when the files are created.
    for (const QString& line : recordLines) {
        const QString id = identifyRecord(line, identifierTemplate);
        baseNames << pdfFileBaseName(contractType, id);
        titles << contractDocumentName(contractType, id);
    }

    PdfExportSink sink(folder, baseNames, contractType, layout);
    sink.setTitles(titles);
    sink.setDocumentStarted(documentStarted);
    {
        // The surface uses the sink and must not outlive it. The inner block ends it after its
        // outcome is read and before the list of files is taken.
        DocumentSurface surface(layout, sink);
        buildContract(state, context, surface);
        report.outcome = surface.outcome();
    }
    state.removeRecordFile();
    report.files = sink.files();
    return report;
}
