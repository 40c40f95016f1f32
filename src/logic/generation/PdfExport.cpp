/*
 * Turns contracts into PDF files, one per record, under names that file systems accept and that
 * are still free. An export first prepares the run state, then works out names and titles, then
 * lets buildContract() draw through a surface into a PdfExportSink. For each document the sink
 * expects beginDocument(), the drawing, then endDocument(), which puts the file under its final
 * name and moves on to the next number. FreeFileNames is the shared memory of names given out,
 * used both when a document begins and when its name turns out to be taken at the end.
 */
#include "generation/PdfExport.h"

#include "generation/ContractLayout.h"
#include "generation/ExportFile.h"
#include "generation/GenerationState.h"
#include "generation/NewFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPageSize>
#include <QPdfWriter>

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

// The part before the first dot decides, in any letter case, so "con.txt" and "Com1" both match,
// while "COM0" and "COM10" do not.
bool isDeviceName(const QString& stem)
{
    static const QStringList names{u"CON"_s, u"PRN"_s, u"AUX"_s, u"NUL"_s};
    const QString head = stem.section(u'.', 0, 0).trimmed().toUpper();
    if (names.contains(head))
        return true;
    return head.size() == 4 && (head.startsWith(u"COM"_s) || head.startsWith(u"LPT"_s)) &&
           head.at(3) >= u'1' && head.at(3) <= u'9';
}

// The longest start of `text` that takes at most `maxBytes` in UTF-8, never cutting a character
// (a surrogate pair stays whole). One pass over the text, whatever its length.
QString cutToBytes(const QString& text, qsizetype maxBytes)
{
    // Surrogate pairs count four bytes and advance two units; a pair that would pass the limit is
    // left out whole. With a limit of 4, "aéé" (1 + 2 + 2 bytes) is cut to "aé".
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t unit = text.at(i).unicode();
        const bool pair =
            QChar::isHighSurrogate(unit) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        // A lone surrogate is written as the three bytes of the replacement character.
        const qsizetype width = pair ? 4 : unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
        if (bytes + width > maxBytes)
            break;
        bytes += width;
        i += pair ? 2 : 1;
    }
    return text.first(i);
}

// Refused characters become blanks rather than vanishing, so "Smith/Jane" gives "Smith Jane" and
// not "SmithJane"; simplified() then merges and trims the blanks.
QString cleanPart(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text)
        kept += isRefusedCharacter(c) ? u' ' : c;
    return kept.simplified();
}

// Dots and blanks are taken off in any mixture, so " . Fees. ." becomes "Fees". A name of nothing
// else ends up empty, which callers must handle.
QString stripEnds(QString name)
{
    while (name.startsWith(u'.') || name.startsWith(u' '))
        name.remove(0, 1);
    while (name.endsWith(u'.') || name.endsWith(u' '))
        name.chop(1);
    return name;
}

QString numberedName(const QString& baseName, int number, const QString& extension)
{
    // The arg() overload with several strings fills all places in one pass, so a "%2" inside the
    // base name stays as text. Chained arg() calls would replace it.
    return number <= 1 ? baseName + extension
                       : u"%1 (%2)%3"_s.arg(baseName, QString::number(number), extension);
}

} // namespace

QString contractDocumentName(const QString& contractType, const QString& identification)
{
    const QString type = contractType.simplified();
    const QString id = identification.simplified();
    if (id.isEmpty())
        return type;
    if (type.isEmpty())
        return id;
    return type + u" - "_s + id;
}

QString pdfFileBaseName(const QString& contractType, const QString& identification)
{
    QString name = contractDocumentName(stripEnds(cleanPart(contractType)),
                                        stripEnds(cleanPart(identification)));
    // The cut can land just after a blank or dot, so the ends are stripped again.
    name = stripEnds(cutToBytes(name, maxStemBytes));
    if (name.isEmpty())
        return u"Contract"_s;
    // Tested last, on the name as it will be used, since cutting and stripping may change it. The
    // underscore adds one byte to the 200, which the room left for the number and extension
    // covers.
    if (isDeviceName(name))
        name.prepend(u'_');
    return name;
}

QPageLayout defaultPdfPageLayout()
{
    const bool inches = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    const double m = minimumPaperMargin;
    return QPageLayout(QPageSize(inches ? QPageSize::Letter : QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(m, m, m, m), QPageLayout::Point);
}

QPageLayout withPaperMargins(const QPageLayout& layout)
{
    QPageLayout result = layout;
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    const auto atLeast = [](double margin) { return std::max(margin, minimumPaperMargin); };
    // The units are set first because setMargins() reads its numbers in the layout's current
    // units. A margin of 5 mm, about 14 points, is raised to 18; one of 30 points stays.
    result.setUnits(QPageLayout::Point);
    result.setMargins(QMarginsF(atLeast(margins.left()), atLeast(margins.top()),
                                atLeast(margins.right()), atLeast(margins.bottom())));
    return result;
}

// m_names refers to the object m_ownNames holds, which works only because m_ownNames is declared,
// and so initialised, before it.
PdfExportSink::PdfExportSink(const QString& folder, const QStringList& baseNames,
                             const QString& fallbackBaseName, const QPageLayout& layout)
    : m_ownNames(std::make_unique<FreeFileNames>(folder)), m_names(*m_ownNames),
      m_baseNames(baseNames), m_fallback(fallbackBaseName), m_layout(layout)
{
}

// Here m_ownNames stays null and `names` is only referred to, so it must outlive the sink.
PdfExportSink::PdfExportSink(FreeFileNames& names, const QString& path, const QString& baseName,
                             const QPageLayout& layout)
    : m_names(names), m_plannedPath(path), m_baseNames{baseName}, m_fallback(baseName),
      m_layout(layout)
{
}

PdfExportSink::~PdfExportSink()
{
    // A document still open was not finished: drop it rather than leave a partial file.
    m_writer.reset();
    m_file.reset();
}

// Document numbers start at 0 but names count from 1: with two base names and the fallback "Fees",
// index 2 gives "Fees - 3".
QString PdfExportSink::baseName(int index) const
{
    return index < m_baseNames.size() ? m_baseNames.at(index)
                                      : pdfFileBaseName(m_fallback, QString::number(index + 1));
}

FreeFileNames::FreeFileNames(const QString& folder, const QString& extension)
    : m_folder(folder), m_extension(extension)
{
}

// Taking "Fees" twice in an empty folder gives "Fees.pdf", then "Fees (2).pdf". Taking "Fees (2)"
// after that finds its plain name in m_taken and gives "Fees (2) (2).pdf".
QString FreeFileNames::take(const QString& baseName)
{
    // Held through the check on disk as well, so two threads cannot both find the same name free.
    const std::lock_guard lock(m_mutex);
    // Names compare without regard to case, as they do on the file systems of Windows and macOS.
    const QString key = baseName.toCaseFolded();
    // A new key starts at 0, which the loop raises to 1, the plain name. The reference writes
    // straight into the hash, so the next call for this name goes on where this one stopped.
    int& number = m_nextNumber[key];
    for (number = std::max(number, 1);; ++number) {
        const QString name = numberedName(baseName, number, m_extension);
        const QString nameKey = name.toCaseFolded();
        if (m_taken.contains(nameKey))
            continue;
        const QString path = m_folder.filePath(name);
        if (QFileInfo::exists(path))
            continue;
        m_taken.insert(nameKey);
        // Returning skips the loop's own increment, so the number just used is stepped over here.
        ++number;
        return path;
    }
}

Result<QPagedPaintDevice*> PdfExportSink::beginDocument()
{
    // The writer goes before the file or buffer because it holds a pointer to that device.
    m_writer.reset();
    m_file.reset();
    m_buffer.reset();

    m_path =
        m_index == 0 && !m_plannedPath.isEmpty() ? m_plannedPath : m_names.take(baseName(m_index));
    // Called before the file is opened, so a listener also hears of a document whose file then
    // fails to open.
    if (m_started)
        m_started(m_index);
    QIODevice* device = nullptr;
    if (m_inMemory) {
        m_buffer = std::make_unique<QBuffer>();
        m_buffer->open(QIODevice::WriteOnly);
        device = m_buffer.get();
    } else {
        m_file = std::make_unique<NewFile>();
        if (Result<void> opened = m_file->open(m_path); !opened) {
            // With no file kept, a following endDocument() reports that no document was begun.
            // m_index has not moved either.
            m_file.reset();
            return opened.failure();
        }
        device = &m_file->device();
    }
    m_writer = std::make_unique<QPdfWriter>(device);
    m_writer->setPageLayout(m_layout);
    m_writer->setResolution(pdfResolution);
    m_writer->setCreator(u"Quillmere"_s);
    if (m_index < m_titles.size())
        m_writer->setTitle(m_titles.at(m_index));
    return m_writer.get();
}

Result<void> PdfExportSink::endDocument()
{
    // The number is used up even when this document fails below; the old value is kept for naming
    // it.
    const int index = m_index++;
    // The writer must be gone before the output is measured or committed, as it still refers to
    // the device.
    m_writer.reset();
    if (m_buffer) {
        // Emptying m_buffer makes a second endDocument() fail instead of handing over the same
        // bytes again. The in-memory path ends here, without touching m_files or calling
        // m_written.
        m_document = std::exchange(m_buffer, {})->data();
        if (m_document.isEmpty())
            return Failure{u"The file %1 could not be written: nothing was drawn."_s.arg(
                               QDir::toNativeSeparators(m_path)),
                           m_path};
        return success();
    }
    if (!m_file)
        return Failure{u"No document was begun."_s, m_path};
    // Nothing written means the document never started: there is nothing to keep.
    if (m_file->size() == 0) {
        m_file.reset();
        return Failure{u"The file %1 could not be written: nothing was drawn."_s.arg(
                           QDir::toNativeSeparators(m_path)),
                       m_path};
    }
    // The callback supplies another name if the planned one is taken meanwhile. It uses `index`
    // because m_index already belongs to the next document.
    const Result<QString> committed =
        m_file->commit([this, index] { return m_names.take(baseName(index)); });
    m_file.reset();
    if (!committed)
        return committed.failure();
    // The path that commit() returns may differ from the planned one, so this is the one recorded
    // and reported.
    m_path = *committed;
    m_files << m_path;
    if (m_written)
        m_written(m_path);
    return success();
}

QString recordFileBaseName(const QString& contractType, int recordNumber, int digits)
{
    // Number 42 with `digits` 2 gives "record 0042"; with `digits` 5 it gives "record 00042".
    return pdfFileBaseName(contractType,
                           u"record %1"_s.arg(recordNumber, std::max(digits, 4), 10, QChar(u'0')));
}

ExportDocumentNames exportDocumentNames(const QString& contractType, const QStringList& recordLines,
                                        const QString& identifierTemplate,
                                        const QList<int>& recordNumbers)
{
    const auto recordNumber = [&](qsizetype index) {
        return index < recordNumbers.size() ? recordNumbers.at(index) : int(index + 1);
    };
    // One width serves the whole export: if the highest number is 12345, record 7 becomes "record
    // 00007" and still sorts first.
    int highestNumber = 0;
    for (qsizetype i = 0; i < recordLines.size(); ++i)
        highestNumber = std::max(highestNumber, recordNumber(i));
    const int digits = int(QString::number(highestNumber).size());

    ExportDocumentNames names;
    for (qsizetype i = 0; i < recordLines.size(); ++i) {
        const QString id = identifyRecord(recordLines.at(i), identifierTemplate);
        // Records that cannot be told apart by name are told apart by number, so that names stay
        // meaningful and no run of " (2)", " (3)", ... builds up.
        const bool usable = !stripEnds(cleanPart(id)).isEmpty();
        names.baseNames << (usable ? pdfFileBaseName(contractType, id)
                                   : recordFileBaseName(contractType, recordNumber(i), digits));
        // The title takes the identification uncleaned, since characters such as "/" matter only
        // in file names.
        names.titles << contractDocumentName(contractType, id);
    }
    return names;
}

Result<void> prepareExportRun(GenerationState& state, const QString& folder,
                              const QString& contractType, const QList<Answer>& chosenAnswers,
                              const QStringList& recordLines)
{
    // Checked before `state` is touched, so a missing folder leaves it unchanged.
    if (!QFileInfo(folder).isDir())
        return Failure{u"The folder %1 does not exist."_s.arg(QDir::toNativeSeparators(folder)),
                       folder};
    state.contractType = contractType;
    state.setChosenAnswers(chosenAnswers);
    if (const Result<void> written = state.writeRecordFile(recordLines); !written)
        return Failure{u"The temporary record file could not be written."_s,
                       written.failure().file};
    return success();
}

ExportReport exportContractsToPdf(Store& store, const QString& folder, const QString& contractType,
                                  const QList<Answer>& chosenAnswers,
                                  const QStringList& recordLines, const QString& identifierTemplate,
                                  const ExportOptions& options)
{
    ExportReport report;
    GenerationState state;
    if (Result<void> ready =
            prepareExportRun(state, folder, contractType, chosenAnswers, recordLines);
        !ready) {
        report.outcome = std::move(ready);
        return report;
    }

    const auto [baseNames, titles] =
        exportDocumentNames(contractType, recordLines, identifierTemplate, options.recordNumbers);

    PdfExportSink sink(folder, baseNames, contractType, options.layout);
    sink.setTitles(titles);
    sink.setDocumentStarted(options.documentStarted);
    sink.setFileWritten(options.fileWritten);
    {
        // The surface draws into the sink, so it is declared after it and its scope ends before
        // the files are collected. Both get the same layout, so the pages written match the area
        // laid out.
        DocumentSurface surface(options.layout, sink);
        const Result<RunReport> built =
            buildContract(state, store, options.today, options.fillFields, surface);
        // A run that returns a report can still have failed while drawing or writing, so the
        // outcome then comes from the surface.
        if (built) {
            report.outcome = surface.outcome();
            report.malformedRecord = built->malformedRecord;
        } else {
            report.outcome = built.failure();
        }
    }
    // Reached whether the build succeeded or failed, so files completed before a failure are still
    // reported.
    state.removeRecordFile();
    report.files = sink.files();
    return report;
}
