/*
 * Keeps a contract's answers, client records and page starts in memory, and fills placeholders in
 * contract text from them. Record lines are handed over by writeRecordFile() or holdRecordLines();
 * openRecordFile() then sets the cursor that readRecord() moves, cutting each line into fields in
 * one flat list with a span per record. A page start entry holds a record index, which
 * fillPlaceholders() follows to that record's fields. Reading takes its lines from memory, not
 * from the temporary file.
 */
#include "generation/GenerationState.h"

#include "generation/ExportFile.h"
#include "generation/Placeholders.h"
#include "generation/RecordFiles.h"

#include <QDir>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

// Constructor and destructor are defined here because the header only forward-declares
// QTemporaryFile, and unique_ptr needs the complete type to delete it.
RecordsInHand::RecordsInHand() = default;

RecordsInHand::~RecordsInHand() = default;

void InterviewAnswers::setAnswer(qint16 value)
{
    if (answerPosition < 0)
        return;
    m_chosenAnswers.resize(qsizetype(answerPosition) + 1);
    m_chosenAnswers[answerPosition] = value;
}

void InterviewAnswers::setChosenAnswers(const QList<Answer>& chosenAnswers)
{
    m_chosenAnswers = chosenAnswers;
    // One past the last answer: after five answers the position is 5, so a following setAnswer()
    // adds a sixth and keeps the five.
    answerPosition = int(chosenAnswers.size());
}

void InterviewAnswers::setOwner(ContractOwner* owner)
{
    m_owner = owner;
}

Result<void> RecordsInHand::writeRecordFile(const QStringList& lines)
{
    // In this run's own folder, which goes when the program ends even should the file's owner
    // not have gone by then.
    const Result<QString> folder = recordFileFolder();
    if (!folder)
        return folder.failure();
    const QString nameTemplate = QDir(*folder).filePath(u"records-XXXXXX.txt"_s);
    auto file = std::make_unique<QTemporaryFile>(nameTemplate);
    // QTemporaryFile creates the file for its owner only (0600).
    if (!file->open())
        return Failure{file->errorString(), nameTemplate};

    // A byte-order mark first, so that a line that itself begins with one keeps it when the file
    // is read back; the reader drops exactly one.
    // Line by line, so that a long list of records is not copied whole once more.
    bool written = file->write("\xEF\xBB\xBF") == 3;
    for (qsizetype i = 0; written && i < lines.size(); ++i) {
        const QByteArray bytes = lines.at(i).toUtf8() + "\r\n";
        written = file->write(bytes) == bytes.size();
    }
    // Writes are buffered, so a full disk may show up only at the flush. Returning here destroys
    // the local file object, which removes the partial file.
    if (!written || !file->flush())
        return Failure{file->errorString(), file->fileName()};
    file->close();

    // Members change only from here on, once the new file is complete. The move below destroys the
    // previous QTemporaryFile and with it the previous file on disk.
    closeRecordFile();
    m_recordFile = std::move(file);
    m_recordFilePath = m_recordFile->fileName();
    m_recordLines = lines;
    return success();
}

void RecordsInHand::holdRecordLines(const QStringList& lines)
{
    removeRecordFile();
    m_recordLines = lines;
}

void RecordsInHand::removeRecordFile()
{
    closeRecordFile();
    m_recordFilePath.clear();
    m_recordLines.clear();
    m_recordFile.reset();
}

void RecordsInHand::openRecordFile()
{
    m_nextRecordLine = 0;
    m_recordFileOpen = true;
}

void RecordsInHand::closeRecordFile()
{
    m_nextRecordLine = 0;
    m_recordFileOpen = false;
}

bool RecordsInHand::recordFileAtEnd() const
{
    return !m_recordFileOpen || m_nextRecordLine >= m_recordLines.size();
}

std::optional<ReadRecord> RecordsInHand::readRecord()
{
    if (recordFileAtEnd())
        return std::nullopt;

    const QString& line = m_recordLines.at(m_nextRecordLine++);
    // Begun before the line is split, so that a line whose first field is a lone quote still gets
    // a record, with no fields, and record indexes stay in step with the lines read.
    beginRecord();
    const SplitExportLine split = splitExportLine(line);
    // For the line a,b,",d the first lone quote is at index 2, so a and b are stored and the rest
    // is dropped.
    const qsizetype usable = split.isValid() ? split.fields.size() : split.firstLoneQuote;
    ReadRecord read;
    read.malformed = !split.isValid();
    read.fields = split.fields.first(usable);
    for (const QString& field : std::as_const(read.fields))
        storeField(field);
    return read;
}

// Leaves the line cursor alone; openRecordFile() resets that and in turn keeps the stored fields.
void RecordsInHand::restartRecordFields()
{
    m_recordFields.clear();
    m_records.clear();
    m_nextField = 1;
    m_fieldCount = 0;
}

void RecordsInHand::beginRecord()
{
    // After a first record of three fields m_nextField is 4, so the second record starts at index
    // 3.
    m_records.append({m_nextField - 1, 0});
    m_fieldCount = 0;
}

void RecordsInHand::storeField(const QString& field)
{
    if (m_records.isEmpty())
        beginRecord();
    // restartRecordFields() empties the list, so position nextField - 1 is always its end.
    m_recordFields.append(field);
    ++m_nextField;
    ++m_fieldCount;
    ++m_records.last().count;
}

std::span<const QString> RecordsInHand::fieldsOfRecord(int record) const
{
    if (record < 0 || record >= m_records.size())
        return {};
    const RecordSpan& span = m_records.at(record);
    // The span points into m_recordFields, so it must not be used after another field is stored or
    // the list is restarted.
    return std::span<const QString>(m_recordFields.constData() + span.first,
                                    std::size_t(span.count));
}

QString RecordsInHand::recordField(int record, int field) const
{
    const std::span<const QString> fields = fieldsOfRecord(record);
    if (field < 1 || std::size_t(field) > fields.size())
        return {};
    return fields[std::size_t(field - 1)];
}

std::optional<PageStart> PageTable::pageStart(int index) const
{
    if (index < 0 || index >= m_pageStarts.size())
        return std::nullopt;
    return m_pageStarts.at(index);
}

void PageTable::resizePageStarts(int lastIndex)
{
    m_pageStarts.resize(lastIndex < 0 ? 0 : qsizetype(lastIndex) + 1);
}

void PageTable::setPageStart(int index, const PageStart& entry)
{
    if (index < 0)
        return;
    // Resizes only to grow, since resizePageStarts() would drop the entries after index.
    if (index >= m_pageStarts.size())
        resizePageStarts(index);
    m_pageStarts[index] = entry;
}

QString GenerationState::fillPlaceholders(const QString& text, int pageIndex,
                                          bool exportConfigured) const
{
    const std::optional<PageStart> entry = pageStart(pageIndex);
    std::span<const QString> fields;
    if (entry)
        fields = fieldsOfRecord(entry->record);
    // The leading :: is needed because the member function of the same name hides the free one.
    return ::fillPlaceholders(text, fields, exportConfigured);
}

std::optional<bool> PageTable::filledFields(int record) const
{
    if (record < 0 || record >= m_filledFields.size())
        return std::nullopt;
    return m_filledFields.at(record);
}
