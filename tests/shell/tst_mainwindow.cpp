/*
 * Tests the main window through its menu items, found by object name, with small callbacks in
 * place of most of the real dialogs. Such a callback changes the store directly, so the menu and
 * the hint show whether the window read the contract types again afterwards. Open contracts are
 * imitated by plain widgets that carry the object names the guard looks for. Modal windows are
 * handled by code queued on a timer before the action that blocks. The last test uses the real
 * exit action under a running application event loop.
 */
#include "ContractTypeFixture.h"
#include "ScriptedUiServices.h"
#include "StoreFixture.h"
#include "common/AppContext.h"
#include "common/ProgramVersion.h"
#include "common/Twips.h"
#include "shell/AboutDialog.h"
#include "shell/HelpWindow.h"
#include "shell/MainWindow.h"
#include "store/ContractTypeTables.h"
#include "store/OfficeProfileTable.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The full text of the refusal, shared by the guard's own test and the test of the menu items that
// use the guard.
const QString contractsOpenText = u"Modifications cannot be made while any contracts are open.\n"
                                  "Please close all contracts before continuing."_s;

// A window that counts the close events it gets.
class CountingWindow : public QWidget {
public:
    int closeEvents = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Counts and then passes the event on, so the window still closes in the ordinary way.
        // confirmedExitEndsEveryLoop relies on the count to tell a hidden window from a closed
        // one.
        ++closeEvents;
        QWidget::closeEvent(event);
    }
};

} // namespace

// The main window: its menus, the contract-type items, the guard, the exit question, About and
// help.
class TestMainWindow : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowAndMenus();
    void contractTypeCaptions_data();
    void contractTypeCaptions();
    void deletingEveryTypeLeavesTheSeparator();
    void typesThatCannotBeListedAreNamedAsSuch();
    void hintPointsToQuestionsWhileTypesHaveNone();
    void hiddenItemsAreReused();
    void choosingATypeStartsIt();
    void secondRunRefusedWhileOneIsWaiting();
    void itemsWaitForTheirWindows_data();
    void itemsWaitForTheirWindows();
    void ensureNoContractsOpen_data();
    void ensureNoContractsOpen();
    void editorsAndTypeDeletionRefusedWhileAContractIsOpen();
    void exitQuestion_data();
    void exitQuestion();
    void aboutShowsTheOfficeProfile();
    void aboutFromTheMenu();
    void helpOpensAtItsStartPage();
    void f1InsideAModalDialog();
    void confirmedExitEndsEveryLoop();

private:
    std::unique_ptr<MainWindow> makeWindow();
    void createTypes(const QStringList& names);
    void dropType(const QString& name);
    QMenu* newContractsMenu(MainWindow& window);
    // The New Contracts items in menu order; item 0 first.
    QList<QAction*> contractItems(MainWindow& window);
    // What the New Contracts menu shows: the captions of its visible items, "-" for a separator.
    QStringList shownContractItems(MainWindow& window);
    static QAction* item(MainWindow& window, const QString& name);
    // Runs `inspect` on the modal window once it is up.
    static void whenModalShown(std::function<void(QWidget*)> inspect);
};

void TestMainWindow::init()
{
    QVERIFY(setUpFixture());
    // The About window reads this row. aboutFromTheMenu expects its blank values as a single space
    // on each line, while aboutShowsTheOfficeProfile writes over it.
    QVERIFY(addBlankOfficeProfileRow(m_context->store()));
}

void TestMainWindow::cleanup()
{
    tearDownFixture();
}

std::unique_ptr<MainWindow> TestMainWindow::makeWindow()
{
    auto window = std::make_unique<MainWindow>(*m_context);
    // Nothing in these tests may end the test program.
    window->setExitAction([] {});
    return window;
}

void TestMainWindow::createTypes(const QStringList& names)
{
    for (const QString& name : names) {
        const Result<void> created = createContractType(m_context->store(), name);
        // In a helper a failed check records the failure but returns only from the helper; the
        // calling test goes on.
        QVERIFY2(created, failureText(created).constData());
    }
}

void TestMainWindow::dropType(const QString& name)
{
    // A contract type has a table under its own name, so dropping the table takes the type out of
    // the next listing. The window is not told, and its menu stays as it was until it rebuilds it.
    QVERIFY(m_context->store().exec(u"DROP TABLE "_s + quoteIdentifier(name)));
}

QMenu* TestMainWindow::newContractsMenu(MainWindow& window)
{
    return window.findChild<QMenu*>(u"newcontracts"_s);
}

QList<QAction*> TestMainWindow::contractItems(MainWindow& window)
{
    QList<QAction*> items;
    // Hidden items are included on purpose: tests use this list to follow the spare items, and
    // shownContractItems for what a user sees.
    for (QAction* action : newContractsMenu(window)->actions()) {
        if (action->objectName() == u"menNewContract"_s)
            items << action;
    }
    return items;
}

QStringList TestMainWindow::shownContractItems(MainWindow& window)
{
    QStringList shown;
    for (QAction* action : newContractsMenu(window)->actions()) {
        if (action->isVisible())
            shown << (action->isSeparator() ? u"-"_s : action->text());
    }
    return shown;
}

QAction* TestMainWindow::item(MainWindow& window, const QString& name)
{
    // Null when no action has that name; most callers use the result at once, so a mistyped name
    // shows as a crash.
    return window.findChild<QAction*>(name);
}

void TestMainWindow::whenModalShown(std::function<void(QWidget*)> inspect)
{
    // Queued, because the caller goes on to open a modal window that blocks. The timer then fires
    // inside that window's event loop. The lambda keeps its own copy of inspect, since this
    // function has returned by then.
    QTimer::singleShot(0, qApp, [inspect] {
        QWidget* modal = nullptr;
        // Keeps processing events until a modal window is up. If the wait runs out, the check
        // leaves the lambda and inspect is not called.
        QTRY_VERIFY((modal = QApplication::activeModalWidget()) != nullptr);
        inspect(modal);
    });
}

void TestMainWindow::windowAndMenus()
{
    auto window = makeWindow();
    QCOMPARE(window->objectName(), u"MainForm"_s);
    QCOMPARE(window->windowTitle(), u"Quillmere"_s);
    QVERIFY(window->findChild<QFrame*>(u"Line1"_s));
    const qreal dpi = window->logicalDpiX();
    // The size is given in twips, 1440 to the inch. At 96 dpi a pixel is 15 twips, so 6720 means
    // 448 pixels and the tolerance allows one pixel of rounding.
    QVERIFY(qAbs(pixelsToTwips(window->width(), dpi) - 6720) <= 15);
    QVERIFY(qAbs(pixelsToTwips(window->height(), dpi) - 4920) <= 15);

    // Each menu as "name caption: item caption, ..." in order; a separator shows as its name.
    QStringList menus;
    // Walks the menu bar instead of looking items up by name, so an extra, missing or moved item
    // fails the comparison as well as a wrong caption.
    for (QAction* menuAction : window->menuBar()->actions()) {
        QMenu* menu = menuAction->menu();
        QVERIFY(menu);
        QStringList items;
        for (QAction* action : menu->actions()) {
            items << (action->isSeparator() ? action->objectName() + u" -"_s
                                            : action->objectName() + u' ' + action->text());
        }
        menus << menu->objectName() + u' ' + menu->title() + u": "_s + items.join(u", "_s);
    }
    const QStringList expected{
        u"menFile &File: menFileOpen &Open Saved Contract, menFileDel &Delete Saved Contract, "
        "lineBackup -, menFileBackup &Back Up Store..., menFileRestore &Restore from Backup..., "
        "line -, exit &Exit"_s,
        u"menEdit &Edit: menEditFind &Find..., menEditReplace Find and &Replace..."_s,
        // With no contract type the template item is the one separator.
        u"newcontracts &New Contracts: menNewContract -"_s,
        u"config &Configuration: info &Userinfo, menAddContract &Add New Contract, "
        "modify &Modify questions, contract M&odify contract body, "
        "menDelContract &Delete Contract, lineTypeFiles -, menExportContract &Export Contract "
        "Type..., menImportContract &Import Contract Type..."_s,
        u"menHelp &Help: menHelpContents &Contents, menAbout &About"_s,
    };
    QCOMPARE(menus, expected);
    QCOMPARE(item(*window, u"menHelpContents"_s)->shortcut(), QKeySequence(Qt::Key_F1));
}

void TestMainWindow::contractTypeCaptions_data()
{
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("no type") << QStringList() << QStringList{u"-"_s};
    // The types are listed in alphabetical order, and each takes its first letter that is still
    // free. Alpha takes "a"; Apple finds it taken and marks "p"; Apricot finds both taken and
    // marks "r".
    QTest::newRow("shared first letters") << QStringList{u"Apricot"_s, u"Alpha"_s, u"Apple"_s}
                                          << QStringList{u"&Alpha"_s, u"A&pple"_s, u"Ap&ricot"_s};
    // Upper and lower case count as the same letter, both for the order and for the shortcut: "T"
    // of Tab is taken for tub too, which falls back to "u".
    QTest::newRow("letter case") << QStringList{u"tub"_s, u"Tab"_s}
                                 << QStringList{u"&Tab"_s, u"t&ub"_s};
    // "ab" takes "a" and "ba" takes "b", which leaves "bab" nothing free. It then marks its first
    // letter again, so two items share a shortcut.
    QTest::newRow("every character taken")
        << QStringList{u"ab"_s, u"ba"_s, u"bab"_s} << QStringList{u"&ab"_s, u"&ba"_s, u"&bab"_s};
}

void TestMainWindow::contractTypeCaptions()
{
    QFETCH(QStringList, types);
    QFETCH(QStringList, shown);

    // Created before the window, which lists the types while it is being built.
    createTypes(types);
    auto window = makeWindow();
    QCOMPARE(shownContractItems(*window), shown);
}

void TestMainWindow::deletingEveryTypeLeavesTheSeparator()
{
    createTypes({u"Fees"_s, u"Meals"_s});
    auto window = makeWindow();
    // Type items are enabled only while a starter is set. Without this line the enabled check at
    // the end of the test could not pass.
    window->setContractStarter([](const QString&) {});
    QCOMPARE(shownContractItems(*window), (QStringList{u"&Fees"_s, u"&Meals"_s}));

    // Takes the place of the real dialog and deletes both types in the store. The window is
    // expected to rebuild its menu when the callback returns.
    window->setDeleteContractTypeDialog([this] {
        dropType(u"Fees"_s);
        dropType(u"Meals"_s);
    });
    const auto hint = [&window] { return window->findChild<QLabel*>(u"lblHint"_s)->text(); };
    QVERIFY(hint().contains(u"Modify questions"_s));
    item(*window, u"menDelContract"_s)->trigger();
    QCOMPARE(shownContractItems(*window), QStringList{u"-"_s});
    // An empty store's window says how to begin.
    QVERIFY(hint().contains(u"Configuration > Add New Contract"_s));
    const QList<QAction*> items = contractItems(*window);
    // The template item plus one for each of the two types. The actions remain after their types
    // are gone, hidden and disabled, ready for use again.
    QCOMPARE(items.size(), 3);
    QVERIFY(!items.at(1)->isEnabled());
    QVERIFY(!items.at(2)->isEnabled());

    // Cancelling the add dialog keeps the separator; adding a type replaces it.
    QString typeToAdd;
    // Reads typeToAdd at the time of the call: empty acts as a cancelled dialog, a name as a type
    // that was added.
    window->setAddContractTypeDialog([this, &typeToAdd] {
        if (!typeToAdd.isEmpty())
            createTypes({typeToAdd});
    });
    item(*window, u"menAddContract"_s)->trigger();
    QCOMPARE(shownContractItems(*window), QStringList{u"-"_s});
    typeToAdd = u"Outings"_s;
    item(*window, u"menAddContract"_s)->trigger();
    QCOMPARE(shownContractItems(*window), QStringList{u"&Outings"_s});
    QVERIFY(hint().contains(u"no questions yet"_s));
    // The separator gives way as soon as a type is listed, and the new type takes over the first
    // spare item instead of getting a new action.
    QVERIFY(!items.at(0)->isVisible());
    QVERIFY(items.at(1)->isEnabled());
}

void TestMainWindow::typesThatCannotBeListedAreNamedAsSuch()
{
    createTypes({u"Fees"_s});
    auto window = makeWindow();
    window->setContractStarter([](const QString&) {});
    QCOMPARE(shownContractItems(*window), QStringList{u"&Fees"_s});

    // The store file is damaged while the window is open; the next listing fails.
    window->setDeleteContractTypeDialog([this] {
        QFile file(m_context->store().path());
        // ReadWrite keeps the rest of the file, where WriteOnly alone would empty it. The 100
        // bytes written next cover the length of SQLite's file header. The file is closed when the
        // callback ends, before the window lists the types again.
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(100, '\xA5'));
    });
    item(*window, u"menDelContract"_s)->trigger();

    // Not an empty store's separator and welcome: the menu and the window say what went wrong.
    QCOMPARE(shownContractItems(*window), QStringList{u"(The contract types could not be read)"_s});
    // The template item carries the notice in place of its separator and is disabled, so the
    // notice cannot be chosen like a type.
    QVERIFY(!contractItems(*window).at(0)->isEnabled());
    const QLabel* hintLabel = window->findChild<QLabel*>(u"lblHint"_s);
    const QString hint = hintLabel->text();
    QVERIFY2(hint.startsWith(u"The contract types could not be read from the store:"_s),
             qPrintable(hint));
    // Why, in plain words; the engine's own text, which names the file, in the tooltip.
    QVERIFY2(hint.contains(u"damaged"_s), qPrintable(hint));
    // The path is looked for because it belongs to the engine's text, which shows that this text
    // was kept for the tooltip.
    QVERIFY2(hintLabel->toolTip().contains(m_context->store().path()),
             qPrintable(hintLabel->toolTip()));
}

void TestMainWindow::hintPointsToQuestionsWhileTypesHaveNone()
{
    createTypes({u"Fees"_s, u"Meals"_s});
    auto window = makeWindow();
    const auto hint = [&window] { return window->findChild<QLabel*>(u"lblHint"_s)->text(); };
    QVERIFY2(hint().startsWith(u"The contract types of this store have no questions yet. Write "
                               "them with Configuration > Modify questions"_s),
             qPrintable(hint()));

    // Once one type asks something, its contracts are worth writing.
    window->setQuestionEditor([this] {
        // Gives a question to Meals alone. Fees still has none, yet the hint must change, because
        // one type with a question is enough to write a contract.
        QVERIFY(writeContractRow(m_context->store(), u"Meals"_s, 1, u"Meals?"_s, {u"Yes"_s}));
    });
    item(*window, u"modify"_s)->trigger();
    QVERIFY2(hint().startsWith(u"Choose a contract type from the New Contracts menu"_s),
             qPrintable(hint()));
}

void TestMainWindow::hiddenItemsAreReused()
{
    createTypes({u"Alpha"_s, u"Beta"_s, u"Gamma"_s});
    auto window = makeWindow();
    window->setContractStarter([](const QString&) {});
    // The action pointers before any change. The later comparisons are between pointers, so they
    // prove that the same QAction objects are still in the same order, not just equal captions.
    const QList<QAction*> before = contractItems(*window);
    QCOMPARE(before.size(), 4);

    window->setDeleteContractTypeDialog([this] { dropType(u"Beta"_s); });
    item(*window, u"menDelContract"_s)->trigger();
    QCOMPARE(shownContractItems(*window), (QStringList{u"&Alpha"_s, u"&Gamma"_s}));
    QCOMPARE(contractItems(*window), before);
    // Four items were made for the template and three types. With Beta gone, Gamma moves up to
    // item 2 and item 3 becomes the spare.
    QVERIFY(!before.at(3)->isVisible());
    QVERIFY(!before.at(3)->isEnabled());

    window->setAddContractTypeDialog([this] { createTypes({u"Delta"_s}); });
    item(*window, u"menAddContract"_s)->trigger();
    QCOMPARE(shownContractItems(*window), (QStringList{u"&Alpha"_s, u"&Delta"_s, u"&Gamma"_s}));
    // Delta sorts between Alpha and Gamma, so Gamma moves back to item 3. The list is as long as
    // before: the spare was used and no action was added.
    QCOMPARE(contractItems(*window), before);
    QVERIFY(before.at(3)->isVisible());
    QVERIFY(before.at(3)->isEnabled());
}

void TestMainWindow::choosingATypeStartsIt()
{
    createTypes({u"Alpha"_s, u"Apple"_s, u"Apricot"_s});
    auto window = makeWindow();
    const QList<QAction*> items = contractItems(*window);
    // Item 0 is the template, followed by Alpha, Apple and Apricot in alphabetical order.
    QAction* apricot = items.at(3);
    QCOMPARE(apricot->text(), u"Ap&ricot"_s);

    // Without generation windows the types are listed but cannot be chosen.
    QVERIFY(apricot->isVisible());
    QVERIFY(!apricot->isEnabled());
    // Triggering a disabled action does nothing in Qt, so the chosen type must still be empty.
    apricot->trigger();
    QCOMPARE(window->chosenContractType(), QString());

    QStringList started;
    window->setContractStarter([&](const QString& type) {
        // Compared inside the starter, because the window has to record the choice before it calls
        // out; a starter may ask the window for the type.
        QCOMPARE(window->chosenContractType(), type);
        started << type;
    });
    // Setting the starter enables items that are already in the menu; no rebuild is asked for.
    QVERIFY(apricot->isEnabled());
    apricot->trigger();
    QCOMPARE(window->chosenContractType(), u"Apricot"_s);
    items.at(1)->trigger();
    QCOMPARE(window->chosenContractType(), u"Alpha"_s);
    QCOMPARE(started, (QStringList{u"Apricot"_s, u"Alpha"_s}));
}

void TestMainWindow::secondRunRefusedWhileOneIsWaiting()
{
    createTypes({u"Alpha"_s, u"Beta"_s});
    auto window = makeWindow();
    QStringList started;
    window->setContractStarter([&](const QString& type) { started << type; });

    {
        // A run waiting for its contract window to close keeps its (hidden) window.
        QWidget waitingRun;
        // The name is what marks the widget as a waiting run. It is not shown at any point, so
        // visibility cannot be the test. The block destroys it at its end, and the run is over.
        waitingRun.setObjectName(u"frmMultiple"_s);
        contractItems(*window).at(2)->trigger();
        // The refusal comes before the starter is called, so no second run gets under way.
        QVERIFY(started.isEmpty());
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY(
            m_ui->messages.first().text.startsWith(u"New contracts are already being written."_s));
        QCOMPARE(m_ui->messages.first().icon, MessageIcon::Exclamation);
    }
    // Once that run is over, the same item starts a run.
    contractItems(*window).at(2)->trigger();
    QCOMPARE(started, QStringList{u"Beta"_s});
}

void TestMainWindow::itemsWaitForTheirWindows_data()
{
    QTest::addColumn<QString>("name");
    // True where the menu must show a type that was added while the item's window was open, false
    // where the old menu stays.
    QTest::addColumn<bool>("rebuildsAfter");

    QTest::newRow("open saved contract") << u"menFileOpen"_s << false;
    QTest::newRow("delete saved contract") << u"menFileDel"_s << false;
    QTest::newRow("user information") << u"info"_s << true;
    QTest::newRow("add contract type") << u"menAddContract"_s << true;
    QTest::newRow("question editor") << u"modify"_s << true;
    QTest::newRow("body editor") << u"contract"_s << false;
    QTest::newRow("delete contract type") << u"menDelContract"_s << true;
}

void TestMainWindow::itemsWaitForTheirWindows()
{
    QFETCH(QString, name);
    QFETCH(bool, rebuildsAfter);

    auto window = makeWindow();
    QAction* menuItem = item(*window, name);
    QVERIFY(menuItem);
    // Without a window to open, an item is disabled from the start.
    QVERIFY(!menuItem->isEnabled());

    // The window stands in for the real one: it adds a contract type, so that a rebuild after it
    // shows in the menu.
    int shown = 0;
    MainWindow::ShowWindow show = [&] {
        ++shown;
        createTypes({u"Zeta"_s});
    };
    // Ties each item name in the table to its setter, so one test body serves them all. A new row
    // needs an entry here, since at() throws for an unknown name.
    const std::map<QString, void (MainWindow::*)(MainWindow::ShowWindow)> setters{
        {u"menFileOpen"_s, &MainWindow::setOpenSavedContractDialog},
        {u"menFileDel"_s, &MainWindow::setDeleteSavedContractDialog},
        {u"info"_s, &MainWindow::setUserInfoDialog},
        {u"menAddContract"_s, &MainWindow::setAddContractTypeDialog},
        {u"modify"_s, &MainWindow::setQuestionEditor},
        {u"contract"_s, &MainWindow::setBodyEditor},
        {u"menDelContract"_s, &MainWindow::setDeleteContractTypeDialog},
    };
    (window.get()->*setters.at(name))(show);
    QVERIFY(menuItem->isEnabled());
    menuItem->trigger();
    QCOMPARE(shown, 1);
    // The type is in the store in both cases. Without a rebuild the menu still shows the separator
    // from when the window was made.
    QCOMPARE(shownContractItems(*window),
             rebuildsAfter ? QStringList{u"&Zeta"_s} : QStringList{u"-"_s});
    QVERIFY(m_ui->messages.isEmpty());

    (window.get()->*setters.at(name))(nullptr);
    // A null callback takes the window away again, and the item must follow at once.
    QVERIFY(!menuItem->isEnabled());
}

void TestMainWindow::ensureNoContractsOpen_data()
{
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("contract window") << u"conform"_s << false;
    QTest::newRow("question dialog") << u"question1"_s << false;
    QTest::newRow("multiple records") << u"frmMultiple"_s << false;
    // Differs from the contract window's name in its first letter only, which is enough not to
    // count as an open contract.
    QTest::newRow("names compare exactly") << u"Conform"_s << true;
    QTest::newRow("another window") << u"userinfo"_s << true;
}

void TestMainWindow::ensureNoContractsOpen()
{
    QFETCH(QString, windowName);
    QFETCH(bool, allowed);

    auto window = makeWindow();
    // Never shown: a hidden window counts as much as a shown one.
    QWidget other;
    other.setObjectName(windowName);

    // The result answers whether the caller may go on. When it is false the user has already been
    // told, so a caller need not add a message.
    QCOMPARE(window->ensureNoContractsOpen(), allowed);
    if (allowed) {
        QVERIFY(m_ui->messages.isEmpty());
        return;
    }
    QCOMPARE(m_ui->messages.size(), 1);
    const ScriptedUiServices::Message& message = m_ui->messages.first();
    QCOMPARE(message.text, contractsOpenText);
    QCOMPARE(message.title, u"Contracts Open"_s);
    QCOMPARE(message.buttons, MessageButtons::Ok);
    QCOMPARE(message.icon, MessageIcon::Exclamation);
}

void TestMainWindow::editorsAndTypeDeletionRefusedWhileAContractIsOpen()
{
    auto window = makeWindow();
    QStringList opened;
    window->setQuestionEditor([&] { opened << u"questions"_s; });
    window->setBodyEditor([&] { opened << u"body"_s; });
    window->setAddContractTypeDialog([&] { opened << u"add"_s; });
    window->setDeleteContractTypeDialog([&] { opened << u"delete"_s; });

    {
        QWidget contract;
        contract.setObjectName(u"conform"_s);
        contract.show();
        // Four items are triggered and three are refused. Adding a type goes through because it
        // leaves the existing types, and so the open contract, as they are.
        for (const QString& name :
             {u"modify"_s, u"contract"_s, u"menAddContract"_s, u"menDelContract"_s})
            item(*window, name)->trigger();
        // A contract on show keeps its type: only adding a type is allowed.
        QCOMPARE(opened, QStringList{u"add"_s});
        QCOMPARE(m_ui->messageTexts(),
                 (QStringList{contractsOpenText, contractsOpenText, contractsOpenText}));
    }

    // Once the contract window is gone the editors and the delete dialog open.
    opened.clear();
    item(*window, u"modify"_s)->trigger();
    item(*window, u"contract"_s)->trigger();
    item(*window, u"menDelContract"_s)->trigger();
    QCOMPARE(opened, (QStringList{u"questions"_s, u"body"_s, u"delete"_s}));
    // Still the three refusals from before, so the allowed calls asked and told nothing.
    QCOMPARE(m_ui->messages.size(), 3);
}

void TestMainWindow::exitQuestion_data()
{
    QTest::addColumn<bool>("byMenu");
    QTest::addColumn<MessageResult>("answer");
    QTest::addColumn<bool>("ends");

    QTest::newRow("Exit item, Yes") << true << MessageResult::Yes << true;
    QTest::newRow("Exit item, No") << true << MessageResult::No << false;
    QTest::newRow("close button, Yes") << false << MessageResult::Yes << true;
    QTest::newRow("close button, No") << false << MessageResult::No << false;
}

void TestMainWindow::exitQuestion()
{
    QFETCH(bool, byMenu);
    QFETCH(MessageResult, answer);
    QFETCH(bool, ends);

    auto window = makeWindow();
    int exits = 0;
    // Replaces the empty action from makeWindow with a counter, so the test can see that an exit
    // was asked for without the program ending.
    window->setExitAction([&] { ++exits; });
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    m_ui->messageAnswers.enqueue(answer);
    if (byMenu)
        item(*window, u"exit"_s)->trigger();
    else
        window->close();

    // One question for either way out; the Exit item must not ask by itself and then again when
    // the window closes.
    QCOMPARE(m_ui->messages.size(), 1);
    const ScriptedUiServices::Message& message = m_ui->messages.first();
    QCOMPARE(message.text, u"Do you want to exit?"_s);
    QCOMPARE(message.title, u"Exit Warning!"_s);
    QCOMPARE(message.buttons, MessageButtons::YesNo);
    QCOMPARE(message.icon, MessageIcon::Question);
    // "No" keeps the window open and leaves the exit action uncalled; "Yes" does both, and calls
    // the action exactly once.
    QCOMPARE(window->isVisible(), !ends);
    QCOMPARE(exits, ends ? 1 : 0);
}

void TestMainWindow::aboutShowsTheOfficeProfile()
{
    Store& store = m_context->store();
    // Covers a filled value, a missing one and a blank one. The missing third value becomes an
    // empty line in the text expected below, and of the six values just the first four are shown.
    QVERIFY(writeOfficeProfileRow(store, {u"Little Acorns"_s, u"1 Oak Road"_s, std::nullopt,
                                          u"0100 555 0199"_s, std::nullopt, u" "_s}));

    AboutDialog about(store);
    QCOMPARE(about.objectName(), u"About"_s);
    QCOMPARE(about.windowTitle(), u"About"_s);
    QCOMPARE(about.findChild<QLabel*>(u"Label3"_s)->text(), u"Quillmere"_s);
    QCOMPARE(about.findChild<QLabel*>(u"Label1"_s)->text(), u"Version #"_s);
    QCOMPARE(about.findChild<QLabel*>(u"lblVersion"_s)->text(), QString(programVersion));
    // For these labels it is enough that they exist under their names; their texts are not
    // compared.
    for (const QString& name : {u"Picture1"_s, u"Label2"_s, u"Label4"_s, u"Label5"_s, u"Label6"_s,
                                u"Label7"_s, u"Label8"_s, u"Label9"_s, u"Label10"_s})
        QVERIFY2(about.findChild<QLabel*>(name), qPrintable(name));
    auto* ok = about.findChild<QPushButton*>(u"Command1"_s);
    QCOMPARE(ok->text(), u"OK"_s);
    QVERIFY(ok->isDefault());

    about.show();
    auto* profile = about.findChild<QLabel*>(u"lbluserinfo"_s);
    QCOMPARE(profile->text(), u"Little Acorns\n1 Oak Road\n\n0100 555 0199"_s);
    QVERIFY(profile->font().bold());
    QVERIFY(profile->frameShape() != QFrame::NoFrame);

    // Coming back to the window shows the profile as it is now.
    QVERIFY(writeOfficeProfileRow(store, {u"Oak Tree Nursery"_s, u" "_s, u"Eastbridge"_s,
                                          std::nullopt, std::nullopt, u" "_s}));
    // Sent by hand, so the test does not depend on the desktop moving the focus between windows.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&about, &activate);
    // The blank second value stays a space while the missing fourth becomes nothing after the last
    // line break. The two must not be treated alike.
    QCOMPARE(profile->text(), u"Oak Tree Nursery\n \nEastbridge\n"_s);
}

void TestMainWindow::aboutFromTheMenu()
{
    auto window = makeWindow();
    window->show();
    QString seenName;
    QString seenProfile;
    // Registered before the trigger below, which does not return until the About window is closed.
    whenModalShown([&](QWidget* modal) {
        seenName = modal->objectName();
        if (auto* profile = modal->findChild<QLabel*>(u"lbluserinfo"_s))
            seenProfile = profile->text();
        // Falls back to closing the window when the button is missing; otherwise the modal window
        // would stay open and the test would hang.
        if (auto* ok = modal->findChild<QPushButton*>(u"Command1"_s))
            ok->click();
        else
            modal->close();
    });
    item(*window, u"menAbout"_s)->trigger();
    QCOMPARE(seenName, u"About"_s);
    QCOMPARE(seenProfile, u" \n \n \n "_s); // the blank profile of a new store
}

void TestMainWindow::helpOpensAtItsStartPage()
{
    auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    item(*window, u"menHelpContents"_s)->trigger();
    auto* help = window->findChild<HelpWindow*>(helpWindowName);
    QVERIFY(help);
    QVERIFY(help->isVisible());
    auto* browser = help->findChild<QTextBrowser*>(u"helpBrowser"_s);
    QCOMPARE(browser->source(), QUrl(u"qrc:/help/help.html"_s));
    // The plain text is what a reader sees. The merge field among the topics must appear with its
    // angle brackets, not vanish as markup.
    const QString text = browser->toPlainText();
    for (const QString& topic : {u"office profile"_s, u"<<F6>>"_s, u"Add New Contract"_s,
                                 u"Print"_s, u"Open Saved Contract"_s})
        QVERIFY2(text.contains(topic), qPrintable(topic));

    // F1 from the main window brings back the same window.
    help->hide();
    // The shortcut works only in the active window, and the help window has just been that.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_F1);
    QTRY_VERIFY(help->isVisible());
    // One help window in all: F1 brought the hidden one back and did not make another.
    QCOMPARE(window->findChildren<HelpWindow*>().size(), 1);
}

void TestMainWindow::f1InsideAModalDialog()
{
    auto window = makeWindow();
    window->show();
    QDialog dialog(window.get());
    dialog.setObjectName(u"userinfo"_s);

    QString helpName;
    whenModalShown([&](QWidget* modal) {
        QCOMPARE(modal, &dialog);
        // Queued before the key press, because F1 opens help as a modal window and keyClick may
        // not return until that is closed. This inner step waits for the change of modal window,
        // notes the name and closes help, after which the dialog can be rejected.
        QTimer::singleShot(0, &dialog, [&] {
            QTRY_VERIFY(QApplication::activeModalWidget() != &dialog);
            QWidget* help = QApplication::activeModalWidget();
            helpName = help->objectName();
            help->close();
        });
        QTest::keyClick(modal, Qt::Key_F1);
        dialog.reject();
    });
    // Should F1 open nothing, the dialog still closes.
    QTimer::singleShot(8000, &dialog, &QDialog::reject);
    dialog.exec();
    // The help window was modal itself, on top of the dialog. An ordinary window would be blocked
    // by the dialog and the user could not read it.
    QCOMPARE(helpName, helpWindowName);
}

void TestMainWindow::confirmedExitEndsEveryLoop()
{
    // The real exit action, run under an application event loop as in the program. It must leave
    // the loops by itself, not because the last window closed.
    qApp->setQuitOnLastWindowClosed(false);
    // Built directly, because makeWindow would replace the very exit action this test is about.
    MainWindow window(*m_context);
    window.show();
    CountingWindow contract;
    contract.setObjectName(u"conform"_s);
    contract.show();

    bool nestedLoopReturned = false;
    QTimer::singleShot(0, qApp, [&] {
        // A wait for a window, as the record loop does, must end as well.
        QEventLoop wait;
        // Queued now but run by the loop that starts below, so the exit is confirmed while that
        // inner loop is waiting inside the outer one.
        QTimer::singleShot(0, qApp, [&] {
            m_ui->messageAnswers.enqueue(MessageResult::Yes);
            window.close();
        });
        wait.exec();
        // Reached only if the exit also ends the inner loop; ending the outer one alone would
        // leave the program stuck in the wait.
        nestedLoopReturned = true;
    });
    // If the exit fails to end the loops, this ends them with 99, and the comparison with 0 fails
    // instead of the test hanging.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(99); });
    QCOMPARE(QCoreApplication::exec(), 0);

    QVERIFY(nestedLoopReturned);
    QCOMPARE(m_ui->messageTexts(), QStringList{u"Do you want to exit?"_s});
    QVERIFY(!window.isVisible());
    QVERIFY(!contract.isVisible());
    // The contract window disappears without a close event, so it gets no chance to ask or refuse
    // once the user has confirmed the exit.
    QCOMPARE(contract.closeEvents, 0);
    qApp->setQuitOnLastWindowClosed(true);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
