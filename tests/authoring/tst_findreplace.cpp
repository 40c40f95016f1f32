/*
 * Checks searching the texts of contract types in a store and replacing what was found. Searches
 * are tried on bare strings with findInText() and on stored types with findInContractTypes(),
 * whose hits go on to replaceHits(). Expected counts rest on writeFeeType(), which gives a type
 * five texts with "$310". After a replacement the rows are read back through the fixture and
 * compared, as are the summary's counts and refusals. Hits must be gathered before the
 * replacement, since they carry what the search saw.
 */
#include "InjectedFailures.h"
#include "QuestionFixture.h"
#include "authoring/FindReplace.h"
#include "store/ContractTypeTables.h"
#include "store/Store.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString alpha = u"Alpha"_s;
const QString beta = u"Beta"_s;

// A type of one question with a hit of "$310" in each of its five kinds of text.
ContractTypeRow feeRow(int forder)
{
    ContractTypeRow row;
    row.forder = forder;
    row.fquests = u"Pay $310 each term?"_s;
    // The first answer holds no "$310", so a replacement of that phrase must leave its caption and
    // text as they are.
    row.fansw[0] = u"Yes"_s;
    row.ftext[0] = u"Yes chosen."_s;
    row.fansw[1] = u"Yes, $310"_s;
    // The CR LF stands right before the hit, so one text serves both for showing a single line and
    // for a phrase that runs over the break.
    row.ftext[1] = u"The fee is\r\n$310 a term."_s;
    row.fend = u"Fees ($310) are due."_s;
    return row;
}

bool writeFeeType(Store& store, const QString& type)
{
    // The opening keeps the default forder. Its row is the one that other tests address as Forder
    // 0 and read as the first of the full rows.
    ContractTypeRow opening;
    opening.fend = u"Our fee: $310."_s;
    // The table has to exist before its rows can be written, and && stops at the first step that
    // fails. The opening row adds one hit to the four of feeRow(1), which makes five.
    return createContractType(store, type) && writeContractTypeRow(store, type, opening) &&
           writeContractTypeRow(store, type, feeRow(1));
}

QStringList placesOf(const QList<TextHit>& hits)
{
    // Hits become strings such as "Alpha: question 1", so a whole list can be compared at once and
    // a mismatch can be read in the test's output.
    QStringList places;
    for (const TextHit& hit : hits)
        places << hit.type + u": "_s + hitPlaceText(hit);
    return places;
}

} // namespace

// Test data columns carry values of these types as QVariant, which works through their metatypes.
Q_DECLARE_METATYPE(FindOptions)
Q_DECLARE_METATYPE(TextSpan)

// Find and replace across contract types: what a search finds, and a replacement written in one
// transaction that leaves alone what changed meanwhile or would not fit.
class TestFindReplace : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void matching_data();
    void matching();
    void storePicksTheRows_data();
    void storePicksTheRows();
    void hitsInEveryKindOfText();
    void manyTypesInOrder();
    void replaceWritesEveryTextOfEveryType();
    void refusedWriteLeavesEveryText();
    void changedAtAnotherConnection();
    void columnLimits_data();
    void columnLimits();
    void newFindingsAfterReplacing();

private:
    // Made anew by init() before each test row and destroyed by cleanup(), so one row's types do
    // not meet the next row's. A reference taken from store() must not outlive the test function.
    std::unique_ptr<QuestionFixture> m_fixture;
};

void TestFindReplace::init()
{
    m_fixture = std::make_unique<QuestionFixture>();
    // When a check fails in init(), Qt Test does not run the test function, so the tests can use
    // m_fixture without checking it again.
    QVERIFY(m_fixture->isReady());
}

void TestFindReplace::cleanup()
{
    m_fixture.reset();
}

void TestFindReplace::matching_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<FindOptions>("options");
    QTest::addColumn<QList<TextSpan>>("hits");

    // The fields in order are the phrase, its replacement, whether case must match and whether
    // only whole words count. An expected span is a position and a length in QString's 16-bit
    // units.
    const auto plain = [](const QString& find) { return FindOptions{find, {}, false, false}; };
    QTest::newRow("case ignored") << u"Fee FEE fee"_s << plain(u"fee"_s)
                                  << QList<TextSpan>{{0, 3}, {4, 3}, {8, 3}};
    QTest::newRow("match case") << u"Fee FEE fee"_s << FindOptions{u"fee"_s, {}, true, false}
                                << QList<TextSpan>{{8, 3}};
    QTest::newRow("letters beyond English")
        << u"Ärger ärger"_s << plain(u"ÄRGER"_s) << QList<TextSpan>{{0, 5}, {6, 5}};
    QTest::newRow("whole words") << u"fee fees feed, fee."_s
                                 << FindOptions{u"fee"_s, {}, false, true}
                                 << QList<TextSpan>{{0, 3}, {15, 3}};
    // A word edge matters only where the phrase itself ends in a letter or digit. The "$" may
    // follow the "x", giving the hit at 1, but the "0" may not be followed by another digit, so
    // "$3100" is passed over.
    QTest::newRow("whole words around signs")
        << u"x$310 $3100 ($310)"_s << FindOptions{u"$310"_s, {}, false, true}
        << QList<TextSpan>{{1, 4}, {13, 4}};
    QTest::newRow("whole words of many words") << u"late fee and late fees"_s
                                               << FindOptions{u"late fee"_s, {}, false, true}
                                               << QList<TextSpan>{{0, 8}};
    // The phrase has six characters but the span has seven, because its single line feed matches
    // the stored CR LF. A replacement has to cover both characters or it would leave a stray one
    // behind.
    QTest::newRow("CR LF inside the phrase")
        << u"The fee\r\nis due.\r\nThe fee is due."_s << plain(u"fee\nis"_s)
        << QList<TextSpan>{{4, 7}};
    QTest::newRow("CR LF typed in the phrase")
        << u"The fee\r\nis due."_s << plain(u"fee\r\nis"_s) << QList<TextSpan>{{4, 7}};
    // Both characters of each earlier line break count in the position: "a", CR, LF, "b", CR, LF
    // take 0 to 5, so the hit starts at 6.
    QTest::newRow("hit after a CR LF")
        << u"a\r\nb\r\nfee"_s << plain(u"fee"_s) << QList<TextSpan>{{6, 3}};
    // The search goes on after the end of a hit, so hits never share a character: 0 to 1, then 2
    // to 3, and the last "a" alone is too short.
    QTest::newRow("overlapping hits") << u"aaaaa"_s << plain(u"aa"_s)
                                      << QList<TextSpan>{{0, 2}, {2, 2}};
    // An empty phrase finds nothing, rather than an empty hit at every position.
    QTest::newRow("nothing to find") << u"fee"_s << plain(QString()) << QList<TextSpan>{};
    QTest::newRow("no hit") << u"fee"_s << plain(u"fees"_s) << QList<TextSpan>{};
}

void TestFindReplace::matching()
{
    QFETCH(QString, text);
    QFETCH(FindOptions, options);
    QFETCH(QList<TextSpan>, hits);

    const QList<TextSpan> found = findInText(text, options);
    // Spans are compared as strings such as "4+7", so a mismatch shows positions and lengths.
    QStringList shown;
    for (const TextSpan& span : found)
        shown << u"%1+%2"_s.arg(span.position).arg(span.length);
    QStringList wanted;
    for (const TextSpan& span : hits)
        wanted << u"%1+%2"_s.arg(span.position).arg(span.length);
    QCOMPARE(shown, wanted);
}

void TestFindReplace::storePicksTheRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<FindOptions>("options");
    QTest::addColumn<int>("hits");

    const auto plain = [](const QString& find) { return FindOptions{find, {}, false, false}; };
    QTest::newRow("letters beyond A to Z") << u"Ärger und ärger"_s << plain(u"ÄRGER"_s) << 2;
    QTest::newRow("letters beyond A to Z, match case")
        << u"Ärger und ärger"_s << FindOptions{u"ärger"_s, {}, true, false} << 1;
    // Unicode folds the Kelvin sign to "k", and the long s of the next row to "s". A comparison
    // that folds just A to Z would miss both rows.
    QTest::newRow("Kelvin sign") << u"at 200 \u212a"_s << plain(u"200 K"_s) << 1;
    QTest::newRow("long s") << u"Dre\u017f"_s << plain(u"DRES"_s) << 1;
    // Read as a LIKE pattern, "50%_X" would fit "50Ax" as well: the "%" stands for nothing and the
    // "_" for the "A". Taken literally it fits one place.
    QTest::newRow("wildcards of LIKE") << u"50%_x and 50Ax"_s << plain(u"50%_X"_s) << 1;
    QTest::newRow("backslash") << u"in C:\\new\\fees"_s << plain(u"c:\\NEW"_s) << 1;
    QTest::newRow("over a line break") << u"fee\r\nis due"_s << plain(u"FEE\nIS"_s) << 1;
    QTest::newRow("only letters k, s and i") << u"Kiss KISS"_s << plain(u"kiss"_s) << 2;
    // GLOB gives "*", "?" and "[" a special meaning, yet here each must match as itself.
    QTest::newRow("wildcards of GLOB, match case")
        << u"in a*b?c[d]"_s << FindOptions{u"*b?c[d]"_s, {}, true, false} << 1;
    QTest::newRow("none") << u"fee"_s << plain(u"fees"_s) << 0;
}

void TestFindReplace::storePicksTheRows()
{
    QFETCH(QString, text);
    QFETCH(FindOptions, options);
    QFETCH(int, hits);

    // The text is the question of a row among rows that hold nothing alike.
    Store& store = m_fixture->store();
    QVERIFY(m_fixture->addType(alpha, {u"One?"_s, u"Two?"_s}));
    QVERIFY(store.exec(u"UPDATE %1 SET Fquests = ? WHERE Forder = 2"_s.arg(quoteIdentifier(alpha)),
                       {text}));
    // The same text is searched in memory first and then through the store. Equal counts show that
    // reading from the store loses no row that findInText() would match.
    QCOMPARE(findInText(text, options).size(), hits);
    const Result<QList<TextHit>> found = findInContractTypes(store, {alpha}, options);
    // failure() is asked for its message just when the result holds a failure.
    QVERIFY2(found, qPrintable(found ? QString() : found.failure().message));
    QCOMPARE(found->size(), hits);
}

void TestFindReplace::hitsInEveryKindOfText()
{
    Store& store = m_fixture->store();
    QVERIFY(writeFeeType(store, alpha));
    QVERIFY(m_fixture->addType(beta, {u"Nothing to find?"_s}));

    // The callback records each type searched with its number of hits. A type without hits is
    // reported too, hence "Beta 0" below.
    QStringList searched;
    const Result<QList<TextHit>> hits = findInContractTypes(
        store, {alpha, beta}, {u"$310"_s, u"$330"_s, false, false},
        [&](const QString& type, const QList<TextHit>& typeHits) {
            searched << u"%1 %2"_s.arg(type).arg(typeHits.size());
        });
    QVERIFY2(hits, qPrintable(hits ? QString() : hits.failure().message));
    // The order is part of the check: the opening first, then the question, its answers' captions
    // and texts, and the body text after it.
    QCOMPARE(placesOf(*hits), (QStringList{u"Alpha: opening text"_s, u"Alpha: question 1"_s,
                                           u"Alpha: question 1, answer 2's caption"_s,
                                           u"Alpha: question 1, answer 2's text"_s,
                                           u"Alpha: body text after question 1"_s}));
    QCOMPARE(searched, (QStringList{u"Alpha 5"_s, u"Beta 0"_s}));

    // The line shows the hit and the replacement in its place; a line break inside as "↵".
    const HitLine line = hitLine(hits->at(3), u"$330"_s);
    // Hit 3 is in answer 2's text, "The fee is", CR LF, "$310 a term.". The line shown starts
    // after the break, as the hit lies wholly in the second line.
    QCOMPARE(line.before, u"$310 a term."_s);
    QCOMPARE(line.after, u"$330 a term."_s);
    // The marked span counts from the start of the shown line, not from the start of the stored
    // text.
    QCOMPARE(line.before.mid(line.marked.position, line.marked.length), u"$310"_s);
    const Result<QList<TextHit>> broken =
        findInContractTypes(store, {alpha}, {u"is\n$310"_s, u"is $330"_s, false, false});
    QVERIFY(broken && broken->size() == 1);
    QCOMPARE(hitLine(broken->constFirst(), u"is $330"_s).before, u"The fee is\u21b5$310 a term."_s);
}

void TestFindReplace::manyTypesInOrder()
{
    // Many types are read on more than one connection at a time; their hits still come type by
    // type in the order asked, and a type that is not there ends the search after the types
    // before it.
    Store& store = m_fixture->store();
    QStringList types;
    QStringList expected;
    for (int i = 1; i <= 12; ++i) {
        const QString type = u"Type %1"_s.arg(i);
        // Types 3, 6, 9 and 12 get five hits each, 20 in all. The types between them have none but
        // must still be reported in their place.
        if (i % 3 == 0) {
            QVERIFY(writeFeeType(store, type));
            expected << u"%1 5"_s.arg(type);
        } else {
            QVERIFY(m_fixture->addType(type, {u"Nothing to find?"_s}));
            expected << u"%1 0"_s.arg(type);
        }
        types << type;
    }
    QStringList searched;
    const auto record = [&](const QString& type, const QList<TextHit>& hits) {
        searched << u"%1 %2"_s.arg(type).arg(hits.size());
    };
    const FindOptions options{u"$310"_s, u"$330"_s, false, false};
    const Result<QList<TextHit>> hits = findInContractTypes(store, types, options, record);
    QVERIFY2(hits, qPrintable(hits ? QString() : hits.failure().message));
    QCOMPARE(searched, expected);
    QCOMPARE(hits->size(), 20);
    // Hits come in runs of five per type: 0 to 4 belong to Type 3, and hit 7 gives 7 / 5 = 1, so 3
    // * 2 = Type 6.
    for (qsizetype i = 0; i < hits->size(); ++i)
        QCOMPARE(hits->at(i).type, u"Type %1"_s.arg(3 * (i / 5 + 1)));

    // The callback appends to this same list, so the first search's entries have to go before the
    // second one.
    searched.clear();
    QStringList withGone = types;
    // Index 7 puts the missing type right after Type 7, so exactly the first seven types may be
    // reported before the failure.
    withGone.insert(7, u"Gone"_s);
    const Result<QList<TextHit>> failed = findInContractTypes(store, withGone, options, record);
    QVERIFY(!failed);
    QCOMPARE(failed.failure().kind, Failure::Kind::MissingTable);
    QCOMPARE(searched, expected.first(7));

    // Inside a transaction the search sees what the transaction wrote and has not committed.
    StoreTransaction transaction(store);
    // Another connection cannot see this uncommitted change, so the search has to read through the
    // connection that holds the transaction.
    QVERIFY(transaction.begun());
    QVERIFY(store.exec(u"UPDATE %1 SET Fquests = ? WHERE Forder = 1"_s.arg(
                           quoteIdentifier(u"Type 1"_s)),
                       {u"Pay $310 now?"_s}));
    const Result<QList<TextHit>> uncommitted = findInContractTypes(store, types, options);
    QVERIFY(uncommitted);
    // Type 1 had no hit before, so its new question makes 20 + 1. As it is the first type asked
    // for, that hit also comes first.
    QCOMPARE(uncommitted->size(), 21);
    QCOMPARE(hitPlaceText(uncommitted->first()), u"question 1"_s);
}

void TestFindReplace::replaceWritesEveryTextOfEveryType()
{
    Store& store = m_fixture->store();
    QVERIFY(writeFeeType(store, alpha));
    QVERIFY(writeFeeType(store, beta));
    int changes = 0;
    // Set after both types are written, so the count covers the replacement alone.
    store.setBeforeChange([&](Store&) { ++changes; });

    // The replacement holds a bare line feed, but the rows below must hold CR LF, the line break
    // of the stored texts.
    const FindOptions options{u"$310"_s, u"$330\nper"_s, false, false};
    const Result<QList<TextHit>> hits = findInContractTypes(store, {alpha, beta}, options);
    QVERIFY(hits && hits->size() == 10);
    const Result<ReplaceSummary> summary = replaceHits(store, *hits, options.replacement);
    QVERIFY2(summary, qPrintable(summary ? QString() : summary.failure().message));
    QCOMPARE(summary->replaced, 10);
    QCOMPARE(summary->changedTypes, (QStringList{alpha, beta}));
    QVERIFY(summary->refused.isEmpty());
    QCOMPARE(replaceSummaryText(*summary), u"10 replacements in 2 contract types."_s);
    // The day's copy is made before the one transaction, as before every change.
    QCOMPARE(changes, 1);

    for (const QString& type : {alpha, beta}) {
        const QList<ContractTypeRow> rows = m_fixture->fullRows(type);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).fend, u"Our fee: $330\r\nper."_s);
        QCOMPARE(rows.at(1).fquests, u"Pay $330\r\nper each term?"_s);
        QCOMPARE(rows.at(1).fansw[1], u"Yes, $330\r\nper"_s);
        QCOMPARE(rows.at(1).ftext[1], u"The fee is\r\n$330\r\nper a term."_s);
        QCOMPARE(rows.at(1).fend, u"Fees ($330\r\nper) are due."_s);
        QCOMPARE(rows.at(1).ftext[0], u"Yes chosen."_s);
    }
    const Result<QList<TextHit>> again = findInContractTypes(store, {alpha, beta}, options);
    QVERIFY(again && again->isEmpty());
}

void TestFindReplace::refusedWriteLeavesEveryText()
{
    Store& store = m_fixture->store();
    QVERIFY(writeFeeType(store, alpha));
    QVERIFY(writeFeeType(store, beta));
    const QList<ContractTypeRow> alphaBefore = m_fixture->fullRows(alpha);
    const QList<ContractTypeRow> betaBefore = m_fixture->fullRows(beta);

    // Alpha's two rows are written first; the third write, Beta's opening row, is refused.
    QVERIFY(refuseRowChanges(store, u"UPDATE"_s, beta, u"NEW.Forder = 0"_s, u"third refused"_s));
    // Whole words leave out "Fees". Each type then has two hits in two rows, "Our fee" in the
    // opening and "The fee is" in answer 2's text, which makes four hits and puts Beta's opening
    // third in the writing order.
    const Result<QList<TextHit>> hits =
        findInContractTypes(store, {alpha, beta}, {u"fee"_s, u"charge"_s, false, true});
    QVERIFY(hits && hits->size() == 4);
    const Result<ReplaceSummary> summary = replaceHits(store, *hits, u"charge"_s);
    QVERIFY(!summary);
    QVERIFY2(summary.failure().message.contains(u"third refused"_s),
             qPrintable(summary.failure().message));
    QVERIFY(allowRowChanges(store, beta));

    // Alpha's rows were written before the refusal, so finding them unchanged shows that the whole
    // transaction was undone.
    QCOMPARE(m_fixture->fullRows(alpha), alphaBefore);
    QCOMPARE(m_fixture->fullRows(beta), betaBefore);
}

void TestFindReplace::changedAtAnotherConnection()
{
    Store& store = m_fixture->store();
    QVERIFY(writeFeeType(store, alpha));
    QVERIFY(writeFeeType(store, beta));
    // These hits are taken before the other connection writes, so the one in Beta's body text is
    // out of date by the time it is replaced.
    const Result<QList<TextHit>> hits =
        findInContractTypes(store, {alpha, beta}, {u"$310"_s, u"$330"_s, false, false});
    QVERIFY(hits && hits->size() == 10);

    // Another workstation rewrites Beta's body text after question 1 meanwhile.
    Store other;
    QVERIFY(other.open(m_fixture->storePath()));
    const QString theirs = u"Fees ($320) are due."_s;
    const Result<QList<RewriteOutcome>> written = rewriteContractTypeTexts(
        other, {{beta, 1, TypeTextColumn::Body, 0, u"Fees ($310) are due."_s, theirs}});
    // The old text passed along still matches the stored one, so this rewrite goes through.
    QVERIFY(written && written->constFirst() == RewriteOutcome::Written);
    other.close();

    const Result<ReplaceSummary> summary = replaceHits(store, *hits, u"$330"_s);
    QVERIFY(summary);
    QCOMPARE(summary->replaced, 9);
    QCOMPARE(summary->refused.size(), 1);
    const RefusedHit& refused = summary->refused.constFirst();
    QCOMPARE(refused.hit.type + u": "_s + hitPlaceText(refused.hit),
             u"Beta: body text after question 1"_s);
    QCOMPARE(refused.reason, u"changed meanwhile; search again"_s);
    QCOMPARE(m_fixture->fullRows(beta).at(1).fend, theirs);
    // This question is in the same row as the refused body text and is still replaced. One stale
    // text holds back neither its row nor the rest of the hits.
    QCOMPARE(m_fixture->fullRows(beta).at(1).fquests, u"Pay $330 each term?"_s);
}

void TestFindReplace::columnLimits_data()
{
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("fits");

    QTest::newRow("caption filled to its 150 characters") << u"abcd"_s << true;
    QTest::newRow("caption one past") << u"abcde"_s << false;
    // Characters beyond the first plane count once, as the store counts them.
    QTest::newRow("caption filled with wide characters") << u"ab\U0001F600\U0001F600"_s << true;
}

void TestFindReplace::columnLimits()
{
    QFETCH(QString, replacement);
    QFETCH(bool, fits);

    Store& store = m_fixture->store();
    QVERIFY(m_fixture->addType(alpha, {u"Hours?"_s}));
    // 146 letters and "ab" make 148 characters. Replacing "ab" with four characters gives exactly
    // 150, with five 151. The row with two emoji also gives 150, though QString holds it in 152
    // units.
    const QString caption = QString(146, u'x') + u"ab"_s;
    QVERIFY(store.exec(u"UPDATE %1 SET Fquests = ?, Fansw1 = ? WHERE Forder = 1"_s.arg(
                           quoteIdentifier(alpha)),
                       {u"ab?"_s, caption}));
    const QList<ContractTypeRow> before = m_fixture->fullRows(alpha);

    const Result<QList<TextHit>> hits =
        findInContractTypes(store, {alpha}, {u"ab"_s, replacement, true, false});
    QVERIFY(hits && hits->size() == 2); // the question and the caption
    const Result<ReplaceSummary> summary = replaceHits(store, *hits, replacement);
    QVERIFY2(summary, qPrintable(summary ? QString() : summary.failure().message));
    const QList<ContractTypeRow> after = m_fixture->fullRows(alpha);
    // The question has room in each case, so it is written even when the caption is refused.
    QCOMPARE(after.at(1).fquests, replacement + u"?"_s);
    if (fits) {
        QCOMPARE(summary->replaced, 2);
        QCOMPARE(after.at(1).fansw[0], QString(146, u'x') + replacement);
        return;
    }
    QCOMPARE(summary->replaced, 1);
    QCOMPARE(summary->refused.size(), 1);
    QCOMPARE(summary->refused.constFirst().outcome, RewriteOutcome::TooLong);
    QCOMPARE(hitPlaceText(summary->refused.constFirst().hit), u"question 1, answer 1's caption"_s);
    // A caption that would be too long keeps its old text whole; it is not cut to the limit.
    QCOMPARE(after.at(1).fansw[0], before.at(1).fansw[0]);
}

void TestFindReplace::newFindingsAfterReplacing()
{
    Store& store = m_fixture->store();
    QVERIFY(m_fixture->addType(alpha, {u"Hours?"_s}));
    // An unclosed placeholder was there before; the replacement breaks another one.
    QVERIFY(store.exec(u"UPDATE %1 SET Fend = ? WHERE Forder = 0"_s.arg(quoteIdentifier(alpha)),
                       {u"Dear <<F1>>, <<F2"_s}));

    // Replacing "1>>" with "1" turns "Dear <<F1>>, <<F2" into "Dear <<F1, <<F2", so two
    // placeholders are now unclosed.
    const Result<QList<TextHit>> hits =
        findInContractTypes(store, {alpha}, {u"1>>"_s, u"1"_s, false, false});
    QVERIFY(hits && hits->size() == 1);
    const Result<ReplaceSummary> summary = replaceHits(store, *hits, u"1"_s);
    QVERIFY(summary && summary->replaced == 1);
    // Just the placeholder broken by the replacement is reported. "<<F2" was unclosed before and
    // does not count as new.
    QCOMPARE(summary->newFindings.size(), 1);
    QCOMPARE(summary->newFindings.constFirst().type, alpha);
    QCOMPARE(placeText(summary->newFindings.constFirst().finding), u"opening text"_s);
    QVERIFY2(summary->newFindings.constFirst().finding.excerpt.contains(u"<<F1"_s),
             qPrintable(summary->newFindings.constFirst().finding.excerpt));
}

// Runs the tests with a core application, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestFindReplace)
#include "tst_findreplace.moc"
