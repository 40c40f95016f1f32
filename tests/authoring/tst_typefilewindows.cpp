/*
 * Drives the main window's export and import of contract types from menu item to message, with
 * scripted answers in place of the user. Each test queues its answers in m_ui, triggers a menu
 * item through runItem, then checks the prompts and messages m_ui recorded together with the
 * resulting file or store. Answers must be queued before the item is triggered. The rows from
 * feesRows serve both as the stored data and as the expected result, so a file that is written and
 * read back is compared with its source.
 */
#include "StoreFixture.h"
#include "StoreSnapshot.h"
#include "WindowScript.h"
#include "authoring/ContractTypeFile.h"
#include "shell/MainWindow.h"
#include "store/ContractTypeTables.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The third answer (index 2) has text but no caption on purpose: the import test expects the
// closing message to name "answer 3".
QList<ContractTypeRow> feesRows()
{
    ContractTypeRow opening;
    opening.fend = u"Dear <<F2>>,\r\n"_s;
    ContractTypeRow question;
    question.forder = 1;
    question.fquests = u"Which fee?"_s;
    question.fansw[0] = u"Full"_s;
    question.ftext[0] = u"The full fee applies."_s;
    question.ftext[2] = u"A text without a caption."_s;
    return {opening, question};
}

} // namespace

// Configuration > Export Contract Type... and Import Contract Type... in the main window, with
// scripted boxes and file dialogs.
class TestTypeFileWindows : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void exportProposesTheTypesName();
    void importAsksForAnotherNameWhileInUse_data();
    void importAsksForAnotherNameWhileInUse();
    void aFaultyFileIsToldAndNothingWritten();

private:
    // Runs the menu item `name` of a main window, the type box answered with `type` when given.
    void runItem(const QString& name, const QString& type = {});
    QString exportedFees();
};

// Qt Test calls this before every test function and every data row, so each starts with a fresh
// "Fees" holding two rows and an "Outings" without any.
void TestTypeFileWindows::init()
{
    QVERIFY(setUpFixture());
    QVERIFY(createContractType(*m_store, u"Fees"_s));
    for (const ContractTypeRow& row : feesRows())
        QVERIFY(writeContractTypeRow(*m_store, u"Fees"_s, row));
    QVERIFY(createContractType(*m_store, u"Outings"_s));
}

void TestTypeFileWindows::cleanup()
{
    tearDownFixture();
}

// Each call builds its own MainWindow, while m_ui keeps its records across calls within one test.
void TestTypeFileWindows::runItem(const QString& name, const QString& type)
{
    MainWindow window(*m_context);
    window.setExitAction([] {});
    QAction* item = window.findChild<QAction*>(name);
    QVERIFY2(item && item->isEnabled(), qPrintable(name));
    WindowScript script;
    if (!type.isEmpty()) {
        script.whenShown(u"exportContract"_s, [type](QWidget* dialog) {
            auto* types = dialog->findChild<QComboBox*>(u"cboType"_s);
            QVERIFY(types);
            types->setCurrentText(type);
            // A combo box that is not editable keeps its selection when no entry matches, so this
            // comparison catches a type missing from the list.
            QCOMPARE(types->currentText(), type);
            dialog->findChild<QPushButton*>(u"cmdExport"_s)->click();
        });
    }
    // trigger() runs the connected slots before it returns, so the script has to be running first
    // to answer a dialog opened there.
    script.start();
    item->trigger();
    script.stop();
    QVERIFY(!script.timedOut());
    QVERIFY(script.finished());
}

// Writes the file without going through the window, so the import test does not depend on the
// export dialog. Returns an empty string on failure, which the caller must check.
QString TestTypeFileWindows::exportedFees()
{
    const QString path = m_fixture->filePath(u"fees.qmtype"_s);
    if (!exportContractType(*m_store, u"Fees"_s, path))
        return {};
    return path;
}

void TestTypeFileWindows::exportProposesTheTypesName()
{
    // The answer carries no suffix; the file is then read as "chosen.qmtype", so the export has to
    // add it.
    const QString path = m_fixture->filePath(u"chosen"_s);
    m_ui->saveAnswers << path;
    runItem(u"menExportContract"_s, u"Fees"_s);
    QCOMPARE(m_ui->savePropositions.size(), 1);
    QVERIFY2(m_ui->savePropositions.first().endsWith(u"/Fees.qmtype"_s),
             qPrintable(m_ui->savePropositions.first()));
    QCOMPARE(m_ui->messages.size(), 0);
    const Result<ContractTypeFileContent> read = readContractTypeFile(path + u".qmtype"_s);
    QVERIFY(read);
    QCOMPARE(read->rows, feesRows());

    // Once more to the same file: it is kept, and the user is told.
    m_ui->saveAnswers << path;
    runItem(u"menExportContract"_s, u"Outings"_s);
    // The first run left no message, so this one belongs to the second run.
    QCOMPARE(m_ui->messages.size(), 1);
    QVERIFY2(m_ui->messages.first().text.contains(u"exists already"_s),
             qPrintable(m_ui->messages.first().text));
    QCOMPARE(readContractTypeFile(path + u".qmtype"_s)->name, u"Fees"_s);
}

void TestTypeFileWindows::importAsksForAnotherNameWhileInUse_data()
{
    // One entry for each expected name prompt; nullopt cancels. An empty "made" means the store
    // must stay unchanged.
    QTest::addColumn<QList<std::optional<QString>>>("names");
    QTest::addColumn<std::optional<QString>>("made");

    QTest::newRow("another name") << QList<std::optional<QString>>{u"Fees 2027"_s}
                                  << std::optional<QString>(u"Fees 2027"_s);
    // "OUTINGS" differs from an existing type only in case, and "Fees & Co" is turned down
    // although no type bears that name, so three prompts are expected.
    QTest::newRow("in use again, then free")
        << QList<std::optional<QString>>{u"OUTINGS"_s, u"Fees & Co"_s, u"Fees 2"_s}
        << std::optional<QString>(u"Fees 2"_s);
    QTest::newRow("cancelled") << QList<std::optional<QString>>{std::nullopt}
                               << std::optional<QString>();
}

void TestTypeFileWindows::importAsksForAnotherNameWhileInUse()
{
    QFETCH(QList<std::optional<QString>>, names);
    QFETCH(std::optional<QString>, made);
    const QString path = exportedFees();
    QVERIFY(!path.isEmpty());
    // Taken after the export, so a difference can come only from the import.
    const StoreSnapshot before = snapshot(*m_store);
    m_ui->fileAnswers << path;
    for (const std::optional<QString>& name : names)
        m_ui->inputAnswers << name;

    runItem(u"menImportContract"_s);
    QCOMPARE(m_ui->inputPrompts.size(), names.size());
    QVERIFY2(m_ui->inputPrompts.first().contains(u"\"Fees\""_s),
             qPrintable(m_ui->inputPrompts.first()));
    QCOMPARE(m_ui->unanswered, 0);
    if (!made) {
        QCOMPARE(snapshot(*m_store), before);
        return;
    }
    QCOMPARE(readableRows(*m_store, *made), feesRows());
    QCOMPARE(snapshot(*m_store).types.size(), before.types.size() + 1);
    // Check's findings close the import: the caption-less answer 3 is one.
    QVERIFY(!m_ui->messages.isEmpty());
    QVERIFY2(m_ui->messages.last().text.contains(u"was imported"_s) &&
                 m_ui->messages.last().text.contains(u"answer 3"_s),
             qPrintable(m_ui->messages.last().text));
}

void TestTypeFileWindows::aFaultyFileIsToldAndNothingWritten()
{
    const QString path = m_fixture->filePath(u"broken.qmtype"_s);
    {
        // The inner scope closes the file, and so flushes it, before the import reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The object is never closed, so parsing fails although the format and version fields are
        // there.
        file.write("{\"format\": \"quillmere-contract-type\", \"version\": 1, ");
    }
    const StoreSnapshot before = snapshot(*m_store);
    m_ui->fileAnswers << path;
    runItem(u"menImportContract"_s);
    QCOMPARE(m_ui->messages.size(), 1);
    QVERIFY2(m_ui->messages.first().text.contains(path) &&
                 m_ui->messages.first().text.contains(u"not valid JSON"_s),
             qPrintable(m_ui->messages.first().text));
    // The fault must be reported before a name is asked for.
    QCOMPARE(m_ui->inputPrompts.size(), 0);
    QCOMPARE(snapshot(*m_store), before);
}

QTEST_MAIN(TestTypeFileWindows)
#include "tst_typefilewindows.moc"
