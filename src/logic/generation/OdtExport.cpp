/*
 * Turns client records into OpenDocument files, one contract at a time. The export loop reads a
 * record through GenerationState, fills and assembles the contract text, has contractDocument()
 * lay it out as paragraphs of a QTextDocument and passes that to writeOdtFile(), which converts it
 * in memory before NewFile puts it in the folder. The loop stops at the first failure, which goes
 * into the report together with the files already written.
 */
#include "generation/OdtExport.h"

#include "generation/ContractLayout.h"
#include "generation/ContractText.h"
#include "generation/ExportFile.h"
#include "generation/GenerationState.h"
#include "generation/LineBreaker.h"
#include "generation/NewFile.h"
#include "generation/PdfExport.h"
#include "generation/Placeholders.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextFrame>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const QString bodyFace = u"Arial"_s;
// Arial's metric twin, which word processors without Arial put in its place.
const QString bodyFaceTwin = u"Liberation Sans"_s;
constexpr double bodyPoints = 9;
constexpr double namePoints = 14;
constexpr double headerPoints = 12;
constexpr double datePoints = 8;

// The rule of the header is a one-pixel black picture as wide as the text area: paragraph borders
// do not reach the OpenDocument file. The writer reads picture sizes as pixels at 96 per inch.
const QString rulePicture = u"quillmere-rule.png"_s;
// Sizes in points are divided by this to get pixels: 72 points become 96 pixels, and a text area
// 450 points wide needs a picture of 600.
constexpr double pointsPerPixel = 72.0 / 96.0;
constexpr double rulePoints = 1;

QTextCharFormat textFormat(double points, bool bold)
{
    QTextCharFormat format;
    format.setFontFamilies(QStringList{bodyFace, bodyFaceTwin});
    // Qt's OpenDocument writer names the face only when the single-face property is set as well.
    format.setProperty(QTextFormat::OldFontFamily, bodyFace);
    format.setFontPointSize(points);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return format;
}

// Adds paragraphs to a document, the first one in the block every document begins with.
class ParagraphWriter {
public:
    explicit ParagraphWriter(QTextDocument& document) : m_cursor(&document) {}

    void paragraph(const QString& text, Qt::Alignment alignment, const QTextCharFormat& format)
    {
        QTextBlockFormat block;
        block.setAlignment(alignment);
        block.setTopMargin(0);
        block.setBottomMargin(0);
        // A new document already holds one empty block. Inserting another for the first paragraph
        // would leave a blank line above the office's name, so that block is formatted in place.
        if (m_started) {
            m_cursor.insertBlock(block, format);
        } else {
            m_cursor.setBlockFormat(block);
            m_cursor.setBlockCharFormat(format);
            m_started = true;
        }
        m_cursor.insertText(text, format);
    }

    // The picture stands in a paragraph of its own. Its 1 point font keeps the empty text from
    // making the line as tall as a line of body text.
    void rule(double widthPoints)
    {
        paragraph(QString(), Qt::AlignHCenter, textFormat(rulePoints, false));
        QTextImageFormat picture;
        picture.setName(rulePicture);
        picture.setWidth(widthPoints / pointsPerPixel);
        picture.setHeight(rulePoints / pointsPerPixel);
        m_cursor.insertImage(picture);
    }

private:
    QTextCursor m_cursor;
    bool m_started = false;
};

Failure writeFailure(const QString& path, const QString& reason)
{
    return Failure{
        u"The file %1 could not be written: %2"_s.arg(QDir::toNativeSeparators(path), reason),
        path};
}

} // namespace

std::unique_ptr<QTextDocument> contractDocument(const OfficeProfileRow& office,
                                                const QList<ContractPiece>& pieces,
                                                const QString& date, const QPageLayout& layout)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(textFormat(bodyPoints, false).font());
    document->setPageSize(layout.fullRect(QPageLayout::Point).size());
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    // frameFormat() returns a copy, so the margins take effect only when setFrameFormat() puts it
    // back.
    QTextFrameFormat frame = document->rootFrame()->frameFormat();
    frame.setLeftMargin(margins.left());
    frame.setTopMargin(margins.top());
    frame.setRightMargin(margins.right());
    frame.setBottomMargin(margins.bottom());
    document->rootFrame()->setFrameFormat(frame);

    // One pixel is enough because rule() gives the picture its width and height. The resource must
    // be registered under the same name that rule() sets, or the picture is not found when the
    // document is written.
    QImage rule(1, 1, QImage::Format_RGB32);
    rule.fill(Qt::black);
    document->addResource(QTextDocument::ImageResource, QUrl(rulePicture), rule);
    const double textWidth = layout.paintRect(QPageLayout::Point).width();

    ParagraphWriter writer(*document);
    writer.paragraph(textOrEmpty(office.fname), Qt::AlignHCenter, textFormat(namePoints, true));
    // There is no check for empty text here: an address or phone line without content still takes
    // a paragraph, so the header keeps its number of lines.
    for (const NullableText& line : {office.fadd1, office.fadd2, office.fphone})
        writer.paragraph(textOrEmpty(line), Qt::AlignHCenter, textFormat(headerPoints, false));
    writer.rule(textWidth);
    writer.paragraph(u"AGREEMENT"_s, Qt::AlignHCenter, textFormat(headerPoints, true));
    writer.rule(textWidth);

    const QTextCharFormat body = textFormat(bodyPoints, false);
    for (const ContractPiece& piece : pieces) {
        // Only an empty text or exactly one blank is skipped. A piece of two blanks still gets its
        // paragraph.
        if (piece.text.isEmpty() || piece.text == u" "_s)
            continue;
        // CR LFs at the end of a piece show nothing in the layout either.
        const QString shown = piece.text.left(lastVisiblePosition(piece.text));
        // Empty parts are kept, so "A", CR LF, CR LF, "B" gives three paragraphs with a blank one
        // between. An empty `shown` still gives one empty paragraph, as split() then returns a
        // single empty string.
        for (const QString& line : shown.split(u"\r\n"_s))
            writer.paragraph(withoutLineBreaks(line), Qt::AlignLeft, body);
    }
    writer.paragraph(date, Qt::AlignRight, textFormat(datePoints, false));
    return document;
}

Result<QString> writeOdtFile(const QTextDocument& document, const QString& path,
                             const std::function<QString()>& nextPath)
{
    // The conversion goes to memory first, so a document that cannot be converted never causes a
    // file to be created.
    QBuffer content;
    content.open(QIODevice::WriteOnly);
    QTextDocumentWriter writer(&content, "odf");
    if (!writer.write(&document))
        return writeFailure(path, u"the document could not be put in OpenDocument form."_s);

    NewFile file;
    if (Result<void> opened = file.open(path); !opened)
        return opened.failure();
    // A short count or -1 both differ from the size and count as failure. Returning without
    // commit() is enough to clean up, since the destructor of `file` drops what was written. Bytes
    // still buffered by QFile are checked when commit() flushes.
    if (file.device().write(content.data()) != content.size())
        return writeFailure(path, file.device().errorString());
    return file.commit(nextPath);
}

ExportReport exportContractsToOdt(Store& store, const QString& folder, const QString& contractType,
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
    // No contract is written from a type or a profile that could not be read, nor from a type
    // whose rows are misnumbered: as in the layout run.
    const Result<ContractSource> source = readContractSource(store, contractType);
    // The run has been prepared by now, so this early return has to remove the record file itself.
    // The later exits leave the loop with break and share the cleanup below it.
    if (!source) {
        report.outcome = source.failure();
        state.removeRecordFile();
        return report;
    }
    const QList<ContractTypeRow>& rows = source->rows;
    const OfficeProfileRow& office = source->profile;
    const QStringList baseNames =
        exportDocumentNames(contractType, recordLines, identifierTemplate, options.recordNumbers)
            .baseNames;
    FreeFileNames freeNames(folder, u".odt"_s);
    const QString date = QLocale().toString(options.today, QLocale::ShortFormat);

    state.openRecordFile();
    state.restartRecordFields();
    // After a malformed record line no field is filled and no further record is read.
    bool fillFields = options.fillFields;
    // `record` counts from 0 and picks both the fields and the base name. If the record file is at
    // its end from the start, no contract is written.
    for (int record = 0; !state.recordFileAtEnd(); ++record) {
        if (fillFields) {
            const std::optional<ReadRecord> read = state.readRecord();
            // Clearing the flag here also affects the current record: its contract is still
            // written, with placeholders handled as in a run without fields, and the check at the
            // end of the loop then stops.
            if (read && read->malformed) {
                fillFields = false;
                report.malformedRecord = true;
            }
        }
        // The length is checked before the text is assembled and before a file name is taken. The
        // failure counts records from 1, so index 2 is reported as record 3.
        if (const qsizetype length =
                filledContractLength(rows, chosenAnswers, state.fieldsOfRecord(record), fillFields);
            length > contractTextLimit) {
            report.outcome = contractTooLongFailure(contractType, record + 1, length);
            break;
        }
        const QList<ContractPiece> pieces =
            assembleContractText(rows, chosenAnswers, [&](const NullableText& text) {
                return fillPlaceholders(textOrEmpty(text), state.fieldsOfRecord(record),
                                        fillFields);
            });

        // A record beyond the end of the list of names falls back to the contract type as its base
        // name.
        const QString baseName = baseNames.value(record, contractType);
        const QString planned = freeNames.take(baseName);
        if (options.documentStarted)
            options.documentStarted(record);
        const std::unique_ptr<QTextDocument> document =
            contractDocument(office, pieces, date, options.layout);
        // If `planned` has been taken by the time the file is named, each further try asks for
        // another name from the same base. The path returned may therefore differ from `planned`,
        // and the report and the hook below use the returned one.
        const Result<QString> written =
            writeOdtFile(*document, planned, [&] { return freeNames.take(baseName); });
        if (!written) {
            report.outcome = written.failure();
            break;
        }
        report.files << *written;
        if (options.fileWritten)
            options.fileWritten(*written);
        // Without the export file, or after a malformed record, a run lays out one contract.
        if (!fillFields)
            break;
    }
    // Reached after success and after each break, and closed before it is removed.
    state.closeRecordFile();
    state.removeRecordFile();
    return report;
}
