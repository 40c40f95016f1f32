/*
 * Turns the rows of a contract type into JSON text and back, and moves a type between a store and
 * a file on disk. Export finds the stored name, reads the rows, builds the text and commits a new
 * file; a file being read passes a size limit, the JSON parser and a strict reader that fills a
 * name and a list of rows, which import then writes in one transaction. Writer and reader check
 * each other: text is handed out only after the reader has turned it back into equal content. Both
 * rely on the opening row being at index 0 and question n at index n.
 */
#include "authoring/ContractTypeFile.h"

#include "authoring/ContractTypes.h"
#include "authoring/QuestionStore.h"
#include "generation/NewFile.h"
#include "store/ContractTypeTables.h"
#include "store/Store.h"
#include "store/StoreDialect.h"
#include "store/StoreFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The most questions a type can hold: Forder is a 16-bit column.
constexpr int maxQuestions = std::numeric_limits<qint16>::max();

// The keys of each object, in the order they are written. QJsonDocument::Indented would sort
// them by the alphabet, so the text is written here line by line, each value escaped by Qt's JSON
// writer; reading goes through QJsonDocument.
const QStringList fileKeys{u"format"_s, u"version"_s, u"name"_s, u"opening"_s, u"questions"_s};
// Reading uses these lists as sets: a missing or an extra key is a fault, while the order in the
// file does not matter. fileText() spells its keys out itself, so a new key has to be added in
// both places, or the read-back in contractTypeFileText() fails.
const QStringList questionKeys{u"number"_s, u"question"_s, u"answers"_s, u"after"_s};
const QStringList answerKeys{u"number"_s, u"caption"_s, u"text"_s};

// One value as JSON: a string escaped as Qt's writer escapes it, or null.
QByteArray jsonValue(const NullableText& text)
{
    if (!text)
        return "null";
    // The text is wrapped in an array of one element because a QJsonDocument holds an array or an
    // object at its top. Yes becomes ["Yes"], 7 bytes, and mid(1, 5) leaves "Yes" with its quotes.
    // Compact matters: added spaces or line breaks would shift the cut.
    const QByteArray array = QJsonDocument(QJsonArray{*text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2); // without the brackets of the array around it
}

QByteArray jsonValue(int number)
{
    return QByteArray::number(number);
}

// Writes the lines of one object's members at `indent` spaces: `"key": value`, a comma after all
// but the last.
class ObjectWriter {
public:
    ObjectWriter(QByteArray& out, int indent) : m_out(out), m_indent(indent, ' ') {}

    // `last` has to be true for the final member only, since JSON allows no comma after it. The
    // key goes through jsonValue() too, which gives it its quotes.
    void member(const QString& key, const QByteArray& value, bool last = false)
    {
        m_out += m_indent + jsonValue(key) + ": " + value + (last ? "\n" : ",\n");
    }

private:
    // Shared with the caller, which appends braces and nested lists between calls of member(), so
    // the order of the calls is the order in the file. The buffer must outlive the writer.
    QByteArray& m_out;
    QByteArray m_indent;
};

// Whether the row holds something besides its body text (Fend).
bool holdsMoreThanBody(const ContractTypeRow& row)
{
    // A text that is present but empty counts as held, as only has_value() is asked. Forder is not
    // looked at; contractTypeRowsProblem() deals with the numbering.
    const auto held = [](const NullableText& text) { return text.has_value(); };
    return row.fquests || std::any_of(row.fansw.cbegin(), row.fansw.cend(), held) ||
           std::any_of(row.ftext.cbegin(), row.ftext.cend(), held);
}

// Checks nothing itself: `rows` needs at least the opening row, as rows.first() is read, and
// contractTypeFileText() tests the rows before it calls this.
QByteArray fileText(const QString& name, const QList<ContractTypeRow>& rows)
{
    QByteArray out = "{\n";
    ObjectWriter file(out, 4);
    file.member(u"format"_s, jsonValue(contractTypeFileFormat));
    file.member(u"version"_s, jsonValue(contractTypeFileVersion));
    file.member(u"name"_s, jsonValue(name));
    file.member(u"opening"_s, jsonValue(rows.first().fend));
    const std::span<const ContractTypeRow> questions = questionRows(rows);
    if (questions.empty()) {
        out += "    \"questions\": []\n}\n";
        return out;
    }
    out += "    \"questions\": [\n";
    for (std::size_t q = 0; q < questions.size(); ++q) {
        const ContractTypeRow& row = questions[q];
        out += "        {\n";
        ObjectWriter question(out, 12);
        question.member(u"number"_s, jsonValue(row.forder));
        question.member(u"question"_s, jsonValue(row.fquests));
        // The columns in use are collected first, so that the last one is known when the commas
        // are written. A caption or a text alone is enough, the other being written as null. If
        // only column 1 is filled, the list is [1] and the file shows one answer with the number
        // 2, which keeps the gap.
        QList<int> answers;
        for (int a = 0; a < maxAnswers; ++a) {
            if (row.fansw[a] || row.ftext[a])
                answers << a;
        }
        if (answers.isEmpty()) {
            out += "            \"answers\": [],\n";
        } else {
            out += "            \"answers\": [\n";
            for (qsizetype i = 0; i < answers.size(); ++i) {
                const int a = answers.at(i);
                out += "                {\n";
                ObjectWriter answer(out, 20);
                // Columns count from 0 and answers in the file from 1; readAnswers() subtracts the
                // 1 again.
                answer.member(u"number"_s, jsonValue(a + 1));
                answer.member(u"caption"_s, jsonValue(row.fansw[a]));
                answer.member(u"text"_s, jsonValue(row.ftext[a]), true);
                // With two answers, i = 0 gives 1 < 2 and a comma, i = 1 gives 2 < 2, which is
                // false, and none. The questions below are separated in the same way.
                out += i + 1 < answers.size() ? "                },\n" : "                }\n";
            }
            // The comma is fixed, here and after the empty list above, because "after" follows the
            // answers in either case.
            out += "            ],\n";
        }
        question.member(u"after"_s, jsonValue(row.fend), true);
        out += q + 1 < questions.size() ? "        },\n" : "        }\n";
    }
    out += "    ]\n}\n";
    return out;
}

QString questionPlace(int question)
{
    return u"question %1"_s.arg(question);
}

QString answerPlace(int question, int answer)
{
    // Each arg() fills the lowest marker still left, so the answer goes into %1 and the question
    // into %2.
    return u"answer %1 of question %2"_s.arg(answer).arg(question);
}

// Reads the JSON of a file into a contract type. Each step returns false once the file shows a
// fault, which fault() then names; the first fault found is the one told.
class FileReader {
public:
    // Fills `content` as it goes, so after a false return it may be half filled and has to be
    // dropped. The fault is not reset at the start, so each file needs a reader of its own.
    bool read(const QByteArray& bytes, ContractTypeFileContent& content);
    QString fault() const { return m_fault; }

private:
    // Returns false so that a test can record its fault and leave in one statement. A later call
    // would overwrite the fault; the first one stays because callers return at once.
    bool fail(const QString& fault)
    {
        m_fault = fault;
        return false;
    }
    // Every key of `keys` present and no other.
    bool checkKeys(const QJsonObject& object, const QStringList& keys, const QString& place);
    // A text as a column takes it: a string or null, never empty (the store keeps no empty text)
    // and, with `widest`, of at most that many characters.
    bool readText(const QJsonObject& object, const QString& key, const QString& place,
                  NullableText& text, int widest = 0);
    bool readNumber(const QJsonObject& object, const QString& key, const QString& place,
                    int& number);
    // `number` is the number that the question's place in the list calls for, not the one the file
    // gives.
    bool readQuestion(const QJsonValue& value, int number, ContractTypeRow& row);
    bool readAnswers(const QJsonValue& value, int number, ContractTypeRow& row);

    // A fragment without a full stop, such as "question 2 is not an object", which the callers
    // build into a sentence of their own.
    QString m_fault;
};

bool FileReader::checkKeys(const QJsonObject& object, const QStringList& keys, const QString& place)
{
    // Unknown keys are looked for before missing ones, so a misspelt key is reported as it stands
    // in the file: "anser" in place of "answers" is named itself, rather than "answers" being
    // called missing.
    for (const QString& key : object.keys()) {
        // Both texts go in through one arg() call, so that a key which itself contains "%2" is not
        // taken for a marker.
        if (!keys.contains(key))
            return fail(u"%1 has a key \"%2\" that this format does not have"_s.arg(place, key));
    }
    for (const QString& key : keys) {
        if (!object.contains(key))
            return fail(u"%1 has no \"%2\""_s.arg(place, key));
    }
    return true;
}

bool FileReader::readText(const QJsonObject& object, const QString& key, const QString& place,
                          NullableText& text, int widest)
{
    const QJsonValue value = object.value(key);
    if (value.isNull()) {
        text = std::nullopt;
        return true;
    }
    if (!value.isString())
        return fail(u"the %1 of %2 is neither a text nor null"_s.arg(key, place));
    // Stored before the tests below, so `text` may hold a refused value when this returns false.
    text = value.toString();
    if (text->isEmpty()) {
        return fail(u"the %1 of %2 is an empty text, which the store does not keep (null "
                    "leaves it out)"_s.arg(key, place));
    }
    // Counted as the store counts: characters, not UTF-16 units.
    const qsizetype length = text->toUcs4().size();
    // A `widest` of 0 means no limit; of the texts read here, only the captions have one. A
    // character outside the 16-bit range takes two UTF-16 units but counts once, so 20 of them
    // have a length of 20, not 40.
    if (widest > 0 && length > widest) {
        return fail(u"the %1 of %2 has %3 characters, but the store keeps at most %4"_s.arg(
            key, place, QString::number(length), QString::number(widest)));
    }
    return true;
}

bool FileReader::readNumber(const QJsonObject& object, const QString& key, const QString& place,
                            int& number)
{
    const QJsonValue value = object.value(key);
    const double given = value.toDouble();
    // toInteger() gives 0 for a number with a fraction, so 1.5 is compared with 0 and refused,
    // while 1.0 passes as 1. A string or null comes out as 0 from both conversions, and only
    // isDouble() stops it. The range is tested before the cast below, because casting a double
    // that does not fit an int is undefined.
    if (!value.isDouble() || given != double(value.toInteger()) ||
        given > std::numeric_limits<int>::max() || given < std::numeric_limits<int>::min())
        return fail(u"the %1 of %2 is not a whole number"_s.arg(key, place));
    number = int(given);
    return true;
}

bool FileReader::readQuestion(const QJsonValue& value, int number, ContractTypeRow& row)
{
    const QString place = questionPlace(number);
    if (!value.isObject())
        return fail(u"%1 is not an object"_s.arg(place));
    const QJsonObject question = value.toObject();
    int given = 0;
    if (!checkKeys(question, questionKeys, place) ||
        !readNumber(question, u"number"_s, place, given))
        return false;
    // The position decides, and the file's own number must agree with it: a list numbered 1, 3
    // fails at its second entry with "question 2 has the number 3".
    if (given != number) {
        return fail(u"the questions are not numbered 1, 2, 3, ...: question %1 has the number "
                    "%2"_s.arg(number)
                        .arg(given));
    }
    // Fits the 16-bit column, because read() refuses a list longer than maxQuestions before it
    // reads any question.
    row.forder = number;
    // The && stops at the first fault, so of several faults in one question the one told follows
    // this order, not the order of the keys in the file.
    return readText(question, u"question"_s, place, row.fquests) &&
           readText(question, u"after"_s, place, row.fend) &&
           readAnswers(question.value(u"answers"_s), number, row);
}

bool FileReader::readAnswers(const QJsonValue& value, int number, ContractTypeRow& row)
{
    const QString place = questionPlace(number);
    if (!value.isArray())
        return fail(u"the answers of %1 are not a list"_s.arg(place));
    const QJsonArray answers = value.toArray();
    // The range and order tests below would stop too long a list as well, but only at some single
    // answer; tested here, the fault gives the count.
    if (answers.size() > maxAnswers) {
        return fail(u"%1 has %2 answers, but a question has at most %3"_s.arg(
            place, QString::number(answers.size()), QString::number(maxAnswers)));
    }
    int previous = 0;
    for (const QJsonValue& answerValue : answers) {
        if (!answerValue.isObject())
            return fail(u"an answer of %1 is not an object"_s.arg(place));
        const QJsonObject answer = answerValue.toObject();
        // Names the answer by its question only, until its number has been found usable;
        // answerPlace() takes over from there.
        const QString answerAt = u"an answer of %1"_s.arg(place);
        int answerNumber = 0;
        if (!checkKeys(answer, answerKeys, answerAt) ||
            !readNumber(answer, u"number"_s, answerAt, answerNumber))
            return false;
        // Has to come before the number serves as an index: answerNumber - 1 selects the elements
        // of fansw and ftext below.
        if (answerNumber < 1 || answerNumber > maxAnswers) {
            return fail(u"%1 has the number %2; answers are numbered 1 to %3"_s.arg(
                answerAt, QString::number(answerNumber), QString::number(maxAnswers)));
        }
        // `previous` starts at 0, so the first answer may have any number in range: a lone 2
        // passes and leaves answer 1 out. A second 2 fails, which keeps one answer from
        // overwriting another.
        if (answerNumber <= previous) {
            return fail(u"the answers of %1 are not in rising order of their numbers (%2 "
                        "after %3)"_s.arg(place)
                            .arg(answerNumber)
                            .arg(previous));
        }
        previous = answerNumber;
        const QString at = answerPlace(number, answerNumber);
        // An answer whose caption and text are both null is accepted and leaves the same row as an
        // answer that is not listed.
        if (!readText(answer, u"caption"_s, at, row.fansw[answerNumber - 1], maxCaptionLength) ||
            !readText(answer, u"text"_s, at, row.ftext[answerNumber - 1]))
            return false;
    }
    return true;
}

bool FileReader::read(const QByteArray& bytes, ContractTypeFileContent& content)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        return fail(
            u"it is not valid JSON (%1 at byte %2)"_s.arg(error.errorString()).arg(error.offset));
    }
    if (!document.isObject())
        return fail(u"it is not a contract-type file (it holds no JSON object)"_s);
    const QJsonObject file = document.object();
    // Tested before the keys, so that an unrelated JSON file is told to be of another format
    // instead of having wrong keys. A missing or non-string format gives an empty string here and
    // fails as well.
    if (file.value(u"format"_s).toString() != contractTypeFileFormat) {
        return fail(u"it is not a contract-type file (its format is not \"%1\")"_s.arg(
            contractTypeFileFormat));
    }
    // The version before anything else: a later one may have other keys.
    int version = 0;
    // Since the keys are not checked yet, a file without a version fails here, as one whose
    // version is not a whole number.
    if (!readNumber(file, u"version"_s, u"the file"_s, version))
        return false;
    if (version > contractTypeFileVersion) {
        return fail(u"it was written by a later version of the program (format version %1; "
                    "this program reads version %2 and earlier)"_s.arg(version)
                        .arg(contractTypeFileVersion));
    }
    if (version < 1)
        return fail(u"its format version %1 does not exist"_s.arg(version));
    if (!checkKeys(file, fileKeys, u"the file"_s))
        return false;

    const QJsonValue name = file.value(u"name"_s);
    // Only the test trims. The name is kept with its outer white space, and importContractType()
    // trims it when the type is made.
    if (!name.isString() || name.toString().trimmed().isEmpty())
        return fail(u"it names no contract type"_s);
    content.name = name.toString();
    // Replaces whatever rows `content` held. The file gives the opening row no number, so its
    // Forder stays as ContractTypeRow sets it.
    content.rows = {ContractTypeRow()};
    if (!readText(file, u"opening"_s, u"the file"_s, content.rows.first().fend))
        return false;
    const QJsonValue questions = file.value(u"questions"_s);
    if (!questions.isArray())
        return fail(u"its questions are not a list"_s);
    const QJsonArray list = questions.toArray();
    // This limit is also what lets int(i + 1) below and the Forder made from it fit their types.
    if (list.size() > maxQuestions) {
        return fail(u"it has %1 questions, but a contract type holds at most %2"_s.arg(
            QString::number(list.size()), QString::number(maxQuestions)));
    }
    for (qsizetype i = 0; i < list.size(); ++i) {
        // A new row for each question, so that no answer of the question before remains in a
        // column this one leaves out.
        ContractTypeRow row;
        if (!readQuestion(list.at(i), int(i + 1), row))
            return false;
        content.rows << row;
    }
    return true;
}

Failure fileFailure(const QString& path, const QString& fault)
{
    // The full stop is added here, so `fault` must come without one. Path and fault are filled in
    // by one call, as either may contain a percent sign followed by a digit.
    return Failure{u"The contract-type file %1 cannot be read: %2."_s.arg(
                       QDir::toNativeSeparators(path), fault),
                   path};
}

} // namespace

Result<QByteArray> contractTypeFileText(const QString& name, const QList<ContractTypeRow>& rows)
{
    const QString misnumbered = contractTypeRowsProblem(rows);
    if (!misnumbered.isEmpty())
        return Failure{u"Its rows are not numbered 0, 1, 2, ...: %1."_s.arg(misnumbered), {}};
    // The file has only "opening" for this row, so a question or an answer in it would be lost.
    // The read-back below would notice, but could not say what is wrong.
    if (holdsMoreThanBody(rows.first()))
        return Failure{u"Its opening row holds more than the opening text."_s, {}};
    QByteArray text = fileText(name, rows);
    // What the file holds must read back as the rows it was made from: a text that JSON cannot
    // carry as it is (half of a surrogate pair) would otherwise change on the way.
    const ContractTypeFileContent expected{name, rows};
    FileReader reader;
    ContractTypeFileContent readBack;
    // The reader's rules thereby apply to stored rows too: an empty text or a caption that is too
    // long stops the export with the reader's fault, rather than making a file that could not be
    // read again.
    if (!reader.read(text, readBack))
        return Failure{u"Written as a file, %1."_s.arg(reader.fault()), {}};
    if (readBack != expected)
        return Failure{u"A text of it cannot be written into a file unchanged."_s, {}};
    return text;
}

Result<ContractTypeFileContent> parseContractTypeFile(const QByteArray& bytes, const QString& path)
{
    FileReader reader;
    ContractTypeFileContent content;
    if (!reader.read(bytes, content))
        return fileFailure(path, reader.fault());
    return content;
}

Result<ContractTypeFileContent> readContractTypeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fileFailure(path, file.errorString());
    if (file.size() > maxContractTypeFileSize) {
        return fileFailure(
            path, u"it is larger than %1 MB"_s.arg(maxContractTypeFileSize / (1024 * 1024)));
    }
    // Read one byte more than the limit, in case the file grows meanwhile.
    const QByteArray bytes = file.read(maxContractTypeFileSize + 1);
    // read() returns a byte array and cannot report an error through it, so the device is asked.
    // Otherwise a text cut short by a read error would be reported as malformed JSON.
    if (file.error() != QFileDevice::NoError)
        return fileFailure(path, file.errorString());
    // With the limit at 10485760 bytes, the read asks for 10485761: getting them all proves the
    // file too large, while a file of exactly the limit passes.
    if (bytes.size() > maxContractTypeFileSize) {
        return fileFailure(
            path, u"it is larger than %1 MB"_s.arg(maxContractTypeFileSize / (1024 * 1024)));
    }
    return parseContractTypeFile(bytes, path);
}

QString contractTypeFileName(const QString& type)
{
    static const QString unfit = u"/\\:*?\"<>|"_s;
    QString name = type;
    // Changes `name` in place through the reference. Different types can end up with the same file
    // name: "A/B" and "A:B" both give "A_B.qmtype".
    for (QChar& c : name) {
        if (unfit.contains(c) || c.category() == QChar::Other_Control)
            c = u'_';
    }
    return name + u'.' + contractTypeFileSuffix;
}

Result<QString> exportContractType(Store& store, const QString& type, const QString& path)
{
    const Result<std::optional<QString>> found = findContractType(store, type);
    if (!found)
        return found.failure();
    // Two levels of result: the test above catches a store that could not be read, this one a
    // lookup that worked but found no such type.
    if (!*found)
        return store.failure(u"There is no contract type \"%1\" in the store."_s.arg(type));
    // The name that the lookup returned is used from here on, for the rows, the file and the
    // messages, in place of the caller's `type`.
    const QString stored = **found;
    const Result<QList<ContractTypeRow>> rows = contractTypeRows(store, stored);
    if (!rows)
        return rows.failure();
    // The whole text is made before the file is opened, so a type that cannot be exported never
    // gets as far as creating one.
    const Result<QByteArray> text = contractTypeFileText(stored, *rows);
    if (!text) {
        // The inner message brings its own full stop, so none is added here.
        return store.failure(u"The contract type \"%1\" cannot be exported: %2"_s.arg(
            stored, text.failure().message));
    }
    NewFile file;
    if (Result<void> opened = file.open(path); !opened)
        return opened.failure();
    // write() may return -1 or a count below the size; either way this returns before commit().
    if (file.device().write(*text) != text->size()) {
        return Failure{u"The file %1 could not be written: %2"_s.arg(QDir::toNativeSeparators(path),
                                                                     file.device().errorString()),
                       path};
    }
    return file.commit();
}

Result<ContractTypeImport> importContractType(Store& store, const ContractTypeFileContent& content,
                                              const std::optional<QString>& name)
{
    // Passed untrimmed to the name check, which trims it itself; the table is made under
    // outcome.type, the trimmed form, so the name tested is the name created.
    const QString wanted = name.value_or(content.name);
    ContractTypeImport outcome;
    outcome.type = wanted.trimmed();
    // Content can be put together without the file reader, so its rows are tested here, before the
    // store is touched.
    const QString misnumbered = contractTypeRowsProblem(content.rows);
    if (!misnumbered.isEmpty() || holdsMoreThanBody(content.rows.first())) {
        return store.failure(u"The contract type \"%1\" cannot be imported: its rows are not "
                             "numbered 0, 1, 2, ... with an opening row of the opening text "
                             "only."_s.arg(outcome.type));
    }
    {
        // As Add New Contract does: the names are locked from before the check to the commit,
        // and the table and its rows are made in the same transaction.
        StoreTransaction transaction(store, TransactionMode::Write);
        if (!transaction.begun())
            return transaction.begun().failure();
        const Result<std::optional<QString>> refusal = claimContractName(store, wanted);
        if (!refusal)
            return refusal.failure();
        if (refusal->has_value()) {
            // The name is tested again with no names in use. For a valid name that is taken, this
            // second test finds nothing and nameInUse is true; "A.B" is refused both times, so it
            // stays false. It stays false for "sqlite_x" too, although that name gets the same
            // message as one in use.
            outcome.refusal = *refusal;
            // The name is refused for being in use only when it passes every other rule.
            outcome.nameInUse = !validateContractName(wanted, {}, store.dialect());
            // A refusal is a normal result, not a Failure, and returns before any table is made.
            return outcome;
        }
        if (Result<void> created = createContractType(store, outcome.type); !created)
            return created.failure();
        // The table has to exist by now. The opening row is among these rows, so its text is
        // written in the same pass as the questions.
        for (const ContractTypeRow& row : content.rows) {
            if (Result<void> written = writeContractTypeRow(store, outcome.type, row); !written)
                return written.failure();
        }
        if (Result<void> committed = transaction.commit(); !committed)
            return committed.failure();
    }
    // The block above has ended the transaction, so the type is already in the store and stays
    // there if the check fails; the message below therefore says that it was imported.
    const Result<QList<ContractFinding>> findings = checkContractType(store, outcome.type);
    if (!findings) {
        return store.failure(u"The contract type \"%1\" was imported, but it could not be checked: "
                             "%2"_s.arg(outcome.type, findings.failure().message));
    }
    outcome.findings = *findings;
    return outcome;
}
