/*
 * Checks that the live preview in both authoring editors draws the same contract as the contract
 * window and the generate command, and that it follows typing and chosen answers. Each test gets a
 * fresh fixture from init(), most write a contract type through writeType(), open an editor with
 * its preview pane shown and act on it. settle() has to run before new output is read from the
 * pane, because layouts start after a pause in the typing. Pages are compared as lists of drawn
 * texts; where page sizes differ, contractWords() reduces them to their words in order.
 */
#include "ContractFixture.h"
#include "PageCapture.h"
#include "PdfText.h"
#include "RawStoreAccess.h"

#include "authoring/AnswerTextWindow.h"
#include "authoring/ContractBodyEditor.h"
#include "authoring/PreviewPane.h"
#include "authoring/PreviewRunner.h"
#include "authoring/QuestionEditorWindow.h"
#include "generation/ContractWindow.h"
#include "store/ContractTypeTables.h"
#include "store/OfficeProfileTable.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The text of every page of `preview`, as drawn.
QList<QStringList> previewPages(ContractPreview& preview)
{
    // Drawing goes to a surface that records strings instead of painting, so a page becomes its
    // texts in drawing order. The coordinates are dropped.
    class Capture final : public PainterSurface {
    public:
        using PainterSurface::PainterSurface;
        QStringList texts;

    protected:
        void drawText(double, double, const QString& text) override { texts << text; }
    };
    QList<QStringList> pages;
    for (int page = 0; page < preview.pageCount(); ++page) {
        // A new surface for each page keeps the pages apart. It has the window kind and the
        // preview's own page size, so the result can be held against the contract window's pages
        // text by text.
        Capture capture(OutputSurface::Kind::Window, preview.pageSize());
        preview.drawPage(page, capture);
        pages << capture.texts;
    }
    return pages;
}

// The text of every page of the contract window.
QList<QStringList> windowPages(ContractWindow& window)
{
    QList<QStringList> pages;
    // Starting from the first page makes the result independent of the page the window stood on.
    // The state of the Next button then serves as the end test: a contract of three pages gives
    // the first page and two steps, and the window is left on its last page.
    window.firstPage();
    pages << shownPageTexts(window);
    while (window.findChild<QPushButton*>(u"cmdnext"_s)->isEnabled()) {
        window.nextPage();
        pages << shownPageTexts(window);
    }
    return pages;
}

// The contract's words in order, without page numbers and dates: what every output of the same
// contract holds whatever its page size.
QString contractWords(const QList<QStringList>& pages)
{
    // The default locale and the system locale can write the same day differently, so both forms
    // are listed. A line is dropped when the whole of it is a date; a date inside a sentence
    // stays.
    const QStringList dates{QLocale().toString(QDate::currentDate(), QLocale::ShortFormat),
                            QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)};
    QStringList words;
    for (const QStringList& page : pages) {
        for (const QString& line : page) {
            if (line.startsWith(u"Page:  "_s) || dates.contains(line) ||
                ContractFixture::dateTexts().contains(line))
                continue;
            words << line;
        }
    }
    // Joining with blanks and collapsing runs of them removes the line breaks: "agrees to" and
    // "the terms" on two lines read the same as "agrees to the terms" on one.
    return words.join(u' ').simplified();
}

QString joined(const QList<QStringList>& pages)
{
    return contractWords(pages);
}

} // namespace

// Qt Test runs init() before and cleanup() after every test and every data row, so each starts
// with its own fixture and no open body editor. A slot ending in _data supplies the rows for the
// slot of the same name.
class TestContractPreview : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void previewReadsAsContractWindowAndGenerate_data();
    void previewReadsAsContractWindowAndGenerate();
    void typingChangesPreviewAndMarksPassage();
    void captionBoxTakesItsAnswer();
    void answerWindowIsFollowedWhileOpen();
    void pickingAnAnswerChangesOnlyItsText();
    void sampleRecordAndFaultyPlaceholder();
    void longContractDoesNotBlockKeys();
    void storeUnchangedWithoutSaving();
    void shownChoiceIsRemembered();
    void helpDescribesThePreview();

private:
    // Writes "Fees" with `questions` rows, each offering a second answer, and an export file of
    // the fixture's records named by the office profile.
    bool writeType(int questions, int clauseLines);
    // Replaces an editor held before. The new one stays owned by m_bodyEditor, so the reference
    // holds until the next call, a reset or cleanup().
    ContractBodyEditor& openBodyEditor();
    // Reads the body text back from the store, not from the editor. The result is empty if the
    // rows cannot be read or `forder` lies past the last one.
    QString storedFend(int forder);
    // Waits until the pane shows the preview of the texts as they stand.
    static bool settle(PreviewPane& pane);

    std::unique_ptr<ContractFixture> m_fixture;
    // Built on the fixture's context, so it has to go before m_fixture. cleanup() resets it first,
    // and the order of these members gives the same order on destruction.
    std::unique_ptr<ContractBodyEditor> m_bodyEditor;
    QString m_exportPath;
};

void TestContractPreview::init()
{
    m_fixture = std::make_unique<ContractFixture>();
    QVERIFY(m_fixture->isReady());
    // The export file holds the fixture's records, each ended by CR LF, the last one included. Its
    // path goes into the office profile row, which is how the preview comes to offer these
    // records.
    m_exportPath = QDir(m_fixture->folder()).filePath(u"export.mrg"_s);
    QFile file(m_exportPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ContractFixture::records.join(u"\r\n"_s).toUtf8() + "\r\n");
    file.close();
    QVERIFY(
        writeOfficeProfileRow(m_fixture->context().store(),
                              {ContractFixture::officeName, u"1 Market Street"_s, u"Springfield"_s,
                               u"555 0100"_s, m_exportPath, u"<<F2>> <<F1>>"_s}));
}

void TestContractPreview::cleanup()
{
    m_bodyEditor.reset();
    m_fixture.reset();
}

bool TestContractPreview::writeType(int questions, int clauseLines)
{
    if (!m_fixture->writeContractType(questions, clauseLines))
        return false;
    // The second answers are written by direct SQL over the rows the fixture made; the opening
    // row, Forder 0, is left out. Row 1 gets "Second choice 1 for <<F3>>.", which reads "Second
    // choice 1 for 12 Oak Street." for the first record.
    QSqlQuery query(RawStoreAccess::database(m_fixture->context().store()));
    query.prepare(u"UPDATE %1 SET Fansw2 = 'No', Ftext2 = 'Second choice ' || Forder || ' for "
                  "<<F3>>.' WHERE Forder > 0"_s.arg(quoteIdentifier(ContractFixture::type)));
    return query.exec();
}

ContractBodyEditor& TestContractPreview::openBodyEditor()
{
    m_bodyEditor = std::make_unique<ContractBodyEditor>(m_fixture->context());
    // Whether the pane is shown can carry over from an earlier editor, so the state is set
    // outright and not toggled.
    m_bodyEditor->preview().setShown(true);
    m_bodyEditor->show();
    return *m_bodyEditor;
}

QString TestContractPreview::storedFend(int forder)
{
    const Result<QList<ContractTypeRow>> rows =
        contractTypeRows(m_fixture->context().store(), ContractFixture::type);
    // The row number serves as the list index, which relies on the rows coming in Forder order
    // from the opening row at 0.
    return rows && forder < rows->size() ? textOrEmpty(rows->at(forder).fend) : QString();
}

bool TestContractPreview::settle(PreviewPane& pane)
{
    // Events keep running during the wait, which ends after 20 seconds at the latest. A pane that
    // settles without a preview counts as a failure too, so after a true result callers may
    // dereference pane.preview().
    const bool settled = QTest::qWaitFor([&] { return pane.isSettled(); }, 20000);
    // The last result is delivered through the event loop.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return settled && pane.preview();
}

void TestContractPreview::previewReadsAsContractWindowAndGenerate_data()
{
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("clauseLines");
    QTest::addColumn<int>("record");
    QTest::addColumn<QList<int>>("answers");

    // Answers count from 1 and there is one for each question, while `record` counts from 0 within
    // the fixture's records. The second row therefore has three questions with answers 2, 1 and 2,
    // filled from the second record.
    QTest::newRow("one page, first record") << 2 << 2 << 0 << QList<int>{1, 1};
    QTest::newRow("second answers, second record") << 3 << 3 << 1 << QList<int>{2, 1, 2};
    QTest::newRow("several pages, third record")
        << 8 << 6 << 2 << QList<int>{1, 2, 1, 1, 2, 1, 1, 2};
}

void TestContractPreview::previewReadsAsContractWindowAndGenerate()
{
    QFETCH(int, questions);
    QFETCH(int, clauseLines);
    QFETCH(int, record);
    QFETCH(QList<int>, answers);
    QVERIFY(writeType(questions, clauseLines));

    // An edit in the body editor, saved; the preview shows the chosen record and answers.
    ContractBodyEditor& editor = openBodyEditor();
    PreviewPane& pane = editor.preview();
    // Text1 holds the opening text, so the box numbers run one ahead of Forder: Text2 belongs to
    // the row with Forder 1, the one storedFend(1) reads below.
    auto* box = editor.findChild<QPlainTextEdit*>(u"Text2"_s);
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, u" Edited for the preview."_s);
    // The edit has to be saved here, because generate reads the contract type from the store file
    // and knows nothing of an open editor.
    QTest::mouseClick(editor.findChild<QPushButton*>(u"cmdOk"_s), Qt::LeftButton);
    QVERIFY(storedFend(1).endsWith(u" Edited for the preview."_s));
    auto* recordBox = pane.findChild<QComboBox*>(u"cmbPreviewRecord"_s);
    QCOMPARE(recordBox->count(), ContractFixture::records.size());
    recordBox->setCurrentIndex(record);
    for (qsizetype row = 0; row < answers.size(); ++row)
        pane.pickAnswer(int(row), answers.at(row));
    QVERIFY(settle(pane));
    // The pane gives const access to its preview while previewPages() takes a non-const reference,
    // hence the cast here and in the other tests.
    const QList<QStringList> preview = previewPages(const_cast<ContractPreview&>(*pane.preview()));
    QVERIFY(joined(preview).contains(u"Edited for the preview."_s));

    // The contract window, for the same record and answers, page by page.
    ContractWindow window(m_fixture->context());
    QVERIFY(m_fixture->prepare(window, {ContractFixture::records.at(record)}, questions));
    QList<Answer> chosen;
    for (int answer : answers)
        chosen << Answer(answer);
    window.state().setChosenAnswers(chosen);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Equal page sizes are the condition for the comparison page by page. On another size lines
    // and pages would break elsewhere, and the lists would differ for the same contract.
    QCOMPARE(window.pageSizeInTwips(), pane.preview()->pageSize());
    const QList<QStringList> shown = windowPages(window);
    QCOMPARE(preview.size(), shown.size());
    // Nothing is filtered out here, so page numbers and dates have to agree as well as the words.
    for (qsizetype page = 0; page < shown.size(); ++page)
        QCOMPARE(preview.at(page), shown.at(page));

    // generate, on paper: the same words in the same order.
    const QString out = QDir(m_fixture->folder()).filePath(u"pdf"_s);
    QStringList answerList;
    for (int answer : answers)
        answerList << QString::number(answer);
    QProcess generate;
    // A separate process works on the same store file. Its command line counts records from 1, so
    // index 2 is passed as "3", and takes the answers joined by commas, as in "2,1,2".
    generate.start(QStringLiteral(QUILLMERE_EXECUTABLE),
                   {u"generate"_s, u"--store"_s, m_fixture->storePath(), u"--type"_s,
                    ContractFixture::type, u"--answers"_s, answerList.join(u','), u"--export"_s,
                    m_exportPath, u"--records"_s, QString::number(record + 1), u"--pdf"_s, out});
    QVERIFY(generate.waitForFinished(60000));
    QVERIFY2(generate.exitCode() == 0, generate.readAllStandardError().constData());
    const QStringList files = QDir(out).entryList({u"*.pdf"_s}, QDir::Files);
    QCOMPARE(files.size(), 1);
    const PdfText printed = readPdfTextFile(QDir(out).filePath(files.first()));
    QVERIFY(printed.valid);
    QCOMPARE(contractWords(printed.pages), contractWords(preview));
}

void TestContractPreview::typingChangesPreviewAndMarksPassage()
{
    QVERIFY(writeType(3, 2));
    ContractBodyEditor& editor = openBodyEditor();
    PreviewPane& pane = editor.preview();
    QVERIFY(settle(pane));
    // A type just loaded has no edits, so a mark found later must come from the typing.
    QVERIFY(!pane.preview()->firstEditedMark());

    auto* box = editor.findChild<QPlainTextEdit*>(u"Text3"_s);
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    QElapsedTimer typed;
    typed.start();
    QTest::keyClicks(box, u" Zebra crossing."_s);
    // Typing did not wait for the preview: it still shows the texts before the keys.
    QVERIFY(
        !joined(previewPages(const_cast<ContractPreview&>(*pane.preview()))).contains(u"Zebra"_s));
    QVERIFY(settle(pane));
    qInfo("keys to settled preview: %lld ms", typed.elapsed());
    ContractPreview& preview = const_cast<ContractPreview&>(*pane.preview());
    QVERIFY(joined(previewPages(preview))
                .contains(u"Clause 2.2: the parent agrees to the terms "
                          "set out here. Zebra crossing."_s));

    // The body text after question 2 is marked, and only it.
    const std::optional<PreviewMark> mark = preview.firstEditedMark();
    QVERIFY(mark);
    QCOMPARE(mark->tag, PieceTag::body());
    // Rows of marks count questions from 0: box Text3 belongs to Forder 2, which is row 1. The
    // opening text has a tag of its own instead.
    QCOMPARE(mark->row, 1);
    int markedLines = 0;
    for (const PreviewMark& each : preview.marks()) {
        if (each.kind == PreviewMark::Kind::Edited) {
            QCOMPARE(each.row, 1);
            ++markedLines;
        }
    }
    // The type was written with two clause lines for each body text. Both lines of the passage are
    // marked, although the keys went into the last one alone.
    QCOMPARE(markedLines, 2);

    // A click on another body text puts the cursor in its box.
    const std::optional<PreviewLine> other = [&]() -> std::optional<PreviewLine> {
        // Takes the first line drawn for the body text after question 1. Lines of other pieces are
        // in the same list and are told apart by tag and row.
        for (const PreviewLine& line : preview.lines()) {
            if (line.tag == PieceTag::body() && line.row == 0)
                return line;
        }
        return std::nullopt;
    }();
    QVERIFY(other);
    // The signal is emitted directly, so this covers how the editor answers a click, not how the
    // pane finds the passage under the mouse.
    emit pane.passageClicked(other->tag, other->row);
    QVERIFY(editor.findChild<QPlainTextEdit*>(u"Text2"_s)->hasFocus());
}

void TestContractPreview::captionBoxTakesItsAnswer()
{
    QVERIFY(writeType(3, 1));
    QuestionEditorWindow window(m_fixture->context().store(), m_fixture->ui());
    PreviewPane& pane = window.preview();
    pane.setShown(true);
    window.show();
    QVERIFY(settle(pane));
    // Every question takes its first answer.
    QVERIFY(joined(previewPages(const_cast<ContractPreview&>(*pane.preview())))
                .contains(u"Answer 1 applies to Jane Smith."_s));

    // The cursor in the second caption of question 1: that answer, marked.
    auto* caption = window.findChild<QLineEdit*>(u"txt2"_s);
    // Focus in a caption box makes the preview take that answer for its question, while the other
    // questions keep their first. Question 1 switches to "Second choice 1"; question 2 still reads
    // "Answer 2 applies", where the number is that of the question.
    caption->setFocus();
    QTest::keyClicks(caption, u"!"_s);
    QVERIFY(settle(pane));
    ContractPreview& preview = const_cast<ContractPreview&>(*pane.preview());
    const QString words = joined(previewPages(preview));
    QVERIFY2(words.contains(u"Second choice 1 for 12 Oak Street."_s), qPrintable(words));
    QVERIFY(!words.contains(u"Answer 1 applies"_s));
    QVERIFY(words.contains(u"Answer 2 applies to Jane Smith."_s));
    const std::optional<PreviewMark> mark = preview.firstEditedMark();
    QVERIFY(mark);
    QCOMPARE(mark->tag, PieceTag::ofAnswer(2));
    QCOMPARE(mark->row, 0);
}

void TestContractPreview::answerWindowIsFollowedWhileOpen()
{
    QVERIFY(writeType(2, 1));
    QuestionEditorWindow window(m_fixture->context().store(), m_fixture->ui());
    PreviewPane& pane = window.preview();
    pane.setShown(true);
    window.show();
    QVERIFY(settle(pane));

    // The "!" window of answer 2 of question 1: what is typed there shows before OK.
    QString words;
    std::optional<PreviewMark> mark;
    // The click further down opens a modal window and returns when that closes, so this work is
    // queued beforehand and runs in the window's own event loop. The findings are carried out in
    // `words` and `mark` and checked later, since a failing QVERIFY would leave just this lambda,
    // with the window still open.
    QTimer::singleShot(0, this, [&] {
        auto* answerWindow = qobject_cast<AnswerTextWindow*>(QApplication::activeModalWidget());
        if (!answerWindow)
            return;
        auto* text = answerWindow->findChild<QPlainTextEdit*>();
        text->moveCursor(QTextCursor::End);
        QTest::keyClicks(text, u" Typed in the window."_s);
        if (settle(pane)) {
            words = joined(previewPages(const_cast<ContractPreview&>(*pane.preview())));
            mark = pane.preview()->firstEditedMark();
        }
        // Runs whether or not the preview settled, because click() is waiting for the window to
        // close. Rejecting also discards the typed text, which the last check relies on.
        answerWindow->reject();
    });
    window.findChild<QPushButton*>(u"cmd2"_s)->click();
    QVERIFY2(words.contains(u"Second choice 1 for 12 Oak Street. Typed in the window."_s),
             qPrintable(words));
    QVERIFY(mark);
    QCOMPARE(mark->tag, PieceTag::ofAnswer(2));
    QCOMPARE(mark->row, 0);

    // Cancelled: the text as the editor holds it again.
    QVERIFY(settle(pane));
    QVERIFY(!joined(previewPages(const_cast<ContractPreview&>(*pane.preview())))
                 .contains(u"Typed in the window."_s));
}

void TestContractPreview::pickingAnAnswerChangesOnlyItsText()
{
    QVERIFY(writeType(4, 3));
    ContractBodyEditor& editor = openBodyEditor();
    PreviewPane& pane = editor.preview();
    QVERIFY(settle(pane));
    const QString before = joined(previewPages(const_cast<ContractPreview&>(*pane.preview())));

    // Question 3, answer 2, through the answer bar.
    auto* question = pane.findChild<QComboBox*>(u"cmbPreviewQuestion"_s);
    auto* answer = pane.findChild<QComboBox*>(u"cmbPreviewAnswer"_s);
    QCOMPARE(question->count(), 4);
    // Qt emits activated() for a choice made by the user and not for setCurrentIndex(), so the
    // test emits it itself. The question comes first, because the answer box offers the answers of
    // the question chosen. Index 2 is question 3, and index 1 is answer 2.
    question->setCurrentIndex(2);
    emit question->activated(2);
    QCOMPARE(answer->count(), 2);
    answer->setCurrentIndex(1);
    emit answer->activated(1);
    QVERIFY(settle(pane));
    const QString after = joined(previewPages(const_cast<ContractPreview&>(*pane.preview())));

    QVERIFY(after != before);
    // The expected text is the earlier one with a single sentence swapped, so a change anywhere
    // else fails the comparison. Both are reduced to words, so lines may break differently around
    // the new sentence.
    QString expected = before;
    expected.replace(u"Answer 3 applies to Jane Smith."_s, u"Second choice 3 for 12 Oak Street."_s);
    QCOMPARE(after, expected);
}

void TestContractPreview::sampleRecordAndFaultyPlaceholder()
{
    QVERIFY(writeType(2, 1));
    // Writes the profile again without an export file. With no records to offer, the preview falls
    // back to a sample in which fields stand as their own placeholders, so <<F3>> reads "<<F3>>".
    QVERIFY(writeOfficeProfileRow(m_fixture->context().store(),
                                  {ContractFixture::officeName, u"1 Market Street"_s,
                                   u"Springfield"_s, u"555 0100"_s, std::nullopt, u" "_s}));
    ContractBodyEditor& editor = openBodyEditor();
    PreviewPane& pane = editor.preview();
    auto* box = editor.findChild<QPlainTextEdit*>(u"Text1"_s);
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, u" Ref <<F0>> here."_s);
    QVERIFY(settle(pane));
    ContractPreview& preview = const_cast<ContractPreview&>(*pane.preview());
    QVERIFY(preview.isSampleRecord());
    QVERIFY(!pane.findChild<QComboBox*>(u"cmbPreviewRecord"_s)->isEnabled());
    // With the placeholder filled by nothing, " Ref <<F0>> here." leaves two blanks in a row;
    // contractWords() collapses them, which gives the "Ref here." looked for.
    const QString words = joined(previewPages(preview));
    QVERIFY2(words.contains(u"made between the centre and <<F2>> <<F1>> of <<F3>>. Ref here."_s),
             qPrintable(words));

    // <<F0>> fills to nothing, and is marked where it stood with the check's finding.
    QList<PreviewMark> faults;
    for (const PreviewMark& mark : preview.marks()) {
        if (mark.kind == PreviewMark::Kind::Fault)
            faults << mark;
    }
    QCOMPARE(faults.size(), 1);
    QCOMPARE(faults.first().tag, PieceTag::opening());
    QVERIFY2(faults.first().note.contains(u"field"_s, Qt::CaseInsensitive),
             qPrintable(faults.first().note));
    // The note has to be found by position too: the centre of the marked area leads back to the
    // same text.
    QCOMPARE(preview.faultsAt(faults.first().page, faults.first().area.center()),
             QStringList{faults.first().note});
}

void TestContractPreview::longContractDoesNotBlockKeys()
{
    // The contract has to be long for its layout to overlap with key presses. A short one could be
    // finished before the next key, which would leave keysWhileLayingOut at 0.
    QVERIFY(writeType(50, 20));
    ContractBodyEditor& editor = openBodyEditor();
    PreviewPane& pane = editor.preview();
    QVERIFY(settle(pane));
    QVERIFY2(pane.preview()->pageCount() >= 50,
             qPrintable(QString::number(pane.preview()->pageCount())));

    auto* box = editor.findChild<QPlainTextEdit*>(u"Text1"_s);
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    const QString burst = u" the quick brown fox jumps over the lazy dog 0123456789"_s;
    int keysWhileLayingOut = 0;
    for (const QChar c : burst) {
        const auto* runner = pane.findChild<PreviewRunner*>();
        // Read just before the key is sent, so a count above zero means that keys were sent while
        // the runner was at work.
        if (runner->isBusy())
            ++keysWhileLayingOut;
        QTest::keyClick(box, c.toLatin1());
        // Long enough for the pause to end now and then, so that layouts start between keys.
        QTest::qWait(PreviewPane::debounceMs + 5);
    }
    QVERIFY(box->toPlainText().endsWith(burst));
    // Keys reached the box while a layout ran.
    QVERIFY(keysWhileLayingOut > 0);
    QVERIFY(settle(pane));
    QVERIFY(joined(previewPages(const_cast<ContractPreview&>(*pane.preview())))
                .contains(burst.simplified()));
}

void TestContractPreview::storeUnchangedWithoutSaving()
{
    QVERIFY(writeType(3, 2));
    const QString path = m_fixture->storePath();
    if (!QFileInfo(path).isFile())
        QSKIP("The store is not a file");
    // Includes the two side files of SQLite, since a write can sit in one of them before it
    // reaches the main file. A missing file adds nothing, while its name is added with the
    // contents, so even an empty side file that appears makes a difference.
    const auto bytes = [&path] {
        QByteArray all;
        for (const QString& name : {path, path + u"-wal"_s, path + u"-journal"_s}) {
            QFile file(name);
            if (file.open(QIODevice::ReadOnly))
                all += name.toUtf8() + ':' + file.readAll();
        }
        return all;
    };
    const QByteArray before = bytes();
    QVERIFY(!before.isEmpty());
    {
        ContractBodyEditor& editor = openBodyEditor();
        auto* box = editor.findChild<QPlainTextEdit*>(u"Text2"_s);
        box->setFocus();
        QTest::keyClicks(box, u"Not saved."_s);
        QVERIFY(settle(editor.preview()));
        editor.preview().pickAnswer(0, 2);
        QVERIFY(settle(editor.preview()));
        // Closing with unsaved edits asks a question, so the reply is queued first. The editor is
        // then destroyed before the files are read again, so that anything written on the way out
        // would show.
        m_fixture->ui().messageAnswers.enqueue(MessageResult::No);
        editor.close();
        m_bodyEditor.reset();
    }
    {
        QuestionEditorWindow window(m_fixture->context().store(), m_fixture->ui());
        window.preview().setShown(true);
        window.show();
        auto* caption = window.findChild<QLineEdit*>(u"txt1"_s);
        caption->setFocus();
        QTest::keyClicks(caption, u"Not saved"_s);
        QVERIFY(settle(window.preview()));
        m_fixture->ui().messageAnswers.enqueue(MessageResult::No);
        window.close();
    }
    // The pane was switched on after `before` was read, so this also requires that the remembered
    // choice is kept somewhere other than in these files.
    QCOMPARE(bytes(), before);
}

void TestContractPreview::shownChoiceIsRemembered()
{
    QVERIFY(writeType(1, 1));
    {
        ContractBodyEditor editor(m_fixture->context());
        QVERIFY(!editor.preview().isShown());
        // Taken while the pane is hidden: showing it has to widen the window.
        const int narrow = editor.width();
        editor.show();
        QAction* toggle = editor.findChild<QAction*>(u"actPreview"_s);
        QVERIFY(toggle);
        QCOMPARE(toggle->shortcut(), QKeySequence(Qt::Key_F8));
        toggle->trigger();
        QVERIFY(editor.preview().isShown());
        QVERIFY(editor.width() > narrow);
        QVERIFY(editor.findChild<QPushButton*>(u"cmdPreview"_s)->isChecked());
    }
    // The next editor, of either kind, opens with the pane shown.
    QuestionEditorWindow window(m_fixture->context().store(), m_fixture->ui());
    QVERIFY(window.preview().isShown());
    // This window has not been shown, so isVisible() would be false; isVisibleTo() tells whether
    // the pane would appear along with it.
    QVERIFY(window.findChild<QWidget*>(u"previewPane"_s)->isVisibleTo(&window));
    window.findChild<QPushButton*>(u"cmdPreview"_s)->click();
    QVERIFY(!window.preview().isShown());
    // The choice carries over in the other direction as well, from the question editor to the body
    // editor.
    ContractBodyEditor editor(m_fixture->context());
    QVERIFY(!editor.preview().isShown());
}

void TestContractPreview::helpDescribesThePreview()
{
    // The page and its picture come from the resources built into the program, so a missing entry
    // fails here. The F8 looked for is the shortcut that shownChoiceIsRemembered() checks on the
    // action.
    QFile help(u":/help/help.html"_s);
    QVERIFY(help.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(help.readAll());
    QVERIFY(text.contains(u"<a name=\"preview\"></a>"_s));
    QVERIFY(text.contains(u"<b>F8</b>"_s));
    QVERIFY(text.contains(u"<img src=\"editor-preview.png\""_s));
    QVERIFY(!QImage(u":/help/editor-preview.png"_s).isNull());
}

// Supplies main() with the QApplication that widgets need. The include after it brings in the
// meta-object code, necessary because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestContractPreview)
#include "tst_contractpreview.moc"
