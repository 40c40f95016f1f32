/*
 * Runs contract layouts end to end and compares the page texts with stored ones. Each case folder
 * becomes a test row, whose inputs fill a fresh LayoutFixture before the run is built on a
 * recording window. The pages are then drawn again one by one from the page starts the build left
 * in f.state, and it is this second drawing that is compared. Only the texts and their order
 * count, not positions or fonts.
 */
#include "LayoutFixture.h"

#include "generation/ContractLayout.h"
#include "generation/ExportFile.h"
#include "generation/RecordingSurface.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

// Whole contracts, one folder per case under golden/: contract.json (window size, contract type,
// answers, whether an export file is configured), export.txt (the record lines) and expected.txt
// (every page as drawn on the window, each page after a line "--- page N", the date written as
// {date}). Set QUILLMERE_UPDATE_GOLDEN=1 to write expected.txt from what is drawn, then review it.
class TestContractGolden : public QObject {
    Q_OBJECT

private slots:
    void contract_data();
    void contract();
};

namespace {

// A file that cannot be opened reads as empty. For contract.json that ends in a parse error, since
// empty input is not valid JSON.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestContractGolden::contract_data()
{
    QTest::addColumn<QString>("folder");
    const QString root = QFINDTESTDATA("golden");
    QVERIFY(!root.isEmpty());
    const QStringList cases = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QVERIFY(!cases.isEmpty());
    for (const QString& name : cases)
        QTest::newRow(qPrintable(name)) << QDir(root).filePath(name);
}

void TestContractGolden::contract()
{
    QFETCH(QString, folder);
    const QDir dir(folder);

    QJsonParseError error;
    const QJsonObject input =
        QJsonDocument::fromJson(readFile(dir.filePath(u"contract.json"_s)), &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));

    LayoutFixture f;
    QVERIFY(f.ok());
    QList<QuestionRow> rows;
    for (const QJsonValue& value : input[u"rows"_s].toArray()) {
        const QJsonObject object = value.toObject();
        QuestionRow row;
        const QJsonObject answers = object[u"answers"_s].toObject();
        // JSON keys are strings: "2" sets the text of answer 2.
        for (auto it = answers.begin(); it != answers.end(); ++it)
            row.answers[it.key().toInt()] = it.value().toString();
        row.end = object[u"end"_s].toString();
        rows << row;
    }
    QVERIFY(f.makeType(u"Contract"_s, input[u"opening"_s].toString(), rows));
    QList<int> answers;
    // Answers go by position: the first number chooses for the first row.
    for (const QJsonValue& value : input[u"answers"_s].toArray())
        answers << value.toInt();
    f.setChosenAnswers(answers);
    QVERIFY(
        f.setRecords(splitExportLines(decodeExportBytes(readFile(dir.filePath(u"export.txt"_s))))));
    // Without the key, an export file counts as configured.
    f.context.setExportConfigured(input[u"exportConfigured"_s].toBool(true));

    const QJsonArray size = input[u"window"_s].toArray();
    RecordingSurface window(OutputSurface::Kind::Window, size.at(0).toDouble(),
                            size.at(1).toDouble());
    QVERIFY(f.build(window));

    QStringList drawn;
    ContractLayout layout = f.layout();
    // The table ends with a spare entry that is no page: three entries mean two pages.
    for (int page = 0; page + 1 < f.state.pageStarts().size(); ++page) {
        // Dropping the earlier operations makes value(0) below this page's texts.
        window.clearOperations();
        layout.drawPage(page, window);
        drawn << u"--- page %1"_s.arg(page + 1);
        for (const QString& text : window.pageTexts().value(0))
            drawn << (text == f.today() ? u"{date}"_s : text);
    }

    const QString expectedPath = dir.filePath(u"expected.txt"_s);
    // The inner scope closes the file, so its text is flushed before it is read back below.
    if (qEnvironmentVariableIntValue("QUILLMERE_UPDATE_GOLDEN")) {
        QFile file(expectedPath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((drawn.join(u'\n') + u'\n').toUtf8());
    }
    QStringList expected = QString::fromUtf8(readFile(expectedPath)).split(u'\n');
    // The final newline leaves one empty string after the split: "a\nb\n" gives "a", "b", "". Only
    // that one goes, so an empty last line that was drawn still counts.
    if (!expected.isEmpty() && expected.last().isEmpty())
        expected.removeLast();
    QCOMPARE(drawn, expected);
}

QTEST_MAIN(TestContractGolden)
#include "tst_contractgolden.moc"
