/*
 * Looks for faults in the rows of a contract type that would stop its contracts or make them come
 * out wrong, and words them for the user. A TypeChecker first checks the numbering, then walks the
 * opening text and each question with its answers and body. Stored texts pass through checkText(),
 * which notes where the text stands and splits it into placeholder spans and the plain text
 * between them. If field counts of an export file are given, placeholders and filled lengths are
 * measured against them. The findings keep the order in which they were found, and the functions
 * at the end turn them into lines or into a question asked before contracts are made.
 */
#include "authoring/ContractCheck.h"

#include "authoring/EditedText.h"
#include "generation/ContractText.h"
#include "generation/ExportFile.h"
#include "generation/Placeholders.h"
#include "store/ContractTypeTables.h"
#include "store/Store.h"

#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Characters of context shown on each side of a fault, and the most of a long span shown.
constexpr qsizetype excerptContext = 20;
constexpr qsizetype longestShownSpan = 30;
// Errors named in the question New Contracts asks; the rest are counted.
constexpr int errorsNamedWhenStarting = 3;

// Text on one line: every line break becomes a blank.
QString oneLine(QStringView text)
{
    QString line = text.toString();
    // The pair goes first; otherwise the two single replacements would turn one CR LF into two
    // blanks.
    line.replace(u"\r\n"_s, u" "_s);
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line;
}

// A span of text as a message quotes it: on one line, a long one cut short.
QString quoted(QStringView span)
{
    // The length is that of the stored span, before line breaks are joined. A span of 30
    // characters is quoted whole, one of 31 as its first 30 and "...".
    if (span.size() <= longestShownSpan)
        return u'"' + oneLine(span) + u'"';
    return u'"' + oneLine(span.first(longestShownSpan)) + u"...\""_s;
}

// Cuts out the fault with its context and marks each side where text was left off. For a fault of
// 4 characters at 50 in a text of 100, the excerpt runs from 30 to 74 with "..." on both sides. A
// long fault counts as 30 characters, so the excerpt stays short. `start` must lie within the text
// or at its end.
QString excerptAround(QStringView text, qsizetype start, qsizetype length)
{
    const qsizetype from = std::max<qsizetype>(0, start - excerptContext);
    const qsizetype to =
        std::min(text.size(), start + std::min(length, longestShownSpan) + excerptContext);
    QString excerpt = oneLine(text.sliced(from, to - from));
    if (from > 0)
        excerpt.prepend(u"..."_s);
    if (to < text.size())
        excerpt.append(u"..."_s);
    return excerpt;
}

// Whether a caption offers its answer: the interview treats an empty caption as none.
bool hasCaption(const NullableText& caption)
{
    return caption && !caption->isEmpty();
}

// Whether an answer text puts anything visible into the contract.
bool hasContractText(const NullableText& text)
{
    return text && !text->trimmed().isEmpty();
}

// Collects the findings of one contract type.
class TypeChecker {
public:
    explicit TypeChecker(const std::optional<ExportFieldCount>& exportFields)
        : m_exportFields(exportFields)
    {
    }

    QList<ContractFinding> findings;

    // The fault for which every contract of the type is refused, found as the contract makers
    // find it.
    void checkNumbering(const QList<ContractTypeRow>& rows)
    {
        // An empty string means that the numbering is in order; otherwise the problem is quoted in
        // the message.
        const QString problem = contractTypeRowsProblem(rows);
        if (problem.isEmpty())
            return;
        add(FindingKind::MisnumberedRows, FindingSeverity::Error, FindingPlace::RowNumbering, 0, 0,
            u"The rows are not numbered 0, 1, 2, ... (%1), so no contract can be made from this "
            "type."_s.arg(problem));
    }

    void checkRows(const QList<ContractTypeRow>& rows)
    {
        // constFirst() below needs at least one row.
        if (rows.isEmpty())
            return;
        checkText(textOrEmpty(rows.constFirst().fend), FindingPlace::OpeningText, 0, 0);
        const std::span<const ContractTypeRow> questions = questionRows(rows);
        if (questions.empty()) {
            add(FindingKind::TypeWithoutQuestions, FindingSeverity::Warning,
                FindingPlace::WholeType, 0, 0,
                u"has no questions yet, so its contracts hold only the heading, the opening text "
                "and the date. Add them in Modify questions."_s);
        }
        // Questions are numbered here by their place in the list, from 1, not by the number stored
        // in the row, so the walk also works for a type whose numbering was just reported.
        for (std::size_t i = 0; i < questions.size(); ++i) {
            const int number = int(i) + 1;
            checkQuestion(questions, i);
            for (int answer = 1; answer <= maxAnswers; ++answer)
                checkAnswer(questions[i], number, answer);
            checkText(textOrEmpty(questions[i].fend), FindingPlace::BodyAfterQuestion, number, 0);
        }
    }

private:
    // Appends a finding and returns it so that the caller can add the excerpt or position. The
    // reference points into the list and may be used only until the next finding is added. Many
    // messages have no subject of their own, such as "has no answers", because placeText() is put
    // in front of them.
    ContractFinding& add(FindingKind kind, FindingSeverity severity, FindingPlace place,
                         int question, int answer, const QString& message)
    {
        ContractFinding finding;
        finding.kind = kind;
        finding.severity = severity;
        finding.place = place;
        finding.question = question;
        finding.answer = answer;
        finding.message = message;
        findings.append(finding);
        return findings.last();
    }

    // A finding about characters `start` to `start + length` of a stored text.
    void addInText(FindingKind kind, FindingSeverity severity, const QString& text, qsizetype start,
                   qsizetype length, const QString& message)
    {
        // The place comes from the members that checkText() sets. In the stored text "A", CR LF,
        // "B<<F0>>" the fault starts at 4, but its position is 3, because the editor shows the
        // line break as one character. The excerpt is cut with the stored offsets.
        ContractFinding& finding = add(kind, severity, m_place, m_question, m_answer, message);
        // Positions count as the editors show the text: a stored CR LF is one line feed there.
        finding.position = textForEditing(text.first(start)).size();
        finding.length = textForEditing(text.sliced(start, length)).size();
        finding.excerpt = excerptAround(text, start, length);
    }

    // Checks the question's own text and captions; the answer texts are left to checkAnswer(). A
    // question can get one finding for its missing text and another for its captions.
    void checkQuestion(std::span<const ContractTypeRow> questions, std::size_t index)
    {
        const ContractTypeRow& row = questions[index];
        const int number = int(index) + 1;
        const QString text = textOrEmpty(row.fquests);
        auto addHere = [&](FindingKind kind, FindingSeverity severity, const QString& message) {
            add(kind, severity, FindingPlace::Question, number, 0, message).excerpt = oneLine(text);
        };
        if (text.isEmpty()) {
            addHere(FindingKind::QuestionWithoutText, FindingSeverity::Error,
                    u"has no question text, so New Contracts stops at it."_s);
        }
        const bool anyCaption = std::any_of(row.fansw.cbegin(), row.fansw.cend(), hasCaption);
        // The two caption faults exclude each other: a missing answer 1 is reported on its own
        // only when some later answer has a caption.
        if (!anyCaption) {
            addHere(FindingKind::QuestionWithoutAnswers, FindingSeverity::Error,
                    u"has no answers, so New Contracts stops at it."_s);
        } else if (!hasCaption(row.fansw[0])) {
            addHere(FindingKind::QuestionWithoutFirst, FindingSeverity::Error,
                    u"has no answer 1, so New Contracts stops at it."_s);
        }
        // A missing text is already reported, and two questions without text would otherwise count
        // as duplicates of each other.
        if (text.isEmpty())
            return;
        // Only earlier questions are compared, so a pair is reported once, at the later one, and
        // the first match ends the search. If questions 2, 5 and 7 are equal, 5 and 7 both name
        // question 2. The comparison is exact, including case and blanks.
        for (std::size_t earlier = 0; earlier < index; ++earlier) {
            if (textOrEmpty(questions[earlier].fquests) == text) {
                addHere(FindingKind::DuplicateQuestion, FindingSeverity::Warning,
                        u"has the same text as question %1, so the two cannot be told apart."_s.arg(
                            int(earlier) + 1));
                return;
            }
        }
    }

    void checkAnswer(const ContractTypeRow& row, int question, int answer)
    {
        // Answers are numbered from 1 and the arrays from 0, so `answer` must lie between 1 and
        // maxAnswers.
        const NullableText& caption = row.fansw[std::size_t(answer - 1)];
        const NullableText& text = row.ftext[std::size_t(answer - 1)];
        // Caption and text belong together: one without the other is a warning, neither is just an
        // unused answer. A text of blanks alone counts as missing.
        if (hasCaption(caption) && !hasContractText(text)) {
            add(FindingKind::CaptionWithoutText, FindingSeverity::Warning, FindingPlace::AnswerText,
                question, answer,
                u"is empty, so choosing %1 adds nothing to the contract."_s.arg(quoted(*caption)))
                .excerpt = oneLine(*caption);
        } else if (!hasCaption(caption) && hasContractText(text)) {
            // With start and length 0 the excerpt is the first 20 characters of the text.
            add(FindingKind::TextWithoutCaption, FindingSeverity::Warning, FindingPlace::AnswerText,
                question, answer, u"has no caption, so it can never be chosen."_s)
                .excerpt = excerptAround(*text, 0, 0);
        }
        // Text that can never be chosen never reaches a contract.
        if (hasCaption(caption))
            checkText(textOrEmpty(text), FindingPlace::AnswerText, question, answer);
    }

    // Checks one stored text in reading order: plain text, span, plain text and so on, and last
    // its filled length. In "a<<F1>>b" the span starts at 1 and is 6 long, so the plain parts are
    // 0 to 1 and 7 to 8. The place must be set first, because the checks called from here read it
    // for their findings.
    void checkText(const QString& text, FindingPlace place, int question, int answer)
    {
        m_place = place;
        m_question = question;
        m_answer = answer;
        qsizetype plainFrom = 0; // start of the text that no span covers
        const QList<PlaceholderSpan> spans = scanPlaceholders(text);
        for (const PlaceholderSpan& span : spans) {
            checkLowerCase(text, plainFrom, span.start);
            checkSpan(text, span);
            plainFrom = span.start + span.length;
        }
        checkLowerCase(text, plainFrom, text.size());
        checkFilledLength(text, spans);
    }

    // A text that, filled with the longest fields of the export file, is longer than any
    // contract may be: such a contract is refused when it is made.
    void checkFilledLength(const QString& text, const QList<PlaceholderSpan>& spans)
    {
        // Without an export file there are no field lengths to fill in.
        if (!m_exportFields || text.isEmpty() || text == u" "_s)
            return;
        const QList<qsizetype>& longest = m_exportFields->longestFields;
        // Starts from the text as written and swaps each placeholder for its longest field. A text
        // of 100 characters with <<F1>> twice and a longest field 1 of 50 gives 100 - 12 + 100 =
        // 188.
        qsizetype length = text.size();
        for (const PlaceholderSpan& span : spans) {
            // An unclosed placeholder and all that follows it are printed as they stand, so the
            // rest keeps its written length.
            if (!span.closed)
                break;
            length -= span.length;
            // Field n is entry n - 1. A placeholder without a number, with field 0 or with a field
            // beyond the list adds nothing, since it comes out empty.
            if (span.field && *span.field >= 1 && *span.field <= longest.size())
                length += longest.at(*span.field - 1);
        }
        // A text that fills exactly to the limit still passes.
        if (length <= contractTextLimit)
            return;
        const QLocale locale;
        add(FindingKind::FillsPastLimit, FindingSeverity::Error, m_place, m_question, m_answer,
            u"With the longest fields of the export file this text fills to %1 characters, more "
            "than the %2 a whole contract may hold, so no contract is made with it; it repeats "
            "a placeholder too often or a field is far too long."_s.arg(
                locale.toString(length), locale.toString(contractTextLimit)));
    }

    // "<<f" in text that the filling leaves as it is, between `from` and `to`.
    void checkLowerCase(const QString& text, qsizetype from, qsizetype to)
    {
        // Only the end is cut off, so offsets in `plain` are also offsets in `text` and can go
        // straight to addInText(). The cut also keeps the search for ">>" from running into the
        // next placeholder.
        const QStringView plain = QStringView(text).first(to);
        for (qsizetype at = plain.indexOf(u"<<f", from); at >= 0;
             at = plain.indexOf(u"<<f", at + 3)) {
            // The span as it was probably meant: up to a ">>" after at most two characters.
            const qsizetype closing = plain.indexOf(u">>", at + 3);
            // For "<<f12>>" at 0 the closing stands at 5, so all 7 characters are marked. For
            // "<<f123>>" it stands at 6, too far away, and only the 3 characters "<<f" are marked.
            const qsizetype length = closing >= 0 && closing <= at + 5 ? closing + 2 - at : 3;
            addInText(FindingKind::LowerCasePlaceholder, FindingSeverity::Error, text, at, length,
                      u"%1 has a small f and is printed as it stands; a placeholder takes a "
                      "capital F."_s.arg(quoted(plain.sliced(at, length))));
        }
    }

    // The tests run from the worst fault to the mildest, and each but the blank test returns once
    // it has reported. A placeholder therefore gets one finding, or two when it has a blank and
    // its field is also missing from records.
    void checkSpan(const QString& text, const PlaceholderSpan& span)
    {
        const QStringView view(text);
        const QString shown = quoted(view.sliced(span.start, span.length));
        auto addHere = [&](FindingKind kind, FindingSeverity severity, const QString& message) {
            addInText(kind, severity, text, span.start, span.length, message);
        };
        if (!span.closed) {
            addHere(FindingKind::PlaceholderNotClosed, FindingSeverity::Error,
                    u"%1 has no \">>\" after it, so it and everything after it are printed as "
                    "they stand."_s.arg(shown));
            return;
        }
        // No number could be read. If the characters taken for it begin with ">", as in "<<F>>",
        // nothing was written there and the message has no characters to quote.
        if (!span.field) {
            const QStringView characters = view.sliced(span.numberStart, span.numberLength);
            addHere(FindingKind::PlaceholderNotANumber, FindingSeverity::Error,
                    characters.startsWith(u'>')
                        ? u"%1 has no field number, so it comes out empty."_s.arg(shown)
                        : u"%1 names no field (%2 is not a field number), so it comes out "
                          "empty."_s.arg(shown, quoted(characters)));
            return;
        }
        const int field = *span.field;
        if (field == 0) {
            addHere(
                FindingKind::PlaceholderFieldZero, FindingSeverity::Error,
                u"%1 names field 0, but fields are numbered from 1, so it comes out empty."_s.arg(
                    shown));
            return;
        }
        // "<<F123>>" is read as field 12, and the 3 vanishes with the placeholder.
        if (span.ignoredLength() > 0) {
            addHere(
                FindingKind::PlaceholderSwallowsText, FindingSeverity::Error,
                u"%1 is read as field %2: the number is the two characters after \"<<F\", "
                "and everything up to \">>\" is replaced."_s.arg(shown, QString::number(field)));
            return;
        }
        // The field is still read despite the blank, so this is only a warning and the check goes
        // on to the field counts.
        if (view.sliced(span.numberStart, span.numberLength).contains(u' ')) {
            addHere(FindingKind::PlaceholderHasBlank, FindingSeverity::Warning,
                    u"%1 has a blank in it; it is read as field %2."_s.arg(shown,
                                                                           QString::number(field)));
        }
        // With no records widest() is 0, and every placeholder would be reported as beyond the
        // export file.
        if (!m_exportFields || m_exportFields->recordFields.isEmpty())
            return;
        const int widest = m_exportFields->widest();
        // With records of 5, 3 and 5 fields, field 6 is an error, field 4 a warning for 1 of the 3
        // records, and field 3 passes.
        if (field > widest) {
            addHere(FindingKind::FieldBeyondExport, FindingSeverity::Error,
                    u"%1 names field %2, but the widest record of the export file has %3 "
                    "field(s), so it comes out empty."_s.arg(shown, QString::number(field),
                                                             QString::number(widest)));
        } else if (const int shorter = m_exportFields->recordsShorterThan(field); shorter > 0) {
            addHere(
                FindingKind::FieldMissingInRecords, FindingSeverity::Warning,
                u"%1 comes out empty for %2 of the %3 records of the export file, which have "
                "fewer than %4 fields."_s.arg(shown, QString::number(shorter),
                                              QString::number(m_exportFields->recordFields.size()),
                                              QString::number(field)));
        }
    }

    // Held by reference, so the caller's field counts must outlive the checker.
    const std::optional<ExportFieldCount>& m_exportFields;
    // Where the text under check stands. checkText() sets these three before any check reads them,
    // so checks that use addInText() must run from there.
    FindingPlace m_place = FindingPlace::OpeningText;
    int m_question = 0;
    int m_answer = 0;
};

} // namespace

int ExportFieldCount::widest() const
{
    // max_element() on an empty list returns the end, which must not be dereferenced.
    return recordFields.isEmpty() ? 0
                                  : *std::max_element(recordFields.cbegin(), recordFields.cend());
}

int ExportFieldCount::recordsShorterThan(int fields) const
{
    // A record with exactly `fields` fields has the field and is not counted.
    return int(std::count_if(recordFields.cbegin(), recordFields.cend(),
                             [fields](int count) { return count < fields; }));
}

ExportFieldCount countExportFields(const QStringList& lines)
{
    ExportFieldCount count;
    for (const QString& line : lines) {
        if (!isRecordLine(line))
            continue;
        // A record read for a contract keeps only the fields before a lone quote.
        const SplitExportLine split = splitExportLine(line);
        // firstLoneQuote serves as a count here: if the lone quote is in the field at index 2, the
        // two fields before it remain.
        const int fields = int(split.isValid() ? split.fields.size() : split.firstLoneQuote);
        count.recordFields.append(fields);
        // New entries start at 0, so the first record that has a field sets its length.
        if (count.longestFields.size() < fields)
            count.longestFields.resize(fields);
        // Each field's longest value is found on its own across the records: "ab" and "c" in one
        // record, "a" and "bcd" in the next, give 2 and 3.
        for (int field = 0; field < fields && field < split.fields.size(); ++field)
            count.longestFields[field] =
                std::max(count.longestFields.at(field), split.fields.at(field).size());
    }
    return count;
}

QList<ContractFinding> checkContractType(const QList<ContractTypeRow>& rows,
                                         const std::optional<ExportFieldCount>& exportFields)
{
    // Numbering goes first so that its fault, which stops every contract of the type, heads the
    // list. The rows are checked even when it fails, so the user sees the other faults at once.
    TypeChecker checker(exportFields);
    checker.checkNumbering(rows);
    checker.checkRows(rows);
    return checker.findings;
}

Result<QList<ContractFinding>>
checkContractType(Store& store, const QString& type,
                  const std::optional<ExportFieldCount>& exportFields)
{
    // Only a failed read is a failure of this function; faults in the type come back as findings.
    const Result<QList<ContractTypeRow>> rows = contractTypeRows(store, type);
    if (!rows)
        return rows.failure();
    return checkContractType(*rows, exportFields);
}

bool hasErrors(const QList<ContractFinding>& findings)
{
    // Warnings alone, or no findings at all, give false.
    return std::any_of(findings.cbegin(), findings.cend(), [](const ContractFinding& finding) {
        return finding.severity == FindingSeverity::Error;
    });
}

QString placeText(const ContractFinding& finding)
{
    switch (finding.place) {
    case FindingPlace::OpeningText:
        return u"opening text"_s;
    case FindingPlace::Question:
        return u"question %1"_s.arg(finding.question);
    case FindingPlace::AnswerText:
        return u"answer %1's text of question %2"_s.arg(QString::number(finding.answer),
                                                        QString::number(finding.question));
    case FindingPlace::BodyAfterQuestion:
        return u"body after question %1"_s.arg(finding.question);
    case FindingPlace::RowNumbering:
        return u"row numbering"_s;
    case FindingPlace::WholeType:
        return u"contract type"_s;
    }
    return {};
}

QString findingLine(const QString& type, const ContractFinding& finding)
{
    const QString severity =
        finding.severity == FindingSeverity::Warning ? u"warning: "_s : QString();
    // All four values go into one arg() call, so a "%1" inside a type name or a message is printed
    // and not replaced. An error gets no label, as in "Lease: question 2: has no answers, so New
    // Contracts stops at it."
    return u"%1: %2: %3%4"_s.arg(type, placeText(finding), severity, finding.message);
}

namespace {

// Whether New Contracts asks about a finding before it goes on: errors, and a type that asks
// nothing, which is rarely meant.
bool asksBeforeStart(const ContractFinding& finding)
{
    return finding.severity == FindingSeverity::Error ||
           finding.kind == FindingKind::TypeWithoutQuestions;
}

} // namespace

QString startDespiteErrorsQuestion(const QString& type, const QList<ContractFinding>& findings)
{
    QStringList named;
    int asked = 0;
    for (const ContractFinding& finding : findings) {
        if (!asksBeforeStart(finding))
            continue;
        // Counting goes on after the third finding so that the rest can be given as a number: five
        // findings make three lines and "- and 2 more."
        if (++asked <= errorsNamedWhenStarting)
            named << u"- %1: %2"_s.arg(placeText(finding), finding.message);
    }
    if (asked > errorsNamedWhenStarting)
        named << u"- and %1 more."_s.arg(asked - errorsNamedWhenStarting);
    // Without errors, the only finding that asks is the type without questions, hence the milder
    // heading.
    const QString heading =
        hasErrors(findings)
            ? u"The contract type \"%1\" has faults that will make its contracts come out wrong:"_s
            : u"The contract type \"%1\" is not finished:"_s;
    return heading.arg(type) +
           u"\n%1\n\nCheck... in Modify questions or Modify contract body lists them all.\n"
           "Do you wish to go on?"_s.arg(named.join(u'\n'));
}

std::optional<QString> questionBeforeStart(const QString& type, const QList<ContractTypeRow>& rows,
                                           const QStringList& records)
{
    // The field counts are passed even when no line is a record; the comparison with field numbers
    // is then skipped.
    const QList<ContractFinding> findings = checkContractType(rows, countExportFields(records));
    // nullopt means that there is nothing to ask. Other warnings do not hold up the start and are
    // not named in the question.
    if (std::none_of(findings.cbegin(), findings.cend(), asksBeforeStart))
        return std::nullopt;
    return startDespiteErrorsQuestion(type, findings);
}
