/*
 * Drives the find and replace dialog through its real controls, over a store that is filled anew
 * before each test function and data row. Controls are reached by object name, so renaming one in
 * the dialog or the main window breaks these tests. One test compares the hit tree, the ticks and
 * the outcome text with the rows left in the store. Another opens hits of several kinds and reads
 * the selection in the modal window that comes up, and the last starts from the menu actions.
 */
#include "ContractTypeFixture.h"
#include "StoreFixture.h"
#include "authoring/FindReplaceDialog.h"
#include "shell/MainWindow.h"
#include "store/ContractTypeTables.h"
#include "store/Store.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

// Edit > Find and Replace: the hits listed under their types, ticked or not, replaced, and opened
// in their editor.
class TestFindReplaceWindow : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsUnticksAndReplaces();
    void opensTheEditorOnAHit_data();
    void opensTheEditorOnAHit();
    void editMenuOpensIt();

private:
    // Types "Fees" and "Casual", each a question "Pay $310?" with answers, body text and opening
    // text naming $310 as well.
    void writeTypes();
    // `place` is the text of the hit's first two columns joined by a colon and a blank, such as
    // "Fees: opening text". The item belongs to the dialog's tree; the result is null when no hit
    // matches.
    QTreeWidgetItem* hitItem(const FindReplaceDialog& dialog, const QString& place) const;
};

void TestFindReplaceWindow::init()
{
    QVERIFY(setUpFixture());
    // A QVERIFY that fails in here returns from writeTypes() alone, but the failure is recorded,
    // and Qt Test then leaves the test function out.
    writeTypes();
}

void TestFindReplaceWindow::cleanup()
{
    tearDownFixture();
}

void TestFindReplaceWindow::writeTypes()
{
    // Three hits for each type: the opening text in row 0, question 2 and the body text after it.
    // Row 1 has none. Fees is written first, so the order Casual, Fees in the dialog does not come
    // from the order of writing.
    for (const QString& type : {u"Fees"_s, u"Casual"_s}) {
        QVERIFY(createContractType(*m_store, type));
        QVERIFY(writeContractRow(*m_store, type, 0, std::nullopt, {}, u"Fee: $310."_s));
        QVERIFY(writeContractRow(*m_store, type, 1, u"Weekly?"_s, {u"Yes"_s, u"No"_s},
                                 u"Nothing here."_s));
        // The line break puts the hit on the second line of the body text, which shows that the
        // dialog quotes just that line and that replacing keeps the CR LF.
        QVERIFY(writeContractRow(*m_store, type, 2, u"Pay $310?"_s, {u"Yes"_s, u"No"_s},
                                 u"Line one.\r\nThen $310 is due."_s));
    }
}

QTreeWidgetItem* TestFindReplaceWindow::hitItem(const FindReplaceDialog& dialog,
                                                const QString& place) const
{
    auto* list = dialog.findChild<QTreeWidget*>(u"lstHits"_s);
    for (int t = 0; list && t < list->topLevelItemCount(); ++t) {
        QTreeWidgetItem* type = list->topLevelItem(t);
        for (int h = 0; h < type->childCount(); ++h) {
            if (type->child(h)->text(0) + u": "_s + type->child(h)->text(1) == place)
                return type->child(h);
        }
    }
    return nullptr;
}

void TestFindReplaceWindow::listsUnticksAndReplaces()
{
    FindReplaceDialog dialog(*m_context, FindStart::Replace);
    dialog.findChild<QPlainTextEdit*>(u"txtFind"_s)->setPlainText(u"$310"_s);
    dialog.findChild<QPlainTextEdit*>(u"txtReplace"_s)->setPlainText(u"$330"_s);
    QTest::mouseClick(dialog.findChild<QPushButton*>(u"cmdFind"_s), Qt::LeftButton);

    auto* list = dialog.findChild<QTreeWidget*>(u"lstHits"_s);
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(0)->text(0), u"Casual (3 hits)"_s);
    QCOMPARE(list->topLevelItem(1)->text(0), u"Fees (3 hits)"_s);
    QCOMPARE(dialog.findChild<QLabel*>(u"lblCounts"_s)->text(),
             u"6 hits in 2 contract types: Casual (3 hits), Fees (3 hits)."_s);
    // One flag per hit in the order listed, the type rows not counted: 0 to 2 are Casual's, 3 to 5
    // are Fees's.
    QCOMPARE(dialog.ticked(), QList<bool>(6, true));
    QTreeWidgetItem* body = hitItem(dialog, u"Fees: body text after question 2"_s);
    QVERIFY(body);
    // Columns 2 and 3 hold the hit's line before and after the replacement, with the hit between
    // guillemets.
    QCOMPARE(body->text(2), u"Then «$310» is due."_s);
    QCOMPARE(body->text(3), u"Then «$330» is due."_s);

    // Unticking a type unticks its hits; one of them ticked again.
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    hitItem(dialog, u"Casual: opening text"_s)->setCheckState(0, Qt::Checked);
    // Unticking Casual clears flags 0 to 2, ticking its opening text sets flag 0 again, and Fees
    // keeps its three: 1 + 3 = 4 replacements.
    QCOMPARE(dialog.ticked(), (QList<bool>{true, false, false, true, true, true}));

    QTest::mouseClick(dialog.findChild<QPushButton*>(u"cmdReplace"_s), Qt::LeftButton);
    const QString outcome = dialog.findChild<QPlainTextEdit*>(u"txtOutcome"_s)->toPlainText();
    QVERIFY2(outcome.startsWith(u"4 replacements in 2 contract types."_s), qPrintable(outcome));
    QVERIFY(m_ui->messages.isEmpty());

    // The list is searched again: what was left unticked is left.
    QStringList left;
    for (const TextHit& hit : dialog.hits())
        left << hit.type + u": "_s + hitPlaceText(hit);
    QCOMPARE(left, (QStringList{u"Casual: question 2"_s, u"Casual: body text after question 2"_s}));
    const Result<QList<ContractTypeRow>> fees = contractTypeRows(*m_store, u"Fees"_s);
    QVERIFY(fees);
    // The opening text is row 0, so index 2 is question 2.
    QCOMPARE(fees->at(2).fend, u"Line one.\r\nThen $330 is due."_s);
}

void TestFindReplaceWindow::opensTheEditorOnAHit_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QStringList>("windows"); // the editor, and the window it opens on the hit
    QTest::addColumn<QString>("selected");

    QTest::newRow("question") << u"Fees: question 2"_s << QStringList{u"frmQuestions"_s}
                              << u"$310"_s;
    QTest::newRow("caption") << u"Fees: question 5, answer 2's caption"_s
                             << QStringList{u"frmQuestions"_s} << u"$310"_s;
    // An answer's text has a window of its own above the questions window, so two names are
    // expected, the outer one first.
    QTest::newRow("answer text")
        << u"Fees: question 5, answer 1's text"_s
        << QStringList{u"frmQuestions"_s, u"frmAnswerText"_s} << u"$310"_s;
    QTest::newRow("body text on page 1")
        << u"Fees: body text after question 2"_s << QStringList{u"modifyContracts"_s} << u"$310"_s;
    QTest::newRow("body text on page 2")
        << u"Fees: body text after question 5"_s << QStringList{u"modifyContracts"_s}
        << u"$310"_s;
    QTest::newRow("opening text of the second type")
        << u"Fees: opening text"_s << QStringList{u"modifyContracts"_s} << u"$310"_s;
}

void TestFindReplaceWindow::opensTheEditorOnAHit()
{
    QFETCH(QString, place);
    QFETCH(QStringList, windows);
    QFETCH(QString, selected);

    // Questions 3 to 5 of Fees, so that the body text after question 5 is on page 2.
    QVERIFY(writeContractRow(*m_store, u"Fees"_s, 3, u"Three?"_s, {u"Yes"_s}));
    QVERIFY(writeContractRow(*m_store, u"Fees"_s, 4, u"Four?"_s, {u"Yes"_s}));
    // The arrays count from 0: ftext[0] is answer 1's text and fansw[1] answer 2's caption, as the
    // places in the data rows name them.
    ContractTypeRow five;
    five.forder = 5;
    five.fquests = u"Five?"_s;
    five.fansw[0] = u"Yes"_s;
    five.ftext[0] = u"First line.\r\nPay $310 now."_s;
    five.fansw[1] = u"Pay $310"_s;
    five.ftext[1] = u"Nothing."_s;
    five.fend = u"Page two.\r\nThen $310 is due."_s;
    QVERIFY(writeContractTypeRow(*m_store, u"Fees"_s, five));

    FindReplaceDialog dialog(*m_context, FindStart::Find);
    dialog.findChild<QPlainTextEdit*>(u"txtFind"_s)->setPlainText(u"$310"_s);
    QTest::mouseClick(dialog.findChild<QPushButton*>(u"cmdFind"_s), Qt::LeftButton);
    QTreeWidgetItem* item = hitItem(dialog, place);
    QVERIFY(item);

    // Once the windows expected are up (the editor, and the one it opens), they are named and
    // the last one read; then each is closed in turn.
    QStringList opened;
    QString selection;
    QString typeShown;
    bool read = false;
    // The key press below does not return while a modal window is open, so a timer running in that
    // window's event loop has to read the windows and close them.
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (!read) {
            QList<QWidget*> chain;
            // Walks from the innermost window out to the dialog. A parent may be a control inside
            // a window, hence window(); prepending puts the editor first in the chain.
            for (QWidget* window = modal; window && window != &dialog;
                 window = window->parentWidget() ? window->parentWidget()->window() : nullptr)
                chain.prepend(window);
            // The editor can be up before the window it opens; the next tick looks again.
            if (chain.size() < windows.size())
                return;
            for (const QWidget* window : std::as_const(chain))
                opened << window->objectName();
            if (auto* types = chain.constFirst()->findChild<QComboBox*>())
                typeShown = types->currentText();
            // The focus widget is asked of the window, not of the application, so the answer does
            // not depend on the window being active. A focus in some other kind of control leaves
            // `selection` empty, and the comparison fails.
            QWidget* focus = modal->focusWidget();
            if (auto* line = qobject_cast<QLineEdit*>(focus))
                selection = line->selectedText();
            else if (auto* text = qobject_cast<QPlainTextEdit*>(focus))
                selection = text->textCursor().selectedText();
            read = true;
        }
        // One window is closed per tick. Once `read` is set, later ticks go straight here and
        // close the parent, until the key press returns.
        modal->close();
    });
    poll.start();
    // Enter opens the current hit, as a double-click does.
    auto* list = dialog.findChild<QTreeWidget*>(u"lstHits"_s);
    list->setCurrentItem(item);
    QTest::keyClick(list, Qt::Key_Return);
    poll.stop();

    QCOMPARE(opened, windows);
    QCOMPARE(selection, selected);
    QCOMPARE(typeShown, u"Fees"_s);
}

void TestFindReplaceWindow::editMenuOpensIt()
{
    MainWindow mainWindow(*m_context);
    QList<bool> opened;
    // Records the flag in place of opening a dialog: false from Find, true from Replace.
    mainWindow.setFindReplaceDialog([&](bool replacing) { opened << replacing; });
    auto* find = mainWindow.findChild<QAction*>(u"menEditFind"_s);
    auto* replace = mainWindow.findChild<QAction*>(u"menEditReplace"_s);
    QVERIFY(find && replace);
    QCOMPARE(find->shortcut(), QKeySequence(u"Ctrl+F"_s));
    QCOMPARE(replace->shortcut(), QKeySequence(u"Ctrl+H"_s));
    find->trigger();
    replace->trigger();
    QCOMPARE(opened, (QList<bool>{false, true}));

    // Opened on Find, the replacing controls wait for "Replace...".
    FindReplaceDialog dialog(*m_context, FindStart::Find);
    // isVisible() is false for the children of a window not yet shown, so without this the first
    // check would prove nothing and the later ones would fail.
    dialog.show();
    auto* replacement = dialog.findChild<QPlainTextEdit*>(u"txtReplace"_s);
    QVERIFY(!replacement->isVisible());
    QTest::mouseClick(dialog.findChild<QPushButton*>(u"cmdShowReplace"_s), Qt::LeftButton);
    QVERIFY(replacement->isVisible());
    QVERIFY(dialog.findChild<QPushButton*>(u"cmdReplace"_s)->isVisible());
}

// The tests create widgets, so they need the QApplication that QTEST_MAIN sets up.
QTEST_MAIN(TestFindReplaceWindow)
#include "tst_findreplacewindow.moc"
