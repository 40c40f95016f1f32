/*
 * Drives QtUiServices with real Qt dialogs and checks both what the dialogs show and what the
 * calls return. The message, input and choice calls block in a modal loop, so a test first
 * registers a callback through whenModalShown(), then makes the call. The callback reads the open
 * box into local variables, closes it, and the test compares these once the call has returned. The
 * progress dialog does not block, so its test finds the dialog among the top-level widgets and
 * works on it directly.
 */
#include "common/ProgressReporter.h"
#include "common/QtUiServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

// The Qt implementation of the UI services, driven offscreen.
class TestUiServices : public QObject {
    Q_OBJECT

private slots:
    void nameFilters_data();
    void nameFilters();
    void messageBoxShowsWhatWasAsked_data();
    void messageBoxShowsWhatWasAsked();
    void carriageReturnBreaksTheLine();
    void enterAnswersTheDefaultButton_data();
    void enterAnswersTheDefaultButton();
    void inputBoxHoldsTheTextItWasGiven();
    void choiceBoxOffersItsChoices();
    void progressDialogShowsStepsAndCancel();

private:
    // Runs `inspect` on the modal box once it is up.
    static void whenModalShown(std::function<void(QWidget*)> inspect);
};

void TestUiServices::nameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");

    // The filter string holds caption and pattern pairs split by bars, with patterns split by
    // semicolons. Qt wants one string per caption, patterns in parentheses and split by spaces, so
    // this one pair becomes "Quillmere (*.dkt *.mdb)".
    QTest::newRow("store") << u"Quillmere|*.dkt;*.mdb|"_s
                           << QStringList{u"Quillmere (*.dkt *.mdb)"_s};
    QTest::newRow("export") << u"Export File|*.mrg|Text File|*.txt|"_s
                            << QStringList{u"Export File (*.mrg)"_s, u"Text File (*.txt)"_s};
    // The last pair counts even when no bar closes it, and in the rows above the closing bar adds
    // no empty entry.
    QTest::newRow("without last bar")
        << u"Text File|*.txt"_s << QStringList{u"Text File (*.txt)"_s};
    QTest::newRow("empty") << QString() << QStringList();
}

void TestUiServices::nameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(nameFiltersFromPairs(filter), expected);
}

// Must be called before the call that opens the box: that call blocks, and the timer fires from
// the event loop the box runs.
void TestUiServices::whenModalShown(std::function<void(QWidget*)> inspect)
{
    QTimer::singleShot(0, qApp, [inspect] {
        QWidget* modal = nullptr;
        // Polls until a modal widget is up. On timeout the macro records a failure and leaves the
        // lambda, so `inspect` is not run with a null widget.
        QTRY_VERIFY((modal = QApplication::activeModalWidget()) != nullptr);
        inspect(modal);
    });
}

void TestUiServices::messageBoxShowsWhatWasAsked_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<MessageIcon>("icon");
    QTest::addColumn<QString>("shownTitle");
    QTest::addColumn<int>("buttonCount");
    QTest::addColumn<int>("qtIcon");
    QTest::addColumn<QString>("press");
    QTest::addColumn<MessageResult>("result");

    // With no title given, the box falls back to the application title, "DKT".
    QTest::newRow("application title")
        << QString() << MessageButtons::Ok << MessageIcon::None << u"DKT"_s << 1
        << int(QMessageBox::NoIcon) << u"OK"_s << MessageResult::Ok;
    QTest::newRow("own title, yes")
        << u"Exit Warning!"_s << MessageButtons::YesNo << MessageIcon::Question
        << u"Exit Warning!"_s << 2 << int(QMessageBox::Question) << u"&Yes"_s << MessageResult::Yes;
    QTest::newRow("exclamation, no")
        << u"Contracts Open"_s << MessageButtons::YesNoCancel << MessageIcon::Exclamation
        << u"Contracts Open"_s << 3 << int(QMessageBox::Warning) << u"&No"_s << MessageResult::No;
}

void TestUiServices::messageBoxShowsWhatWasAsked()
{
    QFETCH(QString, title);
    QFETCH(MessageButtons, buttons);
    QFETCH(MessageIcon, icon);
    QFETCH(QString, shownTitle);
    QFETCH(int, buttonCount);
    QFETCH(int, qtIcon);
    QFETCH(QString, press);
    QFETCH(MessageResult, result);

    QString seenTitle;
    QString seenText;
    int seenButtons = 0;
    // No QMessageBox icon has the value -1 (NoIcon is 0), so a callback that did not get this far
    // cannot pass for a box without an icon.
    int seenIcon = -1;
    // Capturing the locals by reference works because message() does not return before the box has
    // closed, so they are still alive when the callback runs.
    whenModalShown([&](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        QVERIFY(box);
        seenTitle = box->windowTitle();
        seenText = box->text();
        seenButtons = int(box->buttons().size());
        seenIcon = int(box->icon());
        // Buttons are matched by their full text, mnemonic included, which is why the rows say
        // "&Yes" and not "Yes".
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == press) {
                button->click();
                return;
            }
        }
        // No button carries the wanted text: close the box anyway, or message() would go on
        // blocking the test.
        box->reject();
    });

    QtUiServices ui;
    QCOMPARE(ui.message(u"Do you want to exit?"_s, buttons, icon, title), result);
    QCOMPARE(seenTitle, shownTitle);
    QCOMPARE(seenText, u"Do you want to exit?"_s);
    QCOMPARE(seenButtons, buttonCount);
    QCOMPARE(seenIcon, qtIcon);
}

void TestUiServices::carriageReturnBreaksTheLine()
{
    QString seenText;
    whenModalShown([&](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        QVERIFY(box);
        seenText = box->text();
        box->accept();
    });
    QtUiServices ui;
    // One lone carriage return and one pair of carriage return and line feed: each must give a
    // single line break, so the pair must not turn into two.
    QCOMPARE(ui.message(u"First line.\rSecond line.\r\nThird line."_s, MessageButtons::Ok,
                        MessageIcon::None, QString()),
             MessageResult::Ok);
    QCOMPARE(seenText, u"First line.\nSecond line.\nThird line."_s);
}

void TestUiServices::enterAnswersTheDefaultButton_data()
{
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<MessageResult>("result");
    QTest::newRow("question") << MessageButtons::YesNo << MessageResult::Yes;
    // The same two buttons as the row above, but Enter must now give No.
    QTest::newRow("question that cannot be undone")
        << MessageButtons::YesNoDefaultNo << MessageResult::No;
}

void TestUiServices::enterAnswersTheDefaultButton()
{
    QFETCH(MessageButtons, buttons);
    QFETCH(MessageResult, result);
    // The key goes to the box and not to a button, so the answer shows which button is the
    // default.
    whenModalShown([](QWidget* widget) { QTest::keyClick(widget, Qt::Key_Return); });
    QtUiServices ui;
    QCOMPARE(ui.message(u"Replace it?"_s, buttons, MessageIcon::None, {}), result);
}

void TestUiServices::inputBoxHoldsTheTextItWasGiven()
{
    QString seen;
    whenModalShown([&seen](QWidget* widget) {
        auto* dialog = qobject_cast<QInputDialog*>(widget);
        QVERIFY(dialog);
        seen = dialog->textValue();
        // Cuts the text to its first five characters, "A nam", so the result checked below can
        // only be the edited text and not the one passed in.
        dialog->setTextValue(seen.left(5));
        dialog->accept();
    });
    QtUiServices ui;
    QCOMPARE(ui.input(u"Name is too long, please try again."_s, u"Save"_s,
                      u"A name that was much too long"_s),
             std::optional<QString>(u"A nam"_s));
    QCOMPARE(seen, u"A name that was much too long"_s);
}

void TestUiServices::choiceBoxOffersItsChoices()
{
    QStringList seen;
    QString defaultText;
    whenModalShown([&](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        QVERIFY(box);
        for (QAbstractButton* button : box->buttons())
            seen << button->text();
        // Read before the click below closes the box. A box without a default button gives an
        // empty string, which fails the comparison with "Sample".
        defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == u"Create"_s)
                button->click();
        }
    });
    QtUiServices ui;
    // The result is the position in the list passed in, counted from 0: Sample 0, Create 1, Quit
    // 2.
    QCOMPARE(ui.choose(u"No store is set."_s, u"Welcome"_s, {u"Sample"_s, u"Create"_s, u"Quit"_s}),
             std::optional<int>(1));
    // Sorted so that the check does not depend on the order in which buttons() returns the
    // buttons.
    seen.sort();
    QCOMPARE(seen, (QStringList{u"Create"_s, u"Quit"_s, u"Sample"_s}));
    QCOMPARE(defaultText, u"Sample"_s);
}

void TestUiServices::progressDialogShowsStepsAndCancel()
{
    QtUiServices ui;
    std::unique_ptr<ProgressReporter> progress = ui.showProgress(u"Export PDF"_s, 10);
    // A QPointer turns null when its dialog is deleted; the last checks of this test rest on that.
    QPointer<QProgressDialog> dialog;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<QProgressDialog*>(widget))
            dialog = found;
    }
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), u"Export PDF"_s);
    QCOMPARE(dialog->maximum(), 10);

    progress->setStep(3, u"Writing contract 4 of 10"_s);
    QCOMPARE(dialog->value(), 3);
    QCOMPARE(dialog->labelText(), u"Writing contract 4 of 10"_s);
    QVERIFY(!progress->stopRequested());

    auto* cancel = dialog->findChild<QPushButton*>();
    QVERIFY(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(progress->stopRequested());
    // Cancel only asks: the dialog stays until the work ends and drops it.
    progress->setStep(4, u"Writing contract 5 of 10"_s);
    QVERIFY(dialog);
    // The reporter owns the dialog's lifetime: dropping it deletes the dialog at once, with no
    // event loop run in between.
    progress.reset();
    QVERIFY(!dialog);
}

QTEST_MAIN(TestUiServices)
#include "tst_uiservices.moc"
