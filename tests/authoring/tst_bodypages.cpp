#include "BodyFixture.h"
#include "InjectedFailures.h"
#include "RawStoreAccess.h"
#include "StoreFixture.h"
#include "authoring/BodyPages.h"
#include "authoring/QuestionStore.h"
#include "store/Store.h"

#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString alpha = u"Alpha"_s;
const QString beta = u"Beta"_s;

enum class Move { OtherType, NextPage, PreviousPage };

// What another workstation does while page 1 is on show here.
enum class Elsewhere { InsertFirstQuestion, DeleteFirstQuestion, SaveBodyText, DeleteLastQuestion };

} // namespace

Q_DECLARE_METATYPE(PendingEdits)
Q_DECLARE_METATYPE(Move)
Q_DECLARE_METATYPE(Elsewhere)

// The body texts of a contract type, a page of four rows at a time: what is on show, and what a
// save writes.
class TestBodyPages : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void paging_data();
    void paging();
    void saving_data();
    void saving();
    void editsBeforeAMove_data();
    void editsBeforeAMove();
    void refusedSaveChangesNothing_data();
    void refusedSaveChangesNothing();
    void nextPageAfterRowsWentAway();
    void changeAtAnotherWorkstation_data();
    void changeAtAnotherWorkstation();
    void unreadableType();

private:
    // Opens `type` and moves on to page `page`.
    void openAt(BodyPages& pages, const QString& type, int page);
};

void TestBodyPages::init()
{
    QVERIFY(setUpFixture());
}

void TestBodyPages::cleanup()
{
    tearDownFixture();
}

void TestBodyPages::openAt(BodyPages& pages, const QString& type, int page)
{
    QVERIFY(pages.chooseType(type, PendingEdits::Drop));
    while (pages.pageNumber() < page) {
        const Result<PageMove> moved = pages.nextPage(PendingEdits::Drop);
        QVERIFY(moved);
        QCOMPARE(*moved, PageMove::Moved);
    }
}

void TestBodyPages::paging_data()
{
    QTest::addColumn<QList<int>>("orders"); // Forder of each row of the type
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("hasNext");

    const QStringList firstFour{u""_s, u"Question 1"_s, u"Question 2"_s, u"Question 3"_s};
    const QStringList bodies = numberedFends(9);

    QTest::newRow("five rows, page 1")
        << QList<int>{0, 1, 2, 3, 4} << 1 << firstFour << bodies.mid(0, 4) << true;
    QTest::newRow("five rows, page 2") << QList<int>{0, 1, 2, 3, 4} << 2
                                       << QStringList{u"Question 4"_s} << bodies.mid(4, 1) << false;
    QTest::newRow("exactly eight rows, page 1")
        << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << 1 << firstFour << bodies.mid(0, 4) << true;
    QTest::newRow("exactly eight rows, page 2")
        << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << 2
        << QStringList{u"Question 4"_s, u"Question 5"_s, u"Question 6"_s, u"Question 7"_s}
        << bodies.mid(4, 4) << false;
    QTest::newRow("nine rows, page 3") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8} << 3
                                       << QStringList{u"Question 8"_s} << bodies.mid(8, 1) << false;
    QTest::newRow("only the opening row")
        << QList<int>{0} << 1 << QStringList{u""_s} << bodies.mid(0, 1) << false;
    QTest::newRow("no row at all") << QList<int>{} << 1 << QStringList{} << QStringList{} << false;
    // Labels count the rows in order; Forder values with gaps do not show.
    QTest::newRow("gaps in Forder")
        << QList<int>{0, 3, 7} << 1 << QStringList{u""_s, u"Question 1"_s, u"Question 2"_s}
        << bodies.mid(0, 3) << false;
}

void TestBodyPages::paging()
{
    QFETCH(QList<int>, orders);
    QFETCH(int, page);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, texts);
    QFETCH(bool, hasNext);

    QVERIFY(createBodyType(*m_store, alpha, numberedFends(int(orders.size())), orders));
    BodyPages pages(*m_store);
    openAt(pages, alpha, page);

    QCOMPARE(pages.type(), alpha);
    QCOMPARE(pages.pageNumber(), page);
    QCOMPARE(pages.rowCount(), labels.size());
    QStringList shownLabels;
    QStringList shownTexts;
    for (qsizetype box = 0; box < pages.rowCount(); ++box) {
        shownLabels << pages.label(box);
        shownTexts << pages.text(box);
    }
    QCOMPARE(shownLabels, labels);
    QCOMPARE(shownTexts, texts);
    QCOMPARE(pages.hasNextPage(), hasNext);
    QCOMPARE(pages.hasPreviousPage(), page > 1);
    QVERIFY(!pages.isChanged());

    // Past the last page the page stays on show.
    if (!hasNext) {
        const Result<PageMove> moved = pages.nextPage(PendingEdits::Drop);
        QVERIFY(moved);
        QCOMPARE(*moved, PageMove::NoMoreRows);
        QCOMPARE(pages.pageNumber(), page);
        QCOMPARE(pages.rowCount(), labels.size());
    }
    // Back to page 1, which shows its first rows again.
    while (pages.hasPreviousPage())
        QVERIFY(pages.previousPage(PendingEdits::Drop));
    QCOMPARE(pages.pageNumber(), 1);
    if (!orders.isEmpty())
        QCOMPARE(pages.text(0), u"Body 0"_s);
}

void TestBodyPages::saving_data()
{
    QTest::addColumn<QStringList>("stored"); // Fends before, a null QString for Null
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("shownBefore"); // the text of that box before the edit
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("storedAfter");

    const QStringList five = numberedFends(5);
    const QStringList eight = numberedFends(8);

    // The other rows of the page are written with the texts on show: a Null becomes a space, a
    // lone line feed a CR LF.
    QTest::newRow("one edit writes the whole page")
        << QStringList{u"Opening"_s, QString(), u"Two\nlines"_s, u"After 3"_s, u"After 4"_s} << 1
        << 0 << u"Opening"_s << u"New opening"_s
        << QStringList{u"New opening"_s, u" "_s, u"Two\r\nlines"_s, u"After 3"_s, u"After 4"_s};
    QTest::newRow("emptied box") << QStringList{u"Opening"_s, u"After 1"_s} << 1 << 1
                                 << u"After 1"_s << u""_s << QStringList{u"Opening"_s, u" "_s};
    QTest::newRow("Null Fend") << QStringList{u"Opening"_s, QString()} << 1 << 1 << u""_s
                               << u"After 1"_s << QStringList{u"Opening"_s, u"After 1"_s};
    QTest::newRow("only the opening row") << QStringList{QString()} << 1 << 0 << u""_s
                                          << u"Dear parents,"_s << QStringList{u"Dear parents,"_s};
    QTest::newRow("five rows, page 2")
        << five << 2 << 0 << u"Body 4"_s << u"Four"_s
        << QStringList{u"Body 0"_s, u"Body 1"_s, u"Body 2"_s, u"Body 3"_s, u"Four"_s};
    QTest::newRow("exactly eight rows, page 2")
        << eight << 2 << 3 << u"Body 7"_s << u"Seven"_s << (eight.mid(0, 7) << u"Seven"_s);
    QTest::newRow("line breaks are stored as CR LF and shown as line feeds")
        << QStringList{u"First\r\nSecond"_s} << 1 << 0 << u"First\nSecond"_s << u"First\nSecond\n"_s
        << QStringList{u"First\r\nSecond\r\n"_s};
    QTest::newRow("placeholders, tabs, blank lines and other letters come back")
        << QStringList{u"Opening"_s} << 1 << 0 << u"Opening"_s
        << u"Dear <<F2>> <<F1>>,\n\n\tFees:\t120 €\nZoë, Łukasz and 陳 at the Café "
           "\u00a0\n\n"_s
        << QStringList{u"Dear <<F2>> <<F1>>,\r\n\r\n\tFees:\t120 €\r\nZoë, Łukasz and 陳 at "
                       "the Café \u00a0\r\n\r\n"_s};
    QTest::newRow("a single space stays")
        << QStringList{u"Opening"_s} << 1 << 0 << u"Opening"_s << u" "_s << QStringList{u" "_s};
}

void TestBodyPages::saving()
{
    QFETCH(QStringList, stored);
    QFETCH(int, page);
    QFETCH(int, box);
    QFETCH(QString, shownBefore);
    QFETCH(QString, typed);
    QFETCH(QStringList, storedAfter);

    QVERIFY(createBodyType(*m_store, alpha, stored));
    BodyPages pages(*m_store);
    openAt(pages, alpha, page);
    QCOMPARE(pages.text(box), shownBefore);

    pages.setText(box, typed);
    QVERIFY(pages.isChanged());
    QVERIFY(pages.save());
    QVERIFY(!pages.isChanged());
    QCOMPARE(storedFends(*m_store, alpha), storedAfter);
    QCOMPARE(pages.text(box), typed);

    // Read afresh, the box shows exactly what was typed (an emptied box shows its space).
    BodyPages reread(*m_store);
    openAt(reread, alpha, page);
    QCOMPARE(reread.text(box), typed.isEmpty() ? u" "_s : typed);
}

void TestBodyPages::editsBeforeAMove_data()
{
    QTest::addColumn<Move>("move");
    QTest::addColumn<PendingEdits>("pending");

    QTest::newRow("other type, Yes") << Move::OtherType << PendingEdits::Save;
    QTest::newRow("other type, No") << Move::OtherType << PendingEdits::Drop;
    QTest::newRow("next page, Yes") << Move::NextPage << PendingEdits::Save;
    QTest::newRow("next page, No") << Move::NextPage << PendingEdits::Drop;
    QTest::newRow("previous page, Yes") << Move::PreviousPage << PendingEdits::Save;
    QTest::newRow("previous page, No") << Move::PreviousPage << PendingEdits::Drop;
}

void TestBodyPages::editsBeforeAMove()
{
    QFETCH(Move, move);
    QFETCH(PendingEdits, pending);

    const QStringList alphaTexts = numberedFends(9);
    const QStringList betaTexts{u"Beta opening"_s, u"Beta 1"_s};
    QVERIFY(createBodyType(*m_store, alpha, alphaTexts));
    QVERIFY(createBodyType(*m_store, beta, betaTexts));

    BodyPages pages(*m_store);
    // Page 2 of Alpha, rows 4 to 7; its second box is edited.
    openAt(pages, alpha, 2);
    pages.setText(1, u"Edited"_s);

    Result<void> moved = success();
    switch (move) {
    case Move::OtherType:
        moved = pages.chooseType(beta, pending);
        break;
    case Move::NextPage:
        if (const Result<PageMove> next = pages.nextPage(pending); !next)
            moved = next.failure();
        break;
    case Move::PreviousPage:
        moved = pages.previousPage(pending);
        break;
    }
    QVERIFY(moved);

    // A save goes to the type and the page that were on show, whatever comes next.
    QStringList expectedAlpha = alphaTexts;
    if (pending == PendingEdits::Save)
        expectedAlpha[5] = u"Edited"_s;
    QCOMPARE(storedFends(*m_store, alpha), expectedAlpha);
    QCOMPARE(storedFends(*m_store, beta), betaTexts);

    // The new page is on show as stored; the edit is gone from the screen either way.
    QVERIFY(!pages.isChanged());
    const QString shownType = move == Move::OtherType ? beta : alpha;
    const int shownPage = move == Move::NextPage ? 3 : 1;
    const QStringList shownTexts = move == Move::OtherType  ? betaTexts
                                   : move == Move::NextPage ? alphaTexts.mid(8, 1)
                                                            : alphaTexts.mid(0, 4);
    QCOMPARE(pages.type(), shownType);
    QCOMPARE(pages.pageNumber(), shownPage);
    QStringList texts;
    for (qsizetype box = 0; box < pages.rowCount(); ++box)
        texts << pages.text(box);
    QCOMPARE(texts, shownTexts);
}

void TestBodyPages::refusedSaveChangesNothing_data()
{
    QTest::addColumn<int>("step"); // 0 Save, 1 another type with Yes, 2 next page with Yes

    QTest::newRow("Save") << 0;
    QTest::newRow("another type, Yes") << 1;
    QTest::newRow("next page, Yes") << 2;
}

void TestBodyPages::refusedSaveChangesNothing()
{
    QFETCH(int, step);

    const QStringList before = numberedFends(6);
    QVERIFY(createBodyType(*m_store, alpha, before));
    QVERIFY(createBodyType(*m_store, beta, {u"Beta opening"_s}));
    // The third row of the page is refused, after two rows were already written.
    QVERIFY(refuseUpdatesOf(*m_store, alpha, 2));

    BodyPages pages(*m_store);
    openAt(pages, alpha, 1);
    const QStringList edits{u"New 0"_s, u"New 1"_s, u"New 2"_s, u"New 3"_s};
    for (int box = 0; box < 4; ++box)
        pages.setText(box, edits.at(box));

    QString error;
    switch (step) {
    case 0:
        if (const Result<void> saved = pages.save(); !saved)
            error = saved.failure().message;
        break;
    case 1:
        if (const Result<void> chosen = pages.chooseType(beta, PendingEdits::Save); !chosen)
            error = chosen.failure().message;
        break;
    case 2:
        if (const Result<PageMove> moved = pages.nextPage(PendingEdits::Save); !moved)
            error = moved.failure().message;
        break;
    }
    QVERIFY2(error.contains(u"injected"_s), qPrintable(error));

    // No row changed, nothing moved, and the edits are still on show and pending.
    QCOMPARE(storedFends(*m_store, alpha), before);
    QCOMPARE(pages.type(), alpha);
    QCOMPARE(pages.pageNumber(), 1);
    QVERIFY(pages.isChanged());
    for (int box = 0; box < 4; ++box)
        QCOMPARE(pages.text(box), edits.at(box));

    // Once the store takes it, the same page saves whole.
    QVERIFY(allowRowChanges(*m_store, alpha));
    QVERIFY(pages.save());
    QCOMPARE(storedFends(*m_store, alpha), edits + before.mid(4));
}

void TestBodyPages::nextPageAfterRowsWentAway()
{
    QVERIFY(createBodyType(*m_store, alpha, numberedFends(5)));
    BodyPages pages(*m_store);
    openAt(pages, alpha, 1);
    QVERIFY(pages.hasNextPage());

    // The fifth row goes while page 1 is on show: the store, not the page read before, decides.
    QSqlQuery remove(RawStoreAccess::database(*m_store));
    QVERIFY(remove.exec(u"DELETE FROM \"Alpha\" WHERE Forder = 4"_s));
    const Result<PageMove> moved = pages.nextPage(PendingEdits::Drop);
    QVERIFY(moved);
    QCOMPARE(*moved, PageMove::NoMoreRows);
    QCOMPARE(pages.pageNumber(), 1);
    QCOMPARE(pages.rowCount(), 4);
    QVERIFY(!pages.hasNextPage());
}

void TestBodyPages::changeAtAnotherWorkstation_data()
{
    QTest::addColumn<Elsewhere>("elsewhere");
    QTest::addColumn<bool>("saved");

    // A question added or deleted before the page's rows would move every text by one row.
    QTest::newRow("question inserted before the page's rows")
        << Elsewhere::InsertFirstQuestion << false;
    QTest::newRow("question deleted among the page's rows")
        << Elsewhere::DeleteFirstQuestion << false;
    QTest::newRow("body text saved on the page") << Elsewhere::SaveBodyText << false;
    // A change after the page leaves its rows as they were read.
    QTest::newRow("question deleted after the page") << Elsewhere::DeleteLastQuestion << true;
}

void TestBodyPages::changeAtAnotherWorkstation()
{
    QFETCH(Elsewhere, elsewhere);
    QFETCH(bool, saved);

    QVERIFY(createBodyType(*m_store, alpha, numberedFends(6)));
    BodyPages here(*m_store);
    openAt(here, alpha, 1);

    // The other workstation has a connection of its own to the same store.
    Store other;
    QVERIFY(other.open(m_fixture->storePath()));
    switch (elsewhere) {
    case Elsewhere::InsertFirstQuestion: {
        QuestionRecord record;
        record.question = u"New first question?"_s;
        record.captions[0] = u"Yes"_s;
        const Result<InsertOutcome> inserted = insertQuestion(other, alpha, 1, record);
        QVERIFY(inserted && *inserted == InsertOutcome::Inserted);
        break;
    }
    case Elsewhere::DeleteFirstQuestion:
    case Elsewhere::DeleteLastQuestion: {
        const int forder = elsewhere == Elsewhere::DeleteFirstQuestion ? 1 : 5;
        const Result<ChangeOutcome> deleted =
            deleteQuestion(other, alpha, {forder, u"Question at %1?"_s.arg(forder)});
        QVERIFY(deleted && *deleted == ChangeOutcome::Done);
        break;
    }
    case Elsewhere::SaveBodyText: {
        BodyPages there(other);
        openAt(there, alpha, 1);
        there.setText(3, u"Theirs"_s);
        QVERIFY(there.save());
        break;
    }
    }
    const QStringList theirs = storedFends(*m_store, alpha);

    const QStringList edits{u"Mine 0"_s, u"Mine 1"_s, u"Mine 2"_s, u"Mine 3"_s};
    for (int box = 0; box < 4; ++box)
        here.setText(box, edits.at(box));
    const Result<void> save = here.save();
    QStringList shown;
    for (qsizetype box = 0; box < here.rowCount(); ++box)
        shown << here.text(box);
    QCOMPARE(shown, edits);

    if (saved) {
        QVERIFY2(save, save ? "" : qPrintable(save.failure().message));
        QCOMPARE(storedFends(*m_store, alpha), edits + theirs.mid(4));
        QVERIFY(!here.isChanged());
        return;
    }
    // Refused, and said why; nothing written, the edits still on show and pending.
    QVERIFY(!save);
    QVERIFY2(save.failure().isChangedElsewhere(), qPrintable(save.failure().message));
    QVERIFY2(save.failure().message.contains(u"another workstation"_s),
             qPrintable(save.failure().message));
    QCOMPARE(storedFends(*m_store, alpha), theirs);
    QVERIFY(here.isChanged());

    // Reloaded, the page shows the other workstation's state, and saves from there.
    QVERIFY(here.reload());
    QVERIFY(!here.isChanged());
    QCOMPARE(here.pageNumber(), 1);
    shown.clear();
    for (qsizetype box = 0; box < here.rowCount(); ++box)
        shown << here.text(box);
    QCOMPARE(shown, theirs.mid(0, 4));
    here.setText(0, u"Mine again"_s);
    QVERIFY(here.save());
    // The whole page is written: a Null body text on it becomes a space.
    QStringList expected = theirs;
    expected[0] = u"Mine again"_s;
    for (qsizetype row = 1; row < 4; ++row) {
        if (expected.at(row).isEmpty())
            expected[row] = u" "_s;
    }
    QCOMPARE(storedFends(*m_store, alpha), expected);
}

void TestBodyPages::unreadableType()
{
    QVERIFY(createBodyType(*m_store, alpha, numberedFends(2)));
    BodyPages pages(*m_store);
    openAt(pages, alpha, 1);

    const Result<void> chosen = pages.chooseType(u"Gone"_s, PendingEdits::Drop);
    QVERIFY(!chosen);
    QVERIFY2(chosen.failure().message.contains(u"Gone"_s), qPrintable(chosen.failure().message));
    QCOMPARE(pages.type(), u"Gone"_s);
    QCOMPARE(pages.rowCount(), 0);
    QVERIFY(!pages.hasNextPage());
    QVERIFY(!pages.isChanged());
}

QTEST_GUILESS_MAIN(TestBodyPages)
#include "tst_bodypages.moc"
