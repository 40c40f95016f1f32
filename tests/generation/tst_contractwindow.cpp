#include "ContractFixture.h"
#include "ContractTypeFixture.h"
#include "PageCapture.h"
#include "PdfText.h"
#include "QuestionDialogDriver.h"
#include "WindowScript.h"
#include "common/Twips.h"
#include "generation/ContractLayout.h"
#include "generation/ContractWindow.h"
#include "generation/PainterSurface.h"
#include "store/ContractTypeTables.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class CountingOwner final : public ContractOwner {
public:
    explicit CountingOwner(QWidget* window = nullptr) : m_window(window) {}
    void nextRecord() override
    {
        ++calls;
        hiddenWhenTold = m_window && !m_window->isVisible();
    }
    int calls = 0;
    bool hiddenWhenTold = false;

private:
    QWidget* m_window;
};

const QString closeQuestion = u"Do you want to close this contract (Fees Contract)?"_s;

} // namespace

class TestContractWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controls();
    void onePageContract();
    void pagingToTheLastPageAndBack();
    void pagesDrawWhatTheirRunRead();
    void resizeShowsPageOneAgain();
    void refreshCaption();
    void firstPagesShowBeforeTheRestIsLaidOut();
    void emptyRecordFileShowsAnEmptyPage();
    void aResizeDuringARunIsLaidOutAfterIt();
    void closing_data();
    void closing();
    void showingAgainLaysOutTheNextPass();
    void saveWaitsForItsHandler();
    void everyCommandHasItsWords();
    void everyKeyPressCounts();
    void statusLineFades();
    void newWindowOpensClearOfAnOpenOne();
    void cancellingAnExportKeepsWholeFiles();
    void exportsWriteTheRecordsTheWindowHolds_data();
    void exportsWriteTheRecordsTheWindowHolds();
    void changeAnswersOpensOnTheAnswersInUse();
    void cancelHalfWayChangesNothing_data();
    void cancelHalfWayChangesNothing();
    void noChangeWhileARunIsInProgress();

private:
    // A window over a contract of `questions` rows of `clauseLines` clauses, shown.
    ContractWindow& openWindow(int questions, int clauseLines,
                               const QStringList& lines = {ContractFixture::records.at(0)});
    // A window over "Fees" with the questions Days, Meals and Hours, each offering the answers
    // A, B and C, whose body texts have `clauseLines` lines each; answered `answers`, shown.
    ContractWindow& openAnsweredWindow(const QList<Answer>& answers, int clauseLines = 1);
    // Runs Change Answers from its key while `script` drives the question dialog; false when the
    // dialog did not come as the script expected.
    bool changeAnswers(WindowScript& script);
    int pageCount() const;
    QPushButton* button(const QString& name) const;

    std::unique_ptr<ContractFixture> m_fixture;
    std::unique_ptr<ContractWindow> m_window;
};

void TestContractWindow::init()
{
    m_fixture = std::make_unique<ContractFixture>();
    QVERIFY(m_fixture->isReady());
}

void TestContractWindow::cleanup()
{
    m_window.reset();
    m_fixture.reset();
}

ContractWindow& TestContractWindow::openWindow(int questions, int clauseLines,
                                               const QStringList& lines)
{
    [&] { QVERIFY(m_fixture->writeContractType(questions, clauseLines)); }();
    m_window = std::make_unique<ContractWindow>(m_fixture->context());
    [&] { QVERIFY(m_fixture->prepare(*m_window, lines, questions)); }();
    m_window->show();
    return *m_window;
}

ContractWindow& TestContractWindow::openAnsweredWindow(const QList<Answer>& answers,
                                                       int clauseLines)
{
    [&] {
        QVERIFY(m_fixture->writeContractType(0, 0));
        Store& store = m_fixture->context().store();
        const QStringList questions{u"Days"_s, u"Meals"_s, u"Hours"_s};
        for (int q = 1; q <= questions.size(); ++q) {
            const QString& question = questions.at(q - 1);
            QStringList clauses;
            for (int line = 1; line <= clauseLines; ++line)
                clauses << u"%1 clause %2: the parent agrees to the terms set out here."_s.arg(
                    question, QString::number(line));
            QVERIFY(writeContractRow(store, ContractFixture::type, q, question,
                                     {question + u" A"_s, question + u" B"_s, question + u" C"_s},
                                     clauses.join(u"\r\n"_s)));
        }
    }();
    m_window = std::make_unique<ContractWindow>(m_fixture->context());
    [&] { QVERIFY(m_fixture->prepare(*m_window, {ContractFixture::records.at(0)}, 0)); }();
    m_window->state().setChosenAnswers(answers);
    m_window->show();
    return *m_window;
}

bool TestContractWindow::changeAnswers(WindowScript& script)
{
    m_window->activateWindow();
    if (!QTest::qWaitForWindowActive(m_window.get()))
        return false;
    script.start();
    // The window's key, as the user presses it.
    QTest::keyClick(m_window.get(), Qt::Key_R, Qt::ControlModifier);
    script.stop();
    return !script.timedOut() && script.finished();
}

int TestContractWindow::pageCount() const
{
    int pages = 0;
    while (m_window->state().pageStart(pages))
        ++pages;
    return pages;
}

QPushButton* TestContractWindow::button(const QString& name) const
{
    return m_window->findChild<QPushButton*>(name);
}

void TestContractWindow::controls()
{
    ContractWindow& window = openWindow(1, 1);
    QCOMPARE(window.objectName(), u"conform"_s);
    QVERIFY(window.isWindow());

    const QStringList names{u"cmdnext"_s,  u"cmdprev"_s, u"cmdrefresh"_s,
                            u"cmdprint"_s, u"cmdsave"_s, u"cmdClose"_s};
    const QStringList captions{u"Next Page"_s, u"Previous Page"_s, u"Refresh"_s,
                               u"Print"_s,     u"Save"_s,          u"Close"_s};
    const qreal dpi = window.logicalDpiX();
    int previousRight = -1;
    for (qsizetype i = 0; i < names.size(); ++i) {
        QPushButton* b = button(names.at(i));
        QVERIFY2(b, qPrintable(names.at(i)));
        QCOMPARE(b->text(), captions.at(i));
        // One row, in this order, none overlapping the next, all at the same height and size.
        QVERIFY2(b->x() >= previousRight, qPrintable(names.at(i)));
        previousRight = b->geometry().right();
        QCOMPARE(b->y(), button(names.at(0))->y());
        QCOMPARE(b->width(), twipsToPixels(1425, dpi));
        QVERIFY(b->font().bold());
        // Print, Save and Close carry the larger font.
        QCOMPARE(b->font().pointSizeF() > 9, i >= 3);
    }
    // The row lies at the bottom, inside the window.
    QVERIFY(button(u"cmdClose"_s)->geometry().bottom() < window.height());
    QVERIFY(button(u"cmdClose"_s)->geometry().right() < window.width());
    QVERIFY(window.height() - button(u"cmdnext"_s)->geometry().bottom() < twipsToPixels(300, dpi));
    // It keeps the platform's margins.
    const QStyle* style = window.style();
    QVERIFY(button(u"cmdnext"_s)->x() >=
            style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &window));
    QVERIFY(window.height() - 1 - button(u"cmdnext"_s)->geometry().bottom() >=
            style->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, &window));
    QVERIFY(window.width() - 1 - button(u"cmdClose"_s)->geometry().right() >=
            style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, &window));

    QCOMPARE(window.contextMenuPolicy(), Qt::ActionsContextMenu);

    // The page is the window's client area, measured in twips at the screen's resolution.
    QCOMPARE(window.pageSizeInTwips().width(), window.width() * 1440.0 / dpi);
}

void TestContractWindow::onePageContract()
{
    ContractWindow& window = openWindow(1, 1);
    QCOMPARE(pageCount(), 1);
    QCOMPARE(window.shownPage(), 0);
    QVERIFY(!button(u"cmdnext"_s)->isEnabled());
    QVERIFY(!button(u"cmdprev"_s)->isEnabled());

    const QStringList texts = shownPageTexts(*m_window);
    QCOMPARE(texts.value(0), ContractFixture::officeName);
    QVERIFY(texts.contains(u"AGREEMENT"_s));
    QVERIFY(texts.contains(u"This agreement is made between the centre and Jane Smith of 12 Oak "
                           "Street."_s));
    QVERIFY(texts.contains(u"Page:  1"_s));
    QVERIFY(ContractFixture::dateTexts().contains(texts.constLast()));

    // Paging where there is no page changes nothing.
    window.nextPage();
    window.previousPage();
    QCOMPARE(window.shownPage(), 0);
}

void TestContractWindow::pagingToTheLastPageAndBack()
{
    ContractWindow& window = openWindow(8, 6);
    const int pages = pageCount();
    QVERIFY2(pages >= 4, qPrintable(QString::number(pages)));
    QPushButton* next = button(u"cmdnext"_s);
    QPushButton* prev = button(u"cmdprev"_s);
    QVERIFY(next->isEnabled());
    QVERIFY(!prev->isEnabled());

    QStringList firstLines;
    for (int page = 1; page < pages; ++page) {
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(window.shownPage(), page);
        QVERIFY(prev->isEnabled());
        QCOMPARE(next->isEnabled(), page < pages - 1);
        const QStringList texts = shownPageTexts(*m_window);
        QVERIFY(texts.contains(u"Page:  %1"_s.arg(page + 1)));
        // Pages after the first of a record carry no header.
        QVERIFY(!texts.contains(u"AGREEMENT"_s));
        firstLines << texts.value(0);
    }
    // Every page begins with other text.
    QCOMPARE(QSet<QString>(firstLines.cbegin(), firstLines.cend()).size(), firstLines.size());
    // Next Page on the last page goes nowhere.
    window.nextPage();
    QCOMPARE(window.shownPage(), pages - 1);

    for (int page = pages - 2; page >= 0; --page) {
        QTest::mouseClick(prev, Qt::LeftButton);
        QCOMPARE(window.shownPage(), page);
        QVERIFY(next->isEnabled());
        QCOMPARE(prev->isEnabled(), page > 0);
    }
    QVERIFY(shownPageTexts(*m_window).contains(u"AGREEMENT"_s));

    // The keyboard pages too.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_PageDown);
    QTRY_COMPARE(window.shownPage(), 1);
    QTest::keyClick(&window, Qt::Key_PageUp);
    QTRY_COMPARE(window.shownPage(), 0);
}

void TestContractWindow::pagesDrawWhatTheirRunRead()
{
    ContractWindow& window = openWindow(8, 6);
    QVERIFY(pageCount() >= 2);
    window.nextPage();
    const QStringList shown = shownPageTexts(window);
    QVERIFY(shown.contains(u"Page:  2"_s));

    // The type is deleted at another workstation while the contract is on show: its pages still
    // hold the text their page table was measured on, until the next refresh.
    QVERIFY(dropContractTypeTable(m_fixture->context().store(), ContractFixture::type));
    window.previousPage();
    window.nextPage();
    QCOMPARE(shownPageTexts(window), shown);
}

void TestContractWindow::resizeShowsPageOneAgain()
{
    ContractWindow& window = openWindow(8, 6);
    QVERIFY(pageCount() >= 4);
    window.nextPage();
    window.nextPage();
    QCOMPARE(window.shownPage(), 2);
    const int pagesBefore = pageCount();

    window.resize(window.width() + 200, window.height() + 300);
    QCOMPARE(window.shownPage(), 0);
    QVERIFY(!button(u"cmdprev"_s)->isEnabled());
    QVERIFY(button(u"cmdnext"_s)->isEnabled());
    // The taller page holds more lines: fewer pages.
    QVERIFY(pageCount() < pagesBefore);
    QVERIFY(shownPageTexts(*m_window).contains(u"AGREEMENT"_s));
    // The buttons follow the edges.
    QCOMPARE(button(u"cmdClose"_s)->geometry().right() + 1 +
                 twipsToPixels(1680 - 1425, window.logicalDpiX()),
             window.width());
}

void TestContractWindow::refreshCaption()
{
    ContractWindow& window = openWindow(8, 6);
    QCOMPARE(window.windowTitle(), u"Fees Contract"_s);
    window.nextPage();

    QSignalSpy titles(&window, &QWidget::windowTitleChanged);
    QTest::mouseClick(button(u"cmdrefresh"_s), Qt::LeftButton);
    QCOMPARE(titles.size(), 2);
    QCOMPARE(titles.at(0).at(0).toString(), u"Refreshing Contract ..."_s);
    QCOMPARE(titles.at(1).at(0).toString(), u"Fees Contract"_s);
    QCOMPARE(window.shownPage(), 0);
}

void TestContractWindow::firstPagesShowBeforeTheRestIsLaidOut()
{
    QStringList lines;
    for (int i = 1; i <= 40; ++i)
        lines << u"Family%1,Child%1,%1 Long Road"_s.arg(i);
    ContractWindow& window = openWindow(8, 6, lines);

    // Shown with its first records laid out, not all of them.
    QVERIFY(!window.isLaidOut());
    const int early = pageCount();
    QVERIFY2(early >= 2, qPrintable(QString::number(early)));
    QCOMPARE(window.windowTitle(), u"Refreshing Contract ..."_s);
    const QStringList firstPage = shownPageTexts(window);
    QVERIFY(firstPage.contains(u"AGREEMENT"_s));
    QVERIFY(firstPage.contains(u"Page:  1"_s));
    // The page area paints it: text on white.
    QWidget* pageArea = window.findChild<QWidget*>(u"pageArea"_s);
    QVERIFY(pageArea);
    const QImage painted = pageArea->grab().toImage();
    int dark = 0;
    for (int y = 0; y < painted.height(); y += 2)
        for (int x = 0; x < painted.width(); x += 2)
            dark += painted.pixelColor(x, y).lightness() < 128;
    QVERIFY(dark > 100);

    // The last page laid out so far has no next page yet; once the rest is laid out it has.
    for (int page = 1; page < early; ++page)
        window.nextPage();
    QCOMPARE(window.shownPage(), early - 1);
    QVERIFY(!button(u"cmdnext"_s)->isEnabled());
    const QStringList lastEarlyPage = shownPageTexts(window);

    QTRY_VERIFY(window.isLaidOut());
    QCOMPARE(window.windowTitle(), u"Fees Contract"_s);
    const int pages = pageCount();
    QVERIFY(pages > early);
    QCOMPARE(window.state().pageStart(pages - 1)->record, 39);
    QCOMPARE(window.shownPage(), early - 1);
    QVERIFY(button(u"cmdnext"_s)->isEnabled());
    // The pages shown early hold the same text as they do now.
    QCOMPARE(shownPageTexts(window), lastEarlyPage);
    window.firstPage();
    QCOMPARE(shownPageTexts(window), firstPage);

    // The table laid out in steps is the one a run in one go gives.
    const PageStartTable inSteps = window.state().pageStarts();
    {
        PainterSurface surface(OutputSurface::Kind::Window, window.pageSizeInTwips());
        AppContext& context = m_fixture->context();
        QVERIFY(buildContract(window.state(), context.store(), context.today(),
                              context.exportConfigured(), surface));
    }
    QCOMPARE(window.state().pageStarts(), inSteps);

    // A refresh, then Last Page at once (the End key): the rest is laid out first.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.refresh();
    QVERIFY(!window.isLaidOut());
    QTest::keyClick(&window, Qt::Key_End);
    QVERIFY(window.isLaidOut());
    QCOMPARE(window.shownPage(), pages - 1);
    QVERIFY(shownPageTexts(window).contains(u"Page:  %1"_s.arg(pages)));
}

void TestContractWindow::emptyRecordFileShowsAnEmptyPage()
{
    ContractWindow& window = openWindow(2, 2, {});
    QCOMPARE(pageCount(), 0);
    QVERIFY(!button(u"cmdnext"_s)->isEnabled());
    QVERIFY(!button(u"cmdprev"_s)->isEnabled());
    QVERIFY(shownPageTexts(*m_window).isEmpty());
    window.nextPage();
    QCOMPARE(window.shownPage(), 0);
    // The page area paints without a page to draw.
    QVERIFY(!window.grab().isNull());
}

void TestContractWindow::aResizeDuringARunIsLaidOutAfterIt()
{
    // Refresh over three records of which the second is malformed: the run shows a message, and
    // the window is resized while the message shows. The run goes on undisturbed, and the new
    // size is laid out once after it.
    ContractWindow& window = openWindow(8, 6);
    QVERIFY(window.state()
                .writeRecordFile(
                    {ContractFixture::records.at(0), u"Brown,\""_s, ContractFixture::records.at(2)})
                .ok());
    const QSize grown = window.size() + QSize(240, 160);
    int resizes = 0;
    m_fixture->ui().whileMessageShows = [&](const ScriptedUiServices::Message&) {
        window.resize(grown);
        resizes += window.size() == grown;
    };

    QTest::mouseClick(button(u"cmdrefresh"_s), Qt::LeftButton);
    m_fixture->ui().whileMessageShows = nullptr;
    QCOMPARE(resizes, 1);
    QCOMPARE(m_fixture->ui().messages.size(), 1);
    QCOMPARE(window.windowTitle(), u"Fees Contract"_s);
    QCOMPARE(window.shownPage(), 0);

    // Laid out at the new size: the same table as a fresh layout gives, every page of the first
    // record only (after the malformed record no record is read any more).
    const PageStartTable afterRun = window.state().pageStarts();
    QVERIFY(pageCount() >= 2);
    for (int page = 0; page < pageCount(); ++page)
        QCOMPARE(window.state().pageStart(page)->record, 0);
    window.refresh();
    QCOMPARE(window.state().pageStarts(), afterRun);
    QCOMPARE(m_fixture->ui().messages.size(), 1);
}

void TestContractWindow::closing_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<bool>("owned");
    QTest::addColumn<QList<MessageResult>>("answers");
    QTest::addColumn<bool>("closes");

    QTest::newRow("Close button asks nothing") << true << true << QList<MessageResult>{} << true;
    QTest::newRow("frame, Yes") << false << true << QList<MessageResult>{MessageResult::Yes}
                                << true;
    QTest::newRow("frame, No") << false << true << QList<MessageResult>{MessageResult::No} << false;
    QTest::newRow("without an owner") << true << false << QList<MessageResult>{} << true;
}

void TestContractWindow::closing()
{
    QFETCH(bool, byButton);
    QFETCH(bool, owned);
    QFETCH(QList<MessageResult>, answers);
    QFETCH(bool, closes);

    ContractWindow& window = openWindow(8, 6);
    CountingOwner owner(&window);
    if (owned)
        window.state().setOwner(&owner);
    window.nextPage();
    const QString recordFile = window.state().recordFilePath();
    QVERIFY(QFile::exists(recordFile));
    for (MessageResult answer : answers)
        m_fixture->ui().messageAnswers.enqueue(answer);

    if (byButton)
        QTest::mouseClick(button(u"cmdClose"_s), Qt::LeftButton);
    else
        window.close();

    const auto& messages = m_fixture->ui().messages;
    if (byButton) {
        QVERIFY(messages.isEmpty());
    } else {
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).text, closeQuestion);
        QCOMPARE(messages.at(0).title, u"Exit Warning!"_s);
        QCOMPARE(messages.at(0).buttons, MessageButtons::YesNo);
        QCOMPARE(messages.at(0).icon, MessageIcon::Question);
    }
    QCOMPARE(m_fixture->ui().unanswered, 0);

    QCOMPARE(window.isVisible(), !closes);
    QCOMPARE(QFile::exists(recordFile), !closes);
    QCOMPARE(owner.calls, closes && owned ? 1 : 0);
    if (closes && owned)
        QVERIFY(owner.hiddenWhenTold);
    if (!closes) {
        // Everything as it was.
        QCOMPARE(window.shownPage(), 1);
        QCOMPARE(window.state().recordFilePath(), recordFile);
        QVERIFY(button(u"cmdprev"_s)->isEnabled());
    }
    // The window is kept for the record loop's next pass.
    QVERIFY(!window.testAttribute(Qt::WA_DeleteOnClose));
}

void TestContractWindow::showingAgainLaysOutTheNextPass()
{
    ContractWindow& window = openWindow(8, 6);
    CountingOwner owner;
    window.state().setOwner(&owner);
    window.nextPage();
    QTest::mouseClick(button(u"cmdClose"_s), Qt::LeftButton);
    QCOMPARE(owner.calls, 1);

    // The record loop's next pass: another record in a new file, the same window shown again.
    QVERIFY(window.state().writeRecordFile({ContractFixture::records.at(1)}));
    window.show();
    QCOMPARE(window.shownPage(), 0);
    QVERIFY(shownPageTexts(*m_window).contains(
        u"This agreement is made between the centre and Tom Brown of 3 "
        "Elm Road."_s));
    QVERIFY(m_fixture->ui().messages.isEmpty());
    QTest::mouseClick(button(u"cmdClose"_s), Qt::LeftButton);
    QCOMPARE(owner.calls, 2);
}

void TestContractWindow::saveWaitsForItsHandler()
{
    ContractWindow& window = openWindow(1, 1);
    QPushButton* save = button(u"cmdsave"_s);
    QVERIFY(!save->isEnabled());
    ContractWindow* saved = nullptr;
    window.setSaveHandler([&](ContractWindow& w) { saved = &w; });
    QVERIFY(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(saved, &window);
}

void TestContractWindow::everyCommandHasItsWords()
{
    ContractWindow& window = openWindow(1, 1);
    // The context menu lists the window's actions: each with its words and its key.
    QStringList entries;
    for (const QAction* action : window.actions()) {
        if (action->isSeparator())
            continue;
        QVERIFY2(!action->text().isEmpty(), qPrintable(action->shortcut().toString()));
        entries << u"%1 (%2)"_s.arg(action->text(), action->shortcut().toString());
    }
    QCOMPARE(entries, (QStringList{u"Next Page (PgDown)"_s, u"Previous Page (PgUp)"_s,
                                   u"First Page (Home)"_s, u"Last Page (End)"_s, u"Refresh (F5)"_s,
                                   u"Print... (Ctrl+P)"_s, u"Print Preview... (Ctrl+Shift+P)"_s,
                                   u"Export PDF... (Ctrl+E)"_s,
                                   u"Export for Editing (ODT)... (Ctrl+Shift+E)"_s,
                                   u"Change Answers... (Ctrl+R)"_s, u"Save... (Ctrl+S)"_s}));
    QCOMPARE(window.findChild<QAction*>(u"actChangeAnswers"_s)->text(), u"Change Answers..."_s);
}

void TestContractWindow::everyKeyPressCounts()
{
    ContractWindow& window = openWindow(8, 6);
    const int pages = pageCount();
    QVERIFY2(pages >= 4, qPrintable(QString::number(pages)));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Three presses in quick succession move three pages, with no event loop between them.
    QTest::keyClick(&window, Qt::Key_PageDown);
    QTest::keyClick(&window, Qt::Key_PageDown);
    QTest::keyClick(&window, Qt::Key_PageDown);
    QCOMPARE(window.shownPage(), 3);
    QTest::keyClick(&window, Qt::Key_End);
    QCOMPARE(window.shownPage(), pages - 1);
    QVERIFY(!button(u"cmdnext"_s)->isEnabled());
    QTest::keyClick(&window, Qt::Key_PageUp);
    QCOMPARE(window.shownPage(), pages - 2);
    QTest::keyClick(&window, Qt::Key_Home);
    QCOMPARE(window.shownPage(), 0);
    QVERIFY(!button(u"cmdprev"_s)->isEnabled());
    QVERIFY(shownPageTexts(window).contains(u"AGREEMENT"_s));
}

void TestContractWindow::statusLineFades()
{
    ContractWindow& window = openWindow(1, 1);
    auto* status = window.findChild<QLabel*>(u"lblStatus"_s);
    QVERIFY(status);
    window.showStatus(u"Saved as \"Smith\"."_s);
    QCOMPARE(status->text(), u"Saved as \"Smith\"."_s);
    QVERIFY(status->isVisible());
    // Just above the button row, inside the window.
    QVERIFY(status->geometry().bottom() < button(u"cmdnext"_s)->geometry().top());
    QVERIFY(status->geometry().bottom() > button(u"cmdnext"_s)->geometry().top() - 30);
    QVERIFY(window.rect().contains(status->geometry()));
    // It goes by itself after a few seconds.
    auto* timer = window.findChild<QTimer*>();
    QVERIFY(timer && timer->isActive() && timer->isSingleShot());
    QVERIFY(timer->interval() >= 3000);
    timer->stop();
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    QVERIFY(status->text().isEmpty());
}

void TestContractWindow::newWindowOpensClearOfAnOpenOne()
{
    ContractWindow& first = openWindow(1, 1);
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    ContractWindow second(m_fixture->context());
    QVERIFY(m_fixture->prepare(second, {ContractFixture::records.at(1)}, 1));
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    QVERIFY2((second.pos() - first.pos()).manhattanLength() >= 32,
             qPrintable(u"%1,%2 against %3,%4"_s.arg(second.x())
                            .arg(second.y())
                            .arg(first.x())
                            .arg(first.y())));
}

void TestContractWindow::cancellingAnExportKeepsWholeFiles()
{
    QStringList lines;
    for (int i = 1; i <= 24; ++i)
        lines << u"Family%1,Child%1,%1 Long Road"_s.arg(i);
    ContractWindow& window = openWindow(2, 30, lines);
    const QString out = QDir(m_fixture->folder()).filePath(u"out"_s);
    QVERIFY(QDir().mkpath(out));
    ScriptedUiServices& ui = m_fixture->ui();
    ui.folderAnswers.enqueue(out);
    ui.cancelAtStep = 1;

    auto* exportPdf = window.findChild<QAction*>(u"actExportPdf"_s);
    QVERIFY(exportPdf);
    exportPdf->trigger();

    QCOMPARE(ui.progressTitles, QStringList{u"Export PDF"_s});
    // Two workers write at once, so the first contract to start may be either of the first two.
    static const QRegularExpression firstTwo(u"^Writing contract ([12]) of 24: .*Child\\1 Family\\1"_s);
    QVERIFY2(firstTwo.match(ui.progressSteps.value(0)).hasMatch(),
             qPrintable(ui.progressSteps.value(0)));
    const QStringList files = QDir(out).entryList(QDir::Files | QDir::Hidden);
    QVERIFY2(!files.isEmpty() && files.size() < lines.size(), qPrintable(files.join(u", "_s)));
    for (const QString& file : files) {
        const PdfText pdf = readPdfTextFile(QDir(out).filePath(file));
        QVERIFY2(pdf.valid, qPrintable(file));
        QVERIFY2(ContractFixture::dateTexts().contains(pdf.lines().constLast()), qPrintable(file));
    }
    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages.constFirst().text,
             u"The export was cancelled. %1 PDF files were written to %2."_s.arg(
                 QString::number(files.size()), QDir::toNativeSeparators(out)));
}

void TestContractWindow::exportsWriteTheRecordsTheWindowHolds_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::newRow("PDF") << u"actExportPdf"_s << u"PDF"_s << u"Export PDF"_s;
    QTest::newRow("ODT") << u"actExportOdt"_s << u"ODT"_s << u"Export for Editing"_s;
}

void TestContractWindow::exportsWriteTheRecordsTheWindowHolds()
{
    QFETCH(QString, action);
    QFETCH(QString, kind);
    QFETCH(QString, title);

    // The window holds its records: a record file removed behind its back (a cleaner of the
    // temporary folder) neither loses the contracts nor says that there are none.
    ContractWindow& window = openWindow(2, 3, ContractFixture::records);
    QVERIFY(QFile::remove(window.state().recordFilePath()));
    const QString out = QDir(m_fixture->folder()).filePath(u"out"_s);
    QVERIFY(QDir().mkpath(out));
    ScriptedUiServices& ui = m_fixture->ui();
    ui.messages.clear();
    ui.folderAnswers.enqueue(out);

    auto* command = window.findChild<QAction*>(action);
    QVERIFY(command);
    command->trigger();

    const QStringList files = QDir(out).entryList(QDir::Files);
    QCOMPARE(files.size(), ContractFixture::records.size());
    QCOMPARE(ui.messageTexts(),
             QStringList{u"%1 %2 files were written to %3."_s.arg(
                 QString::number(files.size()), kind, QDir::toNativeSeparators(out))});
    QCOMPARE(ui.messages.constFirst().title, title);
}

void TestContractWindow::changeAnswersOpensOnTheAnswersInUse()
{
    // The whole contract on one page, so its page texts are all of its text.
    ContractWindow& window = openAnsweredWindow({2, 1, 3});
    QCOMPARE(pageCount(), 1);
    const QStringList before = shownPageTexts(window);
    QVERIFY(before.contains(u"Meals A chosen."_s));

    // Each question opens on the answer in use, with the focus on it: Enter keeps it. The second
    // answer is changed to C.
    QList<int> opened;
    QList<bool> focused;
    WindowScript script;
    for (int q = 1; q <= 3; ++q) {
        script.whenTitled(u"question1"_s, u"Question %1"_s.arg(q), [&, q](QWidget* dialog) {
            const int chosen = chosenOption(dialog);
            opened << chosen;
            focused << (chosen > 0 && dialog->focusWidget() == option(dialog, chosen));
            if (q == 2)
                option(dialog, 3)->click();
            pressEnter(dialog);
        });
    }
    QVERIFY(changeAnswers(script));
    QCOMPARE(opened, (QList<int>{2, 1, 3}));
    QCOMPARE(focused, (QList<bool>{true, true, true}));

    // The contract is laid out again from page 1 with the new answer; its text changes in that
    // answer's text and nowhere else.
    QCOMPARE(window.state().chosenAnswers(), (QList<Answer>{2, 3, 3}));
    QCOMPARE(window.shownPage(), 0);
    QCOMPARE(window.windowTitle(), u"Fees Contract"_s);
    QStringList expected = before;
    expected.replace(expected.indexOf(u"Meals A chosen."_s), u"Meals C chosen."_s);
    QCOMPARE(shownPageTexts(window), expected);
    QVERIFY(m_fixture->ui().messages.isEmpty());
    QVERIFY(window.state().answersChanged);
}

void TestContractWindow::cancelHalfWayChangesNothing_data()
{
    QTest::addColumn<int>("question");
    QTest::addColumn<bool>("byCloseBox");

    QTest::newRow("Cancel at the first question") << 1 << false;
    QTest::newRow("Cancel at the second question") << 2 << false;
    QTest::newRow("close box at the last question") << 3 << true;
}

void TestContractWindow::cancelHalfWayChangesNothing()
{
    QFETCH(int, question);
    QFETCH(bool, byCloseBox);

    ContractWindow& window = openAnsweredWindow({2, 1, 3}, 12);
    QVERIFY2(pageCount() >= 3, qPrintable(QString::number(pageCount())));
    window.nextPage();
    const QList<Answer> answers = window.state().chosenAnswers();
    const PageStartTable pages = window.state().pageStarts();
    const QStringList texts = shownPageTexts(window);
    const QString recordFile = window.state().recordFilePath();
    QSignalSpy titles(&window, &QWidget::windowTitleChanged);

    // Other answers are chosen on the way; the walk ends before the last OK.
    WindowScript script;
    for (int q = 1; q <= question; ++q) {
        script.whenTitled(u"question1"_s, u"Question %1"_s.arg(q), [=](QWidget* dialog) {
            option(dialog, chosenOption(dialog) % 3 + 1)->click();
            if (q < question)
                clickOk(dialog);
            else if (byCloseBox)
                dialog->close();
            else
                dialog->findChild<QPushButton*>(u"cmdCancel"_s)->click();
        });
    }
    QVERIFY(changeAnswers(script));

    // Exactly as it was, and not even laid out again.
    QCOMPARE(window.state().chosenAnswers(), answers);
    QCOMPARE(window.state().pageStarts(), pages);
    QCOMPARE(window.shownPage(), 1);
    QCOMPARE(window.state().recordFilePath(), recordFile);
    QCOMPARE(shownPageTexts(window), texts);
    QCOMPARE(titles.size(), 0);
    QVERIFY(!window.state().answersChanged);
    QVERIFY(m_fixture->ui().messages.isEmpty());
    QVERIFY(window.isVisible());
}

void TestContractWindow::noChangeWhileARunIsInProgress()
{
    // A malformed second record shows a message during the layout; Change Answers pressed then
    // asks nothing and changes nothing.
    ContractWindow& window = openAnsweredWindow({2, 1, 3});
    QVERIFY(window.state().writeRecordFile({ContractFixture::records.at(0), u"Brown,\""_s}));
    int dialogs = 0;
    WindowScript script;
    script.whenShown(u"question1"_s, [&](QWidget* dialog) {
        ++dialogs;
        dialog->close();
    });
    script.start();
    m_fixture->ui().whileMessageShows = [&](const ScriptedUiServices::Message&) {
        window.changeAnswers();
    };
    window.refresh();
    m_fixture->ui().whileMessageShows = nullptr;
    script.stop();
    QCOMPARE(dialogs, 0);
    QCOMPARE(m_fixture->ui().messages.size(), 1);
    QCOMPARE(window.state().chosenAnswers(), (QList<Answer>{2, 1, 3}));
}

QTEST_MAIN(TestContractWindow)
#include "tst_contractwindow.moc"
