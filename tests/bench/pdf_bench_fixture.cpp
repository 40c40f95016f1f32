// Helper of scripts/bench-generate.sh.
//
//   pdf_bench_fixture setup DIR N      a store with a two-page contract type and an export file of
//   N
//                                      families in DIR ("bench.dkt", "families.mrg")
//   pdf_bench_fixture baseline DIR N   the bare loop: N two-page PDF files written with QPdfWriter,
//                                      the same lines of text drawn one by one, no layout at all

#include "store/ContractTypeTables.h"
#include "store/OfficeProfileTable.h"
#include "store/Store.h"
#include "store/StoreFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString clause =
    u"The Parent agrees that <<F4>> attends on the booked days and that fees of <<F6>> are "
    "charged for every booked day, including public holidays and days of absence; the Centre "
    "keeps records of attendance and sends a statement each month to <<F7>>."_s;

QString contractText()
{
    QStringList paragraphs;
    for (int i = 1; i <= 24; ++i)
        paragraphs << u"%1. %2"_s.arg(QString::number(i), clause) << QString();
    return paragraphs.join(u"\r\n"_s);
}

int setup(const QString& dir, int count)
{
    QDir().mkpath(dir);
    const QString storePath = QDir(dir).filePath(u"bench.dkt"_s);
    const QString exportPath = QDir(dir).filePath(u"families.mrg"_s);
    QFile::remove(storePath);
    if (const Result<void> created = createStoreFile(storePath); !created) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(created.failure().message));
        return 1;
    }
    Store store;
    ContractTypeRow opening;
    opening.fend = u"This agreement is made between the Centre and <<F3>> <<F2>>.\r\n\r\n"_s;
    ContractTypeRow question;
    question.forder = 1;
    question.fquests = u"Which terms apply?"_s;
    question.fansw[0] = u"The standard terms"_s;
    question.ftext[0] = contractText();
    question.fend = u"\r\nSigned: ____________________"_s;
    const auto writeStore = [&]() -> Result<void> {
        if (Result<void> opened = store.open(storePath); !opened)
            return opened;
        if (Result<void> profile =
                writeOfficeProfileRow(store, {u"Benchmark Centre"_s, u"1 Main Street"_s, u"Town"_s,
                                              u"555 0100"_s, exportPath, u"<<F2>> <<F1>>"_s});
            !profile)
            return profile;
        if (Result<void> type = createContractType(store, u"Bench"_s); !type)
            return type;
        if (Result<void> row = writeContractTypeRow(store, u"Bench"_s, opening); !row)
            return row;
        return writeContractTypeRow(store, u"Bench"_s, question);
    };
    if (const Result<void> written = writeStore(); !written) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(written.failure().message));
        return 1;
    }

    QFile file(exportPath);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    for (int i = 1; i <= count; ++i) {
        file.write(
            u"%1,\"Family%1\",\"Parent\",\"Child%1\",01/01/2022,\"$%2.00\",\"%1 Long Road, Town\"\r\n"_s
                .arg(i)
                .arg(250 + i % 100)
                .toUtf8());
    }
    return 0;
}

int baseline(const QString& dir, int count)
{
    QDir().mkpath(dir);
    QStringList lines;
    for (int i = 0; i < 96; ++i)
        lines << clause.left(110);

    // The same kinds of text as a contract: a bold heading and address lines, body lines over
    // two sheets and a small footer, so that both write the same two faces into every file.
    const auto font = [](int points, bool bold) {
        QFont f(u"Arial"_s);
        f.setPointSize(points);
        f.setBold(bold);
        return f;
    };
    QElapsedTimer timer;
    timer.start();
    for (int n = 0; n < count; ++n) {
        QPdfWriter writer(QDir(dir).filePath(u"baseline-%1.pdf"_s.arg(n)));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(1200);
        QPainter painter(&writer);
        painter.setFont(font(14, true));
        painter.drawText(3000, 400, u"Benchmark Centre"_s);
        painter.setFont(font(12, false));
        for (int i = 0; i < 3; ++i)
            painter.drawText(3000, 700 + 250 * i, u"1 Main Street"_s);
        painter.setFont(font(12, true));
        painter.drawText(3000, 1600, u"AGREEMENT"_s);
        painter.setFont(font(9, false));
        const int lineHeight = painter.fontMetrics().lineSpacing();
        for (int i = 0; i < lines.size(); ++i) {
            if (i == lines.size() / 2)
                writer.newPage();
            painter.drawText(300, 1800 + lineHeight * (i % (lines.size() / 2)), lines.at(i));
        }
        painter.setFont(font(8, false));
        painter.drawText(8000, 13000, u"16/12/2026"_s);
    }
    std::printf("%.3f\n", timer.elapsed() / 1000.0);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: pdf_bench_fixture setup|baseline DIR N\n");
        return 2;
    }
    const int count = arguments.at(3).toInt();
    if (arguments.at(1) == u"setup"_s)
        return setup(arguments.at(2), count);
    if (arguments.at(1) == u"baseline"_s)
        return baseline(arguments.at(2), count);
    return 2;
}
