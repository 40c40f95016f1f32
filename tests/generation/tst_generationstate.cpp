/*
 * Exercises a GenerationState without windows: the interview's answers, the table of page starts,
 * the record file with the fields read from it, and the placeholders filled from those fields.
 * Before a run, prepareRun writes the record file, opens it and restarts the field list, in that
 * order; readAsARun then reads one record per call until a malformed line turns the filling of
 * fields off. Placeholders tie the parts together: a page index leads to a page start, that to a
 * record index, and that to the record's own stretch of one shared field list. The tests of record
 * files on disk follow a file from its state to the run's folder and lock, and on to folders that
 * ended runs left behind.
 */
#include "ScriptedUiServices.h"
#include "TestFiles.h"
#include "common/AppContext.h"
#include "generation/ExportFile.h"
#include "generation/GenerationMessages.h"
#include "generation/GenerationState.h"
#include "generation/RecordFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Counts the calls of nextRecord, so that a test can show that the pointer given back by the state
// leads to the very object that was set.
class CountingOwner final : public ContractOwner {
public:
    void nextRecord() override { ++calls; }
    int calls = 0;
};

// Copies the span into a list, so that QCOMPARE can hold it against a QStringList of expected
// fields.
QStringList toList(std::span<const QString> fields)
{
    return QStringList(fields.begin(), fields.end());
}

} // namespace

// The state of one contract: answers, owner, client records, page start table, placeholders.
class TestGenerationState : public QObject {
    Q_OBJECT

private slots:
    void responsesFollowTheInterview();
    void laterInterviewCutsTheList();
    void ownerIsToldWhenSet();
    void pageStartTableGrowsAndShrinks();
    void pageStartEntries_data();
    void pageStartEntries();
    void readRecordFillsTheFieldList();
    void readRecord_data();
    void readRecord();
    void malformedRecordIsReportedToTheProgram();
    void recordsOfDifferentLengthsKeepTheirOwnFields();
    void placeholdersComeFromThePageRecord_data();
    void placeholdersComeFromThePageRecord();
    void recordFileReadsBackExactly();
    void recordFileIsPrivateAndRemoved();
    void runFolderGoesAtTheEndWithItsFiles();
    void startRemovesOnlyTheRecordFilesOfEndedRuns();
    void exportFilesOfEitherEncodingGiveTheSameFields_data();
    void exportFilesOfEitherEncodingGiveTheSameFields();
    void hostileRecordFilesNeverBreakARun_data();
    void hostileRecordFilesNeverBreakARun();

private:
    // Writes `lines` as the state's record file and opens it for a run.
    static bool prepareRun(GenerationState& state, const QStringList& lines);
    // Reads the next record as a generation run does: only while fields are filled; a malformed
    // line turns them off and is counted.
    static void readAsARun(GenerationState& state, bool& fillFields, int& malformed);
};

// Gives false before anything is opened if the file cannot be written, which is why callers wrap
// it in QVERIFY. The restart puts the field list back to empty and the next field to 1, so the
// run's first record is record 0.
bool TestGenerationState::prepareRun(GenerationState& state, const QStringList& lines)
{
    if (!state.writeRecordFile(lines))
        return false;
    state.openRecordFile();
    state.restartRecordFields();
    return true;
}

// `fillFields` is input and output at once: after a malformed line has cleared it, further calls
// return without reading, so one run raises `malformed` at most once. With three lines of which
// the second is malformed, three calls read two records and the third line stays unread.
void TestGenerationState::readAsARun(GenerationState& state, bool& fillFields, int& malformed)
{
    if (!fillFields)
        return;
    const std::optional<ReadRecord> read = state.readRecord();
    // At the end of the file there is no ReadRecord to look into, so the optional is tested first;
    // the end changes neither the flag nor the count.
    if (read && read->malformed) {
        fillFields = false;
        ++malformed;
    }
}

void TestGenerationState::responsesFollowTheInterview()
{
    GenerationState state;
    // The position is raised before an answer is stored, so it has to start one below the first
    // index: three answers then go to 0, 1 and 2, and it ends at 2.
    state.answerPosition = GenerationState::beforeFirstQuestion;
    for (qint16 answer : {2, 1, 3}) {
        ++state.answerPosition;
        state.setAnswer(answer);
    }
    QCOMPARE(state.chosenAnswers(), (QList<Answer>{2, 1, 3}));
    QCOMPARE(state.answerPosition, 2);

    // No question is on show: nothing is stored.
    state.answerPosition = GenerationState::beforeFirstQuestion;
    state.setAnswer(5);
    QCOMPARE(state.chosenAnswers(), (QList<Answer>{2, 1, 3}));

    // A position beyond the end fills the skipped ones with 0, which lays out no answer.
    state.answerPosition = 5;
    // The list holds three answers here, so indexes 3 and 4 are filled up and the 7 lands at index
    // 5, which makes six entries.
    state.setAnswer(7);
    QCOMPARE(state.chosenAnswers(), (QList<Answer>{2, 1, 3, 0, 0, 7}));
}

void TestGenerationState::laterInterviewCutsTheList()
{
    GenerationState state;
    state.answerPosition = 0;
    state.setAnswer(4);
    state.answerPosition = 1;
    state.setAnswer(5);
    state.answerPosition = 2;
    state.setAnswer(6);

    // Storing an answer cuts off whatever stood behind its position: an answer at 0 turns {4, 5,
    // 6} into {1}. Without the cut, a new interview over the same state would keep answers of the
    // last one behind its own.
    state.answerPosition = 0;
    state.setAnswer(1);
    QCOMPARE(state.chosenAnswers(), QList<Answer>{1});
    state.answerPosition = 1;
    state.setAnswer(2);
    QCOMPARE(state.chosenAnswers(), (QList<Answer>{1, 2}));
}

// A new state has a null owner, so isOwned has to hold before anything is called through owner().
void TestGenerationState::ownerIsToldWhenSet()
{
    GenerationState state;
    QVERIFY(!state.isOwned());
    QCOMPARE(state.owner(), nullptr);

    CountingOwner owner;
    state.setOwner(&owner);
    QVERIFY(state.isOwned());
    state.owner()->nextRecord();
    QCOMPARE(owner.calls, 1);
}

void TestGenerationState::pageStartTableGrowsAndShrinks()
{
    GenerationState state;
    // The values differ by index so that a mixed-up entry shows: entry 3 gets 3, 31 and record
    // index 1. Dividing by 2 gives two neighbouring pages the same record.
    for (int i = 0; i < 5; ++i)
        state.setPageStart(i, {PieceTag::body(), i, 10 * i + 1, i / 2});
    const std::optional<PageStart> entry0 = state.pageStarts().at(0);
    const std::optional<PageStart> entry1 = state.pageStarts().at(1);
    QCOMPARE(state.pageStarts().size(), 5);

    // The table keeps one entry more than the number asked for, the spare one: 1 leaves entries 0
    // and 1. Entry 1 was filled before and keeps its content, so shrinking does not blank the
    // spare entry.
    state.resizePageStarts(1);
    QCOMPARE(state.pageStarts(), (PageStartTable{entry0, entry1}));

    // Growing appends empty entries behind the kept ones; 2 asks for three entries, and the third
    // has no value.
    state.resizePageStarts(2);
    QCOMPARE(state.pageStarts(), (PageStartTable{entry0, entry1, std::nullopt}));

    // Setting an entry beyond the end grows the table up to it.
    state.setPageStart(4, {PieceTag::opening(), 0, 1, 3});
    QCOMPARE(state.pageStarts().size(), 5);
    QCOMPARE(state.pageStarts().at(3), std::nullopt);

    // By the same rule of one entry more than asked for, -1 leaves no entry, not even a spare one.
    state.resizePageStarts(-1);
    QVERIFY(state.pageStarts().isEmpty());
}

// The test sizes the table with 1, which makes entry 0 and the spare entry 1. Index 2 lies just
// past the end and -1 just before the start; both must give no value, like the spare entry,
// instead of reaching outside the table.
void TestGenerationState::pageStartEntries_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("filled");

    QTest::newRow("filled entry") << 0 << true;
    QTest::newRow("spare entry") << 1 << false;
    QTest::newRow("no such entry") << 2 << false;
    QTest::newRow("negative entry") << -1 << false;
}

void TestGenerationState::pageStartEntries()
{
    QFETCH(int, index);
    QFETCH(bool, filled);

    GenerationState state;
    state.resizePageStarts(1);
    // 1234567 and 40000 do not fit a signed 16-bit number, whose highest value is 32767, so a
    // member stored too narrowly would come back changed.
    const PageStart entry{PieceTag::ofAnswer(3), 12, 1234567, 40000};
    state.setPageStart(0, entry);

    const std::optional<PageStart> read = state.pageStart(index);
    QCOMPARE(read.has_value(), filled);
    if (filled)
        QCOMPARE(*read, entry);
}

void TestGenerationState::readRecordFillsTheFieldList()
{
    GenerationState state;
    // The second line has its fields in quotes, which are dropped in reading, so both lines give
    // plain text.
    QVERIFY(prepareRun(state, {u"Smith,John,12 Main St"_s, u"\"Doe\",\"Jane\",\"3 High St\""_s}));

    const std::optional<ReadRecord> first = state.readRecord();
    QVERIFY(first);
    QCOMPARE(first->fields, (QStringList{u"Smith"_s, u"John"_s, u"12 Main St"_s}));
    QVERIFY(!first->malformed);
    QVERIFY(state.readRecord());
    QCOMPARE(state.recordFields(), (QStringList{u"Smith"_s, u"John"_s, u"12 Main St"_s, u"Doe"_s,
                                                u"Jane"_s, u"3 High St"_s}));
    // nextField is the place, counted from 1, where the next field read will go: six fields are in
    // the list, so it is 7. fieldCount tells the length of the last record read, not of the list.
    QCOMPARE(state.nextField(), 7);
    QCOMPARE(state.fieldCount(), 3);
    QCOMPARE(state.recordCount(), 2);
    // Records count from 0 but fields from 1. Record 1 begins at list index 3, so its field 2 is
    // at index 4, which is "Jane".
    QCOMPARE(state.recordField(1, 2), state.recordFields().at(4));
    // The end is reported as soon as the last line has been read, with no failing read needed
    // first; a loop that asks before reading therefore takes no turn too many.
    QVERIFY(state.recordFileAtEnd());

    // At the end of the file nothing more is read.
    QVERIFY(!state.readRecord());
    QCOMPARE(state.recordCount(), 2);

    // A new run starts the list anew.
    state.openRecordFile();
    // Opening goes back to the first line, and the restart empties the list. One read then gives
    // one record, where fields added to the old list would have made it the third.
    state.restartRecordFields();
    QCOMPARE(state.nextField(), 1);
    QVERIFY(state.readRecord());
    QCOMPARE(state.recordCount(), 1);
    QCOMPARE(state.recordFields(), (QStringList{u"Smith"_s, u"John"_s, u"12 Main St"_s}));
}

// `reads` is the number of readAsARun calls and may exceed the records expected.
// `configuredBefore` and `configuredAfter` are the flag those calls take and may clear.
void TestGenerationState::readRecord_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("configuredBefore");
    QTest::addColumn<int>("reads");
    QTest::addColumn<QList<QStringList>>("records");
    QTest::addColumn<bool>("configuredAfter");
    QTest::addColumn<int>("malformedLines");

    // The fields in front of the lone quote, d and e, are kept as the record's fields, while the f
    // behind it is lost. The third line is not read, because the second has cleared the flag.
    QTest::newRow("lone quote in the second of three lines")
        << QStringList{u"a,b,c"_s, u"d,e,\",f"_s, u"g,h,i"_s} << true << 3
        << QList<QStringList>{{u"a"_s, u"b"_s, u"c"_s}, {u"d"_s, u"e"_s}} << false << 1;
    QTest::newRow("lone quote as the last character")
        << QStringList{u"x,\""_s} << true << 1 << QList<QStringList>{{u"x"_s}} << false << 1;
    // A line malformed from its first character still counts as a record, one without fields. The
    // expected value is thus a list holding one empty list, not an empty list.
    QTest::newRow("lone quote first")
        << QStringList{u"\",y"_s} << true << 1 << QList<QStringList>{QStringList{}} << false << 1;
    QTest::newRow("not configured reads nothing")
        << QStringList{u"a,b"_s} << false << 1 << QList<QStringList>{} << false << 0;
    // Reading at the end of the file is not a malformed line: both calls find nothing and the flag
    // stays set.
    QTest::newRow("empty file") << QStringList{} << true << 2 << QList<QStringList>{} << true << 0;
    // An empty line gives a record with one empty field, not a record without fields. Lines this
    // short are dropped earlier, by loadExportRecords; the state itself takes what its file holds.
    QTest::newRow("empty and one-character lines are records here")
        << QStringList{QString(), u"x"_s} << true << 2 << QList<QStringList>{{QString()}, {u"x"_s}}
        << true << 0;
}

void TestGenerationState::readRecord()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, configuredBefore);
    QFETCH(int, reads);
    QFETCH(QList<QStringList>, records);
    QFETCH(bool, configuredAfter);
    QFETCH(int, malformedLines);

    GenerationState state;
    QVERIFY(prepareRun(state, lines));
    bool exportConfigured = configuredBefore;
    int malformed = 0;
    for (int i = 0; i < reads; ++i)
        readAsARun(state, exportConfigured, malformed);

    QCOMPARE(state.recordCount(), records.size());
    QStringList all;
    // The records' stretches must follow one another without gap or overlap: joined in order they
    // have to give the whole field list. A malformed record's kept fields take part like those of
    // the others.
    for (int r = 0; r < records.size(); ++r) {
        QCOMPARE(toList(state.fieldsOfRecord(r)), records.at(r));
        all += records.at(r);
    }
    QCOMPARE(state.recordFields(), all);
    QCOMPARE(state.nextField(), all.size() + 1);
    // last() may not be called on an empty list, so the count is compared only if a record is
    // expected. For a line malformed at its first character it is 0.
    if (!records.isEmpty())
        QCOMPARE(state.fieldCount(), records.last().size());
    QCOMPARE(exportConfigured, configuredAfter);
    QCOMPARE(malformed, malformedLines);
}

void TestGenerationState::malformedRecordIsReportedToTheProgram()
{
    // The state only tells that a line was malformed; the program shows the message and turns
    // the filling of fields off.
    ScriptedUiServices ui;
    AppContext context(ui);
    context.setExportConfigured(true);
    GenerationState state;
    // The second line begins with a lone quote, so it is malformed before a field is complete. The
    // third is there to show that reading stops short of it.
    QVERIFY(prepareRun(state, {u"a,b"_s, u"\","_s, u"c"_s}));

    QVERIFY(!state.readRecord()->malformed);
    const std::optional<ReadRecord> second = state.readRecord();
    QVERIFY(second && second->malformed);
    QCOMPARE(second->fields, QStringList{});
    // Reading alone has changed nothing in the program: the flag is still set and no message was
    // shown. Both happen in reportMalformedRecord, so a caller that finds a malformed record has
    // to call it.
    QVERIFY(context.exportConfigured());
    QVERIFY(ui.messages.isEmpty());

    reportMalformedRecord(context);
    QVERIFY(!context.exportConfigured());
    QCOMPARE(ui.messages.size(), 1);
    const ScriptedUiServices::Message& message = ui.messages.constFirst();
    QCOMPARE(message.text, u"Please verify that the export field is valid.Check the sample "
                           "file in the software documentation."_s);
    QCOMPARE(message.buttons, MessageButtons::Ok);
    QCOMPARE(message.icon, MessageIcon::None);
    QCOMPARE(message.title, applicationTitle);
    // The malformed record is counted with the good one, and line "c" is still waiting.
    QCOMPARE(state.recordCount(), 2);
    QVERIFY(!state.recordFileAtEnd());
}

void TestGenerationState::recordsOfDifferentLengthsKeepTheirOwnFields()
{
    GenerationState state;
    // The records begin at list indexes 0, 2 and 6. A start worked out as record index times
    // fieldCount would go wrong: fieldCount is 2 after the last read, so record 2 would begin at
    // index 4 and give e and f instead of g and h.
    QVERIFY(prepareRun(state, {u"a,b"_s, u"c,d,e,f"_s, u"g,h"_s}));
    for (int r = 0; r < 3; ++r) {
        QVERIFY(state.readRecord());
        // The last member is the record index, so page r stands for record r.
        state.setPageStart(r, {PieceTag::opening(), 0, 1, r});
    }
    state.resizePageStarts(3);

    const QString text = u"<<F1>>|<<F2>>|<<F3>>|<<F4>>"_s;
    // Record 0 has two fields, so placeholders 3 and 4 become empty. They must not run on into c
    // and d, which come next in the shared list.
    QCOMPARE(state.fillPlaceholders(text, 0, true), u"a|b||"_s);
    QCOMPARE(state.fillPlaceholders(text, 1, true), u"c|d|e|f"_s);
    QCOMPARE(state.fillPlaceholders(text, 2, true), u"g|h||"_s);
    QCOMPARE(state.fieldCount(), 2);
    QCOMPARE(state.recordFields().size(), 8);
}

void TestGenerationState::placeholdersComeFromThePageRecord_data()
{
    QTest::addColumn<int>("pageIndex");
    QTest::addColumn<bool>("exportConfigured");
    QTest::addColumn<QString>("expected");

    // Pages 0 and 1 belong to record 0, page 2 to record 1, page 3 is the spare entry and page 4
    // names a record that was never read.
    QTest::newRow("first page of record 0") << 0 << true << u"Dear John Smith."_s;
    QTest::newRow("second page of record 0") << 1 << true << u"Dear John Smith."_s;
    QTest::newRow("record index 1") << 2 << true << u"Dear Jane Doe."_s;
    // Only the placeholders vanish and the text around them stays, so the space after "Dear" and
    // the one between the placeholders stand side by side before the full stop.
    QTest::newRow("spare entry") << 3 << true << u"Dear  ."_s;
    QTest::newRow("record not read") << 4 << true << u"Dear  ."_s;
    QTest::newRow("no such page") << 9 << true << u"Dear  ."_s;
    QTest::newRow("negative page") << -1 << true << u"Dear  ."_s;
    // Page 2 does have a record that was read, so the cleared flag alone empties the placeholders
    // here.
    QTest::newRow("not configured") << 2 << false << u"Dear  ."_s;
}

void TestGenerationState::placeholdersComeFromThePageRecord()
{
    QFETCH(int, pageIndex);
    QFETCH(bool, exportConfigured);
    QFETCH(QString, expected);

    GenerationState state;
    QVERIFY(prepareRun(state, {u"Smith,John,12 Main St"_s, u"Doe,Jane,3 High St"_s}));
    QVERIFY(state.readRecord());
    QVERIFY(state.readRecord());
    state.setPageStart(0, {PieceTag::opening(), 0, 1, 0});
    state.setPageStart(1, {PieceTag::body(), 2, 140, 0});
    state.setPageStart(2, {PieceTag::opening(), 0, 1, 1});
    // This makes entry 3 the spare one. It has to come before entry 4 is set, since a table sized
    // with 3 has four entries and would lose it again. Setting entry 4 afterwards leaves entry 3
    // empty.
    state.resizePageStarts(3);
    state.setPageStart(4, {PieceTag::opening(), 0, 1, 7});

    QCOMPARE(state.fillPlaceholders(u"Dear <<F2>> <<F1>>."_s, pageIndex, exportConfigured),
             expected);
    // Only the second record's field 2 stands at position 4 of the list.
    QCOMPARE(state.recordFields().at(4), u"Jane"_s);
}

void TestGenerationState::recordFileReadsBackExactly()
{
    // Lines that a careless writer or reader would change: U+FEFF at the start of the first line
    // and as a whole line, an empty line in the middle, and a character outside the 16-bit range.
    // The text with the NUL needs its length of 10 given, or it would end after "nul".
    const QStringList lines{u"\uFEFFbom-like start"_s,
                            u"\"Zoë\",Müller,€ 5"_s,
                            QString(),
                            u"x"_s,
                            u"\uFEFF"_s,
                            QString::fromUtf16(u"nul\0inside", 10),
                            u"\U0001F600,\u00A0"_s};
    GenerationState state;
    QVERIFY(state.writeRecordFile(lines));
    QVERIFY(!state.recordFilePath().isEmpty());
    // The record file is read back with the reader for export files, so both kinds of file have to
    // keep to one format. The lines held in memory are compared as well, since the run reads
    // those.
    const Result<QStringList> readBack = readExportLines(state.recordFilePath());
    QVERIFY(readBack);
    QCOMPARE(*readBack, lines);
    QCOMPARE(state.recordLines(), lines);

    state.openRecordFile();
    QVERIFY(state.isRecordFileOpen());
    QVERIFY(!state.recordFileAtEnd());
    // A closed record file counts as being at its end although no line was read, so a loop that
    // waits for the end stops.
    state.closeRecordFile();
    QVERIFY(state.recordFileAtEnd());

    // The run reads the lines the state holds: a file gone meanwhile takes none of them away.
    QVERIFY(QFile::remove(state.recordFilePath()));
    state.openRecordFile();
    state.restartRecordFields();
    for (qsizetype i = 0; i < lines.size(); ++i)
        QVERIFY(state.readRecord());
    QVERIFY(state.recordFileAtEnd());
    // Seven lines give seven records; the empty line and the one holding only U+FEFF are not
    // passed over.
    QCOMPARE(state.recordCount(), lines.size());

    // Removing the file drops the lines with it.
    state.removeRecordFile();
    // The file itself was deleted above, so this also shows that removal copes with a file that is
    // already gone.
    QVERIFY(state.recordLines().isEmpty());
    QVERIFY(state.recordFilePath().isEmpty());
}

void TestGenerationState::recordFileIsPrivateAndRemoved()
{
    // Both paths are declared outside the block because the state ends with it, and the check that
    // its file has gone needs the path afterwards.
    QString first;
    QString second;
    {
        GenerationState state;
        QVERIFY(state.writeRecordFile({u"a,b"_s}));
        first = state.recordFilePath();
        QVERIFY(QFileInfo::exists(first));
        // In the run's own folder under the temporary folder.
        QCOMPARE(QFileInfo(first).absolutePath(), recordFileFolder().valueOr(QString()));
        // Two steps up from the file: first the run's own folder, then the temporary folder that
        // holds it.
        QCOMPARE(QFileInfo(QFileInfo(first).absolutePath()).absolutePath(),
                 QFileInfo(QDir::tempPath()).absoluteFilePath());
        const QFile::Permissions permissions = QFile::permissions(first);
        QVERIFY(permissions.testFlag(QFile::ReadOwner) && permissions.testFlag(QFile::WriteOwner));
        // The mask keeps only the rights of the group and of others; none may be set, since the
        // file holds clients' data.
        QCOMPARE(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions{});

        // The next pass gets a new file; the last one goes.
        QVERIFY(state.writeRecordFile({u"c,d"_s}));
        second = state.recordFilePath();
        // The name must be a new one too, as a file written again under the old name would pass
        // the check that a file exists.
        QVERIFY(second != first);
        QVERIFY(!QFileInfo::exists(first));
        QVERIFY(QFileInfo::exists(second));

        state.removeRecordFile();
        QVERIFY(!QFileInfo::exists(second));
        QVERIFY(state.recordFilePath().isEmpty());

        // Writing works again after a removal. This last file is left in place on purpose, for the
        // state's end to remove.
        QVERIFY(state.writeRecordFile({u"e"_s}));
        second = state.recordFilePath();
    }
    // The state's end removes its file.
    QVERIFY(!QFileInfo::exists(second));
}

void TestGenerationState::runFolderGoesAtTheEndWithItsFiles()
{
    // A contract window still open when the program ends keeps its state, and so its file.
    GenerationState open;
    QVERIFY(open.writeRecordFile({u"Smith,Jane"_s}));
    const QString file = open.recordFilePath();
    // The folder's path is noted while the file exists, because the lock is looked for under the
    // same name with ".lock" added, beside the folder and not in it.
    const QString folder = QFileInfo(file).absolutePath();
    QVERIFY(QFileInfo::exists(file));

    // A start of another instance meanwhile leaves the running one's files alone.
    removeLeftoverRecordFiles();
    QVERIFY(QFileInfo::exists(file));

    // The folder goes with its files while `open` is still alive, so this does not depend on
    // states having ended first.
    removeRecordFileFolder();
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(!QFileInfo::exists(folder + u".lock"_s));

    // Record files can still be written afterwards, in a new folder.
    QVERIFY(open.writeRecordFile({u"Brown,Ann"_s}));
    // The state still held the path of a file that had been deleted under it, and that must not
    // hinder the next write.
    QVERIFY(QFileInfo::exists(open.recordFilePath()));
}

// Works in a temporary folder of its own, handed to removeLeftoverRecordFiles, so record files of
// programs running on the same machine are not touched. What may go is decided by the lock beside
// a folder: one of an ended process frees it, one still held protects it.
void TestGenerationState::startRemovesOnlyTheRecordFilesOfEndedRuns()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QDir dir(temp.path());
    // A QVERIFY that fails in a lambda leaves only the lambda: the test is marked as failed but
    // goes on. The file is closed when the lambda ends, so no open handle hinders the removal.
    const auto makeFolder = [&](const QString& name) {
        QVERIFY(dir.mkdir(name));
        QFile file(dir.filePath(name + u"/records-1.txt"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Smith,Jane\r\n");
    };

    // A lock as a killed run leaves it: naming a process that no longer runs.
    const qint64 endedPid = endedProcessId();
    // The names and locks below are built from this process number, so the test stops here if
    // there is none to use.
    QVERIFY(endedPid > 0);
    const auto writeDeadLock = [&](const QString& name) {
        QVERIFY(writeStaleLock(dir.filePath(name + u".lock"_s), endedPid));
    };

    const QString killed = u"quillmere-records-%1-1"_s.arg(endedPid);
    makeFolder(killed);
    writeDeadLock(killed);
    // Killed between making its lock and its folder.
    const QString lockOnly = u"quillmere-records-%1-2"_s.arg(endedPid);
    writeDeadLock(lockOnly);
    // Another instance, still running, holds its lock.
    const QString running = u"quillmere-records-running-1"_s;
    makeFolder(running);
    // This lock is held by the test process itself, which is surely running. It has to live until
    // the checks are done, because a QLockFile gives up its lock when destroyed.
    QLockFile runningLock(dir.filePath(running + u".lock"_s));
    QVERIFY(runningLock.tryLock(0));
    // Has neither a lock nor a name like the record folders, so it must stay.
    makeFolder(u"unrelated"_s);

    removeLeftoverRecordFiles(temp.path());

    QVERIFY(!dir.exists(killed));
    QVERIFY(!dir.exists(killed + u".lock"_s));
    QVERIFY(!dir.exists(lockOnly + u".lock"_s));
    // Looks for the file and not just the folder, as a folder emptied but left standing would also
    // be a loss.
    QVERIFY(dir.exists(running + u"/records-1.txt"_s));
    QVERIFY(dir.exists(running + u".lock"_s));
    QVERIFY(dir.exists(u"unrelated/records-1.txt"_s));
}

void TestGenerationState::exportFilesOfEitherEncodingGiveTheSameFields_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // In Windows-1252 the ë and the € take one byte each, in UTF-8 two and three. Both rows must
    // end as the same three fields, whichever line break they use.
    QTest::newRow("Windows-1252, CR LF") << QByteArray("\"Zo\xEB\",\x80 12,\"x\"\r\n");
    QTest::newRow("UTF-8 with BOM, LF") << QByteArray("\xEF\xBB\xBF\"Zo\xC3\xAB\",\xE2\x82\xAC 12,"
                                                      "\"x\"\n");
}

void TestGenerationState::exportFilesOfEitherEncodingGiveTheSameFields()
{
    QFETCH(QByteArray, bytes);

    // The record loop copies export lines into the record file; the run reads them back.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"export.txt"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes out what is still buffered; without it the reader below could find the file
    // empty.
    file.close();
    const Result<QStringList> lines = readExportLines(path);
    QVERIFY(lines);

    GenerationState state;
    QVERIFY(prepareRun(state, *lines));
    QVERIFY(state.readRecord());
    QCOMPARE(state.recordFields(), (QStringList{u"Zoë"_s, u"€ 12"_s, u"x"_s}));
}

void TestGenerationState::hostileRecordFilesNeverBreakARun_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QByteArray garbage(1 << 20, Qt::Uninitialized);
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    QRandomGenerator random(77);
    for (char& byte : garbage)
        byte = char(random.bounded(256));
    QTest::newRow("binary garbage") << garbage;
    QTest::newRow("NUL bytes") << QByteArray(4096, '\0');
    // The repeated piece is 11 bytes long, so the first line has 5,767,168 bytes and over a
    // million fields. Its first field is the text of a placeholder: if inserted text were searched
    // again, the lengths compared in the test would not match.
    QTest::newRow("line of several megabytes")
        << (QByteArray("<<F1>>,\"a\",").repeated(1 << 19) + "\r\nnext,line\r\n");
}

void TestGenerationState::hostileRecordFilesNeverBreakARun()
{
    QFETCH(QByteArray, bytes);

    // The lines as an export file of these bytes gives them, through a record file.
    GenerationState state;
    QVERIFY(prepareRun(state, splitExportLines(decodeExportBytes(bytes))));
    bool exportConfigured = true;
    int malformed = 0;
    int page = 0;
    // Ends at the last line or after the first malformed one, since readAsARun then clears the
    // flag. Each turn reads one record and fills one page, so `page` is also the index of the
    // record just read.
    while (exportConfigured && !state.recordFileAtEnd()) {
        readAsARun(state, exportConfigured, malformed);
        state.setPageStart(page, {PieceTag::opening(), 0, 1, state.recordCount() - 1});
        // Inserted field text is never searched again, so one placeholder gives one field.
        const QString filled = state.fillPlaceholders(u"<<F1>><<F2>>"_s, page, exportConfigured);
        const std::span<const QString> fields = state.fieldsOfRecord(page);
        qsizetype expected = 0;
        if (exportConfigured) {
            // A record may have fewer than two fields, and the span must not be read past its end.
            // In the row with the long line the first record gives 6 characters for "<<F1>>" and 1
            // for "a", so 7 are expected.
            for (std::size_t i = 0; i < std::min<std::size_t>(2, fields.size()); ++i)
                expected += fields[i].size();
        }
        QCOMPARE(filled.size(), expected);
        ++page;
    }
    // The flag is cleared only by a malformed line, so a run that kept it saw none and a run that
    // lost it saw exactly one.
    QCOMPARE(malformed, exportConfigured ? 0 : 1);
    QCOMPARE(state.recordCount(), page);
}

QTEST_GUILESS_MAIN(TestGenerationState)
#include "tst_generationstate.moc"
