#pragma once

#include "store/Result.h"
#include "store/StoreRows.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Store;

// Checking a contract type before it reaches a client: the faults in its texts and questions that
// would otherwise show only on a printed contract. Placeholders are read by the same scan that
// fills them, so the check and the contract never disagree about what a text does.

// Where a finding is. Questions and answers are numbered from 1, questions in the order in which
// they are asked.
enum class FindingPlace {
    OpeningText,       // the text before the first question
    Question,          // question `question` itself: its text or its answers as a whole
    AnswerText,        // answer `answer` of question `question`: its caption and contract text
    BodyAfterQuestion, // the body text after question `question`
    RowNumbering,      // the type's rows as a whole: they are not numbered 0, 1, 2, ...
    WholeType,         // the contract type as a whole
};

// What is wrong. Each kind is reported at most once for the same text and character position.
enum class FindingKind {
    MisnumberedRows,         // rows not numbered 0..N: no contract is made from the type at all
    PlaceholderNotANumber,   // "<<Fx>>", "<<F>>": no field number; the span comes out empty
    PlaceholderFieldZero,    // "<<F0>>": fields are numbered from 1; the span comes out empty
    PlaceholderSwallowsText, // "<<F123>>", "<<F1 and <<F2>>": text up to ">>" is replaced too
    PlaceholderHasBlank,     // "<<F 3>>": read as field 3, the blank ignored
    PlaceholderNotClosed,    // "<<F2" without ">>": it and all after it print as they stand
    LowerCasePlaceholder,    // "<<f2>>": only a capital F makes a placeholder
    FieldBeyondExport,       // a field number beyond the widest record of the export file
    FieldMissingInRecords,   // a field that some shorter records of the export file lack
    QuestionWithoutText,     // New Contracts stops at a question without text
    QuestionWithoutAnswers,  // New Contracts stops at a question without any answer
    QuestionWithoutFirst,    // New Contracts stops at a question whose answer 1 has no caption
    DuplicateQuestion,       // the same text as an earlier question
    CaptionWithoutText,      // an answer that adds no contract text when chosen
    TextWithoutCaption,      // contract text of an answer that has no caption to choose it by
    FillsPastLimit, // with the export file's longest fields, longer than any contract may be
    TypeWithoutQuestions, // no question yet: a contract holds the heading and the opening text only
};

enum class FindingSeverity {
    Error,   // the contract will come out wrong
    Warning, // may be intended
};

struct ContractFinding {
    FindingKind kind = FindingKind::PlaceholderNotANumber;
    FindingSeverity severity = FindingSeverity::Error;
    FindingPlace place = FindingPlace::OpeningText;
    int question = 0; // from 1; 0 for the opening text
    int answer = 0;   // from 1 for AnswerText; 0 elsewhere
    // Where in the text (as stored) the fault lies, and how many characters it takes; -1 when the
    // finding is about the question or answer as a whole.
    qsizetype position = -1;
    qsizetype length = 0;
    QString excerpt; // the text around the fault on one line; empty when there is no text
    QString message; // what is wrong, in one sentence

    friend bool operator==(const ContractFinding&, const ContractFinding&) = default;
};

// The records of an export file by their number of fields.
struct ExportFieldCount {
    QList<int> recordFields; // the number of fields of each record, in file order
    // The length of the longest field n over all records, field 1 at index 0.
    QList<qsizetype> longestFields;

    int widest() const;
    // How many records have fewer than `fields` fields.
    int recordsShorterThan(int fields) const;
};

// The fields of every record line of an export file's lines, split and counted as a contract
// reads them: a record with a lone quote keeps the fields before it.
ExportFieldCount countExportFields(const QStringList& lines);

// The findings of a contract type whose rows are `rows` in Forder order, in the order of the type:
// rows that are misnumbered (as contractTypeRowsProblem() tells, which refuses the type wherever a
// contract is made), the opening text, then each question with its answers and the body text
// after it. With
// `exportFields`, field numbers are also checked against the records of that export file.
QList<ContractFinding> checkContractType(const QList<ContractTypeRow>& rows,
                                         const std::optional<ExportFieldCount>& exportFields = {});

// The same for contract type `type` of the store; a Failure when its rows cannot be read.
Result<QList<ContractFinding>>
checkContractType(Store& store, const QString& type,
                  const std::optional<ExportFieldCount>& exportFields = {});

bool hasErrors(const QList<ContractFinding>& findings);

// "opening text", "question 3", "answer 2's text of question 3", "body after question 3",
// "row numbering", "contract type".
QString placeText(const ContractFinding& finding);
// One line for a list of findings: "Enrolment: question 3: ...". Warnings say so.
QString findingLine(const QString& type, const ContractFinding& finding);

// What New Contracts asks before it goes on with a contract type that has errors, or no question
// yet (Yes goes on).
QString startDespiteErrorsQuestion(const QString& type, const QList<ContractFinding>& findings);
inline const QString startDespiteErrorsTitle = QStringLiteral("Faults in the contract type");

// Before contracts of `type` are made from `records` (lines of the export file): the question to
// ask once when the check finds errors or no question; nullopt when nothing is to be asked.
std::optional<QString> questionBeforeStart(const QString& type, const QList<ContractTypeRow>& rows,
                                           const QStringList& records);
