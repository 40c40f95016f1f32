#pragma once

#include "store/Result.h"
#include "store/StoreRows.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <span>

class QTemporaryFile;

// The window that runs the record loop. An owned contract window tells it through nextRecord()
// that it has closed, so the loop can go on with its next record.
class ContractOwner {
public:
    virtual ~ContractOwner() = default;
    virtual void nextRecord() = 0;
};

// The pieces of contract text: the opening text of the contract type, the text of the answer
// chosen for a question, and the body text that follows each question.
enum class Piece { Opening, Answer, Body };

// A piece of contract text as the page start table names it: its kind and, for an answer's text,
// the answer number (1 to 7; 0 for the other pieces).
struct PieceTag {
    Piece piece = Piece::Opening;
    int answer = 0;

    static constexpr PieceTag opening() { return {Piece::Opening, 0}; }
    static constexpr PieceTag body() { return {Piece::Body, 0}; }
    static constexpr PieceTag ofAnswer(int answer) { return {Piece::Answer, answer}; }

    friend bool operator==(const PieceTag&, const PieceTag&) = default;
};

// One entry of the page start table: where a page of the laid-out contracts begins.
struct PageStart {
    PieceTag tag;           // the piece the page begins in
    int row = 0;            // question row of that piece, from 0 after the opening row
    qsizetype position = 1; // position, from 1, of the page's first character in the piece
    int record = 0;         // index, from 0, of the record in the temporary record file

    friend bool operator==(const PageStart&, const PageStart&) = default;
};

// The page start table: entry i describes page i + 1. An empty entry stands for no page; the
// spare entry after the last page of a run is always empty.
using PageStartTable = QList<std::optional<PageStart>>;

// What RecordsInHand::readRecord() made of one record line.
struct ReadRecord {
    QStringList fields;     // the fields stored for the record
    bool malformed = false; // the line holds a lone-quote field; its fields from there are lost
};

// The interview's part of a contract: its type and questions, the question on show, the answers
// chosen so far and the name the answers were saved under. Written by the interview, the question
// dialog, Change Answers and saving; the layout only reads the answers.
class InterviewAnswers {
public:
    // Name of the contract type, which is also the name of its table.
    QString contractType;
    // Rows of the contract type in Forder order, as last read.
    QList<ContractTypeRow> typeRows;
    // The question the question dialog stands on, from 0 in questionRows(typeRows); the number
    // of questions when past the last one.
    qsizetype questionOnShow = 0;

    // Values of answerPosition before an interview has reached its first question.
    static constexpr int beforeIdentification = -2; // the record is named to the user first
    static constexpr int beforeFirstQuestion = -1;
    // Position in the response list of the question row on show or being assembled, or one of the
    // values above.
    int answerPosition = 0;

    // The chosen answer number (1 to 7) of each question row, position 0 for the first row after
    // the opening row. Other values lay out no answer text.
    const QList<Answer>& chosenAnswers() const { return m_chosenAnswers; }
    // Stores `value` at position answerPosition and cuts the list after it. Positions skipped on
    // the way hold 0. Does nothing before the first question (answerPosition negative).
    void setAnswer(qint16 value);
    // Takes a whole response list at once (a saved contract's, or answers given on the command
    // line); answerPosition is left at the number of answers.
    void setChosenAnswers(const QList<Answer>& chosenAnswers);

    // The name the contract was opened or last saved under; empty when it has none.
    QString savedName;
    // The answers were changed after the contract was opened or last saved.
    bool answersChanged = false;
    // The name that Save offers: savedName once the answers were changed, else none.
    QString nameToOffer() const { return answersChanged ? savedName : QString(); }

    // The record loop that waits for this contract window; a window opened for a saved contract
    // has none. The owner must outlive the state or be replaced before it goes.
    void setOwner(ContractOwner* owner);
    ContractOwner* owner() const { return m_owner; }
    bool isOwned() const { return m_owner != nullptr; }

private:
    QList<Answer> m_chosenAnswers;
    ContractOwner* m_owner = nullptr;
};

// The client records in hand: the record lines of the current pass, the private temporary file
// that holds them, the reading cursor of a run and the fields of the records read so far. Written
// by the record loop (or a saved contract) that hands the lines over and by the run that reads
// them.
class RecordsInHand {
public:
    RecordsInHand();
    ~RecordsInHand();
    RecordsInHand(const RecordsInHand&) = delete;
    RecordsInHand& operator=(const RecordsInHand&) = delete;

    // Full path of the temporary record file of the current pass; empty when there is none.
    const QString& recordFilePath() const { return m_recordFilePath; }
    // The record lines of the current pass, as handed to writeRecordFile(): what every run, print
    // and export of this contract lays out. Empty once removeRecordFile() has run.
    const QStringList& recordLines() const { return m_recordLines; }

    // Creates a new temporary record file holding `lines` (copies of export-file lines, in order),
    // sets recordFilePath() to it and keeps the lines as recordLines(), in this run's record folder
    // (RecordFiles.h). The file is private to the user, written in UTF-8 so that it reads back
    // exactly, and removed when the next one is written, by removeRecordFile(), when the state goes
    // or at the latest with the run's folder when the program ends. On failure nothing changes.
    Result<void> writeRecordFile(const QStringList& lines);
    // Keeps `lines` as recordLines() without writing any file, for a run that lays out in memory
    // only (the editors' preview); removes the temporary record file, if any.
    void holdRecordLines(const QStringList& lines);
    // Removes the temporary record file made by writeRecordFile(), if any, and drops its lines.
    void removeRecordFile();

    // Starts reading recordLines() with readRecord(), from the first line. closeRecordFile() may
    // be called at any time, also when nothing is open.
    void openRecordFile();
    void closeRecordFile();
    bool isRecordFileOpen() const { return m_recordFileOpen; }
    // True when no record file is open or all its lines have been read.
    bool recordFileAtEnd() const;

    // Reads the next line of the open record file and stores its fields as the next record.
    // Returns what it stored, or nullopt (and stores nothing) when the file is at its end. A line
    // holding a lone-quote field keeps the fields before that field and comes back `malformed`:
    // the caller stops filling fields from records and shows malformedRecordMessage().
    std::optional<ReadRecord> readRecord();

    // The fields of all records read since restartRecordFields(), in reading order.
    const QStringList& recordFields() const { return m_recordFields; }
    // Slot number, from 1, of the next field to store.
    int nextField() const { return m_nextField; }
    // Number of fields of the record read last.
    int fieldCount() const { return m_fieldCount; }
    // Number of records read since restartRecordFields().
    int recordCount() const { return int(m_records.size()); }

    // Starts the record field list anew for a generation run (nextField becomes 1).
    void restartRecordFields();
    // Starts the next record: fieldCount becomes 0 and the fields stored from now on are its own.
    void beginRecord();
    // Stores a field of the current record at position nextField - 1; starts a record first when
    // none is begun.
    void storeField(const QString& field);

    // The fields of record `record` (from 0, in the order the records were read); each record
    // keeps its own fields, so records of different lengths never lend each other theirs. Empty
    // for a record that was not read.
    std::span<const QString> fieldsOfRecord(int record) const;
    // Field `field` (from 1) of record `record`, or empty text when the record has no such field.
    QString recordField(int record, int field) const;

private:
    struct RecordSpan {
        qsizetype first = 0; // position in m_recordFields of the record's field 1
        qsizetype count = 0;
    };

    std::unique_ptr<QTemporaryFile> m_recordFile;
    QString m_recordFilePath;
    QStringList m_recordLines;
    qsizetype m_nextRecordLine = 0;
    bool m_recordFileOpen = false;

    QStringList m_recordFields;
    QList<RecordSpan> m_records;
    int m_nextField = 1;
    int m_fieldCount = 0;
};

// The layout's part: the page start table of the last run and how it filled each record's
// placeholders. Written by the layout only; windows, printing and tests read it. (Where a run or
// the drawing of a page stands belongs to that run: ContractLayout's cursor.)
class PageTable {
public:
    const PageStartTable& pageStarts() const { return m_pageStarts; }
    // Entry `index`; empty when it is empty or does not exist.
    std::optional<PageStart> pageStart(int index) const;
    // Makes the table hold exactly the entries 0 to lastIndex: entries up to lastIndex keep what
    // they hold, entries beyond it are dropped, new entries are empty. A negative index empties it.
    void resizePageStarts(int lastIndex);
    // Fills entry `index`, growing the table to hold it when needed.
    void setPageStart(int index, const PageStart& entry);

    // How the last generation run substituted each record's placeholders: true when they were
    // filled from the record, false when they were removed (no export file, or a malformed record
    // line seen); nullopt for a record the run did not lay out. Pages are drawn with the same
    // substitution as the run that laid them out, so a record laid out before a malformed line
    // keeps its fields on screen. A run clears the list and appends each record's as it goes.
    std::optional<bool> filledFields(int record) const;
    void clearFilledFields() { m_filledFields.clear(); }
    void appendFilledFields(bool filled) { m_filledFields.append(filled); }

private:
    PageStartTable m_pageStarts;
    QList<bool> m_filledFields;
};

// Everything a contract window knows about its contract, from the interview to drawing, printing
// and saving, held in one place by the part each party writes: the interview's answers, the
// records in hand and the page table with the layout cursor. (The page on show belongs to the
// window.) It needs no window.
class GenerationState : public InterviewAnswers, public RecordsInHand, public PageTable {
public:
    GenerationState() = default;
    GenerationState(const GenerationState&) = delete;
    GenerationState& operator=(const GenerationState&) = delete;

    // `text` with its placeholders filled from the record that page start table entry `pageIndex`
    // names (see fillPlaceholders() in Placeholders.h). A page entry that names no
    // record that was read fills every placeholder with empty text. Reads the state only.
    QString fillPlaceholders(const QString& text, int pageIndex, bool exportConfigured) const;
};
