#include "authoring/FindReplace.h"
#include "store/ContractTypeTables.h"
#include "store/Store.h"
#include "store/StoreFile.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int typeCount = 200;
constexpr int questionCount = 50;
constexpr int answersPerQuestion = 3;
constexpr qsizetype textLength = 2048;

// About 2 KB of contract prose broken into lines, with `mark` in the middle.
QString contractText(int seed, const QString& mark)
{
    const QString sentence =
        u"The centre provides care on the days agreed in this contract, and the parent pays the "
        "fee each week in advance (%1). "_s.arg(seed);
    QString text;
    while (text.size() < textLength / 2)
        text += sentence + u"\r\n"_s;
    text += mark;
    while (text.size() < textLength)
        text += sentence;
    return text.left(textLength);
}

} // namespace

Q_DECLARE_METATYPE(FindOptions)

// Searching a large store: 200 contract types of 50 questions, each question with three answers,
// every question, answer text, opening text and body text 2 KB long. One text in a hundred holds
// the fee that is looked for.
class BenchFindReplace : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void searchEveryType_data();
    void searchEveryType();

private:
    QTemporaryDir m_dir;
    Store m_store;
    QStringList m_types;
};

void BenchFindReplace::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(u"bench.dkt"_s);
    QVERIFY(createStoreFile(path));
    QVERIFY(m_store.open(path));
    QVERIFY(m_store.transaction());
    int seed = 0;
    const auto next = [&seed] {
        ++seed;
        return contractText(seed, seed % 100 == 0 ? u" $310 "_s : u" $290 "_s);
    };
    for (int t = 1; t <= typeCount; ++t) {
        const QString type = u"Contract type %1"_s.arg(t);
        QVERIFY(createContractType(m_store, type));
        ContractTypeRow opening;
        opening.fend = next();
        QVERIFY(writeContractTypeRow(m_store, type, opening));
        for (int q = 1; q <= questionCount; ++q) {
            ContractTypeRow row;
            row.forder = q;
            row.fquests = next();
            for (std::size_t a = 0; a < answersPerQuestion; ++a) {
                row.fansw[a] = u"Answer %1"_s.arg(a + 1);
                row.ftext[a] = next();
            }
            row.fend = next();
            QVERIFY(writeContractTypeRow(m_store, type, row));
        }
        m_types << type;
    }
    QVERIFY(m_store.commit());
}

void BenchFindReplace::searchEveryType_data()
{
    QTest::addColumn<FindOptions>("options");
    QTest::newRow("case ignored") << FindOptions{u"$310"_s, u"$330"_s, false, false};
    QTest::newRow("match case, whole words") << FindOptions{u"$310"_s, u"$330"_s, true, true};
    QTest::newRow("phrase over a line break")
        << FindOptions{u"advance (7). \nThe"_s, u"x"_s, false, false};
}

void BenchFindReplace::searchEveryType()
{
    QFETCH(FindOptions, options);
    qsizetype found = 0;
    QBENCHMARK {
        const Result<QList<TextHit>> hits = findInContractTypes(m_store, m_types, options);
        QVERIFY(hits);
        found = hits->size();
    }
    QVERIFY(found > 0);

    // The processor time of a search, median of five, of every thread the search reads on: on a
    // machine shared with other work the time on the clock above also counts the waits for a
    // core.
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        const std::clock_t start = std::clock();
        QVERIFY(findInContractTypes(m_store, m_types, options));
        times.push_back(double(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC);
    }
    std::sort(times.begin(), times.end());
    qInfo("processor time per search, median of 5: %.0f ms", times[2]);
}

QTEST_GUILESS_MAIN(BenchFindReplace)
#include "bench_findreplace.moc"
