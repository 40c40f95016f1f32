/*
 * Builds a contract type whose rows are faulty on purpose and states the findings a check of it
 * should give. The export records, the rows and the findings depend on one another: field numbers
 * in the row texts are chosen against the record lengths, and the findings name row and answer
 * positions. A change to one of the three has to be carried into the others.
 */
#include "CheckFixture.h"

#include "store/ContractTypeTables.h"
#include "store/Store.h"

using namespace Qt::StringLiterals;

namespace {

ContractTypeRow row(int forder, const NullableText& question, const QList<NullableText>& captions,
                    const QList<NullableText>& texts, const NullableText& end)
{
    // Index 0 holds answer 1. The index is not checked here, so neither list may be longer than
    // the row has slots; slots past a list's end stay as a new row has them.
    ContractTypeRow written;
    written.forder = forder;
    written.fquests = question;
    for (qsizetype i = 0; i < captions.size(); ++i)
        written.fansw[std::size_t(i)] = captions.at(i);
    for (qsizetype i = 0; i < texts.size(); ++i)
        written.ftext[std::size_t(i)] = texts.at(i);
    written.fend = end;
    return written;
}

} // namespace

QStringList faultyTypeExportRecords()
{
    // The lengths are 3, 2 and 3 fields, so field 3 is missing only in the second record, while
    // field 9 lies beyond them all.
    return {u"Doe,Jane,12 Elm Street"_s, u"Roe,Rick"_s, u"Poe,Edgar,7 Ash Road"_s};
}

Result<void> createFaultyContractType(Store& store, const QString& type)
{
    if (const Result<void> created = createContractType(store, type); !created)
        return created;
    const std::nullopt_t null = std::nullopt;
    // Row 0 carries the opening text as its end text. "Days" in row 3 repeats the question of row
    // 1, which is what makes it a duplicate.
    const QList<ContractTypeRow> rows{
        row(0, null, {}, {}, u"Agreement for <<F2>> <<F1>>, number <<F0>>."_s),
        row(1, u"Days"_s, {u"Full"_s, u"Part"_s, null},
            {u"Full days for <<Fx>>."_s, null, u"Never shown."_s}, u"Fee <<F123>>."_s),
        row(2, u"Meals"_s, {u"Yes"_s, u"No"_s},
            {u"Meals for <<F 2>>."_s, u"No meals for <<f2>>."_s}, u"Paid by <<F9>>."_s),
        row(3, u"Days"_s, {u"A"_s, u"B"_s}, {u"A chosen."_s, u"B at <<F3>>."_s}, u"Signed <<F1"_s),
        row(4, null, {u"A"_s}, {u"A."_s}, null),
        row(5, u"Hours"_s, {}, {}, null),
        row(6, u"Pickup"_s, {null, u"Late"_s}, {null, u"Late."_s}, null),
    };
    for (const ContractTypeRow& written : rows) {
        if (const Result<void> done = writeContractTypeRow(store, type, written); !done)
            return done;
    }
    return {};
}

QList<ExpectedFinding> faultyTypeFindings(bool withExportFile)
{
    // The order runs by row and, within a row, from question to answers to body: row 3 gives the
    // duplicate, then answer 2, then the unclosed placeholder.
    QList<ExpectedFinding> findings{
        {FindingKind::PlaceholderFieldZero, u"opening text"_s},
        {FindingKind::PlaceholderNotANumber, u"answer 1's text of question 1"_s},
        {FindingKind::CaptionWithoutText, u"answer 2's text of question 1"_s},
        {FindingKind::TextWithoutCaption, u"answer 3's text of question 1"_s},
        {FindingKind::PlaceholderSwallowsText, u"body after question 1"_s},
        {FindingKind::PlaceholderHasBlank, u"answer 1's text of question 2"_s},
        {FindingKind::LowerCasePlaceholder, u"answer 2's text of question 2"_s},
        {FindingKind::FieldBeyondExport, u"body after question 2"_s},
        {FindingKind::DuplicateQuestion, u"question 3"_s},
        {FindingKind::FieldMissingInRecords, u"answer 2's text of question 3"_s},
        {FindingKind::PlaceholderNotClosed, u"body after question 3"_s},
        {FindingKind::QuestionWithoutText, u"question 4"_s},
        {FindingKind::QuestionWithoutAnswers, u"question 5"_s},
        {FindingKind::QuestionWithoutFirst, u"question 6"_s},
    };
    // Both kinds are judged against the records; without them 12 of the 14 findings remain, in
    // unchanged order.
    if (!withExportFile) {
        findings.removeIf([](const ExpectedFinding& finding) {
            return finding.kind == FindingKind::FieldBeyondExport ||
                   finding.kind == FindingKind::FieldMissingInRecords;
        });
    }
    return findings;
}
