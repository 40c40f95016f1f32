// Measures the editors' preview while the user types: how long after a keystroke the preview is
// drawn again with the new text (5-page contract), and how long the window's thread is kept from
// its events while a 50-page contract is laid out during a burst of keys. Not a test: it prints
// its figures. With --smoke (as CTest runs it) it types a few keys only, to check that it works.
//
//   QT_QPA_PLATFORM=offscreen build/tests/bench/bench_preview [--keys N]

#include "ContractFixture.h"

#include "authoring/ContractBodyEditor.h"
#include "authoring/PreviewPane.h"
#include "store/OfficeProfileTable.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

double percentile(QList<double> values, double fraction)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype index = std::min<qsizetype>(
        values.size() - 1, qsizetype(fraction * double(values.size() - 1) + 0.5));
    return values.at(index);
}

QString loadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    if (!file.open(QIODevice::ReadOnly))
        return u"unknown"_s;
    return QString::fromLatin1(file.readAll()).section(u' ', 0, 2);
}

struct Editor {
    std::unique_ptr<ContractBodyEditor> window;
    QPlainTextEdit* box = nullptr;
};

bool prepare(ContractFixture& fixture, int questions, int clauseLines, Editor& editor)
{
    const QString exportPath = QDir(fixture.folder()).filePath(u"export.mrg"_s);
    QFile file(exportPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(ContractFixture::records.join(u"\r\n"_s).toUtf8());
    file.close();
    if (!writeOfficeProfileRow(fixture.context().store(),
                               {ContractFixture::officeName, u"1 Market Street"_s, u"Springfield"_s,
                                u"555 0100"_s, exportPath, u"<<F2>> <<F1>>"_s}) ||
        !fixture.writeContractType(questions, clauseLines))
        return false;
    editor.window = std::make_unique<ContractBodyEditor>(fixture.context());
    editor.window->preview().setShown(true);
    editor.window->show();
    editor.box = editor.window->findChild<QPlainTextEdit*>(u"Text2"_s);
    editor.box->setFocus();
    editor.box->moveCursor(QTextCursor::End);
    return QTest::qWaitFor([&] { return editor.window->preview().preview() != nullptr; }, 30000);
}

// Keystroke to redrawn preview, one key at a time.
bool measureKeystrokes(int keys)
{
    ContractFixture fixture;
    Editor editor;
    // About five pages on the contract window's page.
    if (!fixture.isReady() || !prepare(fixture, 13, 6, editor))
        return false;
    PreviewPane& pane = editor.window->preview();
    std::printf("5-page case: %d pages\n", pane.preview()->pageCount());

    QList<double> latencies;
    bool drawn = false;
    QObject::connect(&pane, &PreviewPane::previewShown, [&drawn] { drawn = true; });
    for (int i = 0; i < keys; ++i) {
        if (!QTest::qWaitFor([&] { return pane.isSettled(); }, 10000))
            return false;
        QTest::qWait(20);
        drawn = false;
        const QString expected = editor.box->toPlainText() + u'x';
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(editor.box, 'x');
        const bool ok = QTest::qWaitFor(
            [&] {
                return drawn && pane.preview() &&
                       pane.preview()->request().rows.at(1).fend.value_or(QString()).endsWith(u'x');
            },
            10000);
        if (!ok || editor.box->toPlainText() != expected)
            return false;
        latencies << double(timer.nsecsElapsed()) / 1e6;
    }
    std::printf("keystroke to redrawn preview over %d keys: median %.1f ms, 95th percentile "
                "%.1f ms, slowest %.1f ms (pause before layout %d ms); load average %s\n",
                keys, percentile(latencies, 0.5), percentile(latencies, 0.95),
                percentile(latencies, 1.0), PreviewPane::debounceMs, qPrintable(loadAverage()));
    return true;
}

// The window thread's longest wait for its events during a burst of keys on a 50-page contract.
bool measureLongContract(int keys)
{
    ContractFixture fixture;
    Editor editor;
    if (!fixture.isReady() || !prepare(fixture, 50, 20, editor))
        return false;
    PreviewPane& pane = editor.window->preview();
    std::printf("50-page case: %d pages\n", pane.preview()->pageCount());

    // A timer that should fire every 5 ms: its late ticks are the thread's stalls.
    QList<double> gaps;
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        gaps << double(now - last) / 1e6;
        last = now;
    });
    ticker.start();
    QList<double> keyTimes;
    const QString before = editor.box->toPlainText();
    QString typed;
    for (int i = 0; i < keys; ++i) {
        const char c = char('a' + i % 26);
        QElapsedTimer key;
        key.start();
        QTest::keyClick(editor.box, c);
        keyTimes << double(key.nsecsElapsed()) / 1e6;
        typed += QLatin1Char(c);
        // About 12 keys a second, a fast typist.
        if (i + 1 < keys)
            QTest::qWait(80);
    }
    QElapsedTimer settle;
    settle.start();
    const auto showsTyped = [&] {
        return pane.isSettled() && pane.preview() &&
               pane.preview()->request().rows.at(1).fend.value_or(QString()).endsWith(typed);
    };
    if (!QTest::qWaitFor(showsTyped, 30000))
        return false;
    const double settled = double(settle.nsecsElapsed()) / 1e6;
    ticker.stop();
    if (editor.box->toPlainText() != before + typed)
        return false;
    std::printf("50 pages, %d keys 80 ms apart: every key reached the box in order; a key took "
                "at most %.1f ms (median %.1f ms); the window thread's longest stall %.1f ms "
                "(95th percentile of 5 ms ticks %.1f ms); preview settled %.0f ms after the last "
                "key; load average %s\n",
                keys, percentile(keyTimes, 1.0), percentile(keyTimes, 0.5), percentile(gaps, 1.0),
                percentile(gaps, 0.95), settled, qPrintable(loadAverage()));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const bool smoke = arguments.contains(u"--smoke"_s);
    int keys = smoke ? 3 : 100;
    if (const qsizetype at = arguments.indexOf(u"--keys"_s); at >= 0 && at + 1 < arguments.size())
        keys = arguments.at(at + 1).toInt();
    std::printf("load average at start %s\n", qPrintable(loadAverage()));
    if (!measureKeystrokes(keys)) {
        std::fprintf(stderr, "the 5-page measurement failed\n");
        return 1;
    }
    if (!measureLongContract(smoke ? 3 : 60)) {
        std::fprintf(stderr, "the 50-page measurement failed\n");
        return 1;
    }
    return 0;
}
