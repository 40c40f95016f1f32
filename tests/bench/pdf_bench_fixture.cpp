// Helper of scripts/bench-generate.sh.
//
//   pdf_bench_fixture setup DIR N        a store with a two-page contract type and an export file
//                                        of N families in DIR ("bench.dkt", "families.mrg"), and
//                                        what the program's layout draws for each ("drawing.dat")
//   pdf_bench_fixture bare DIR OUT       the bare loop: the same contracts written into OUT
//                                        straight through QPdfWriter and QPainter, with the
//                                        program's fonts, sizes, positions and sheets, no layout
//   pdf_bench_fixture bare-safe DIR OUT  the same, each file kept whole as the program keeps it:
//                                        written without a name, synced with the files of its
//                                        batch, named, folder synced

#include "generation/ContractLayout.h"
#include "generation/ExportFile.h"
#include "generation/GenerationState.h"
#include "generation/PainterSurface.h"
#include "generation/PdfExport.h"
#include "generation/RecordLoop.h"
#include "store/ContractTypeTables.h"
#include "store/FileSync.h"
#include "store/OfficeProfileTable.h"
#include "store/Store.h"
#include "store/StoreFile.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <memory>
#include <vector>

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

// One drawing call of a contract as the program's PDF surface makes it, in twips on the printable
// area of the page.
struct Drawn {
    enum Type : quint8 { Text, Line, NewPage };
    quint8 type = Text;
    qint32 font = -1; // into the recorded fonts; text only
    double x = 0;     // text: the start of its baseline
    double y = 0;
    double x2 = 0;
    double y2 = 0;
    QString text;
};

QDataStream& operator<<(QDataStream& out, const Drawn& d)
{
    return out << d.type << d.font << d.x << d.y << d.x2 << d.y2 << d.text;
}

QDataStream& operator>>(QDataStream& in, Drawn& d)
{
    return in >> d.type >> d.font >> d.x >> d.y >> d.x2 >> d.y2 >> d.text;
}

// What the bare loops write: every contract's drawing calls and title, and the fonts they use.
struct Recording {
    QList<QFont> fonts;
    QList<QList<Drawn>> contracts;
    QStringList titles;
};

// A printer surface that draws nothing and keeps each call of the program's layout as the PDF
// surface would make it: the same fonts, sizes, positions and sheets.
class RecordingPrinterSurface final : public PainterSurface {
public:
    RecordingPrinterSurface(const QPageLayout& layout, Recording& recording)
        : PainterSurface(Kind::Printer, layout.paintRect(QPageLayout::Point).size() * 20.0),
          m_recording(recording)
    {
    }

protected:
    void drawText(double x, double y, const QString& text) override
    {
        if (text.isEmpty())
            return;
        const QFont font = currentFont();
        qsizetype index = m_recording.fonts.indexOf(font);
        if (index < 0) {
            index = m_recording.fonts.size();
            m_recording.fonts << font;
        }
        // The bench contract has no tab; a tab would be placed by the surface, piece by piece.
        Drawn d;
        d.font = qint32(index);
        d.x = x;
        d.y = y + QFontMetricsF(font).ascent();
        d.text = text;
        m_current << d;
    }
    void drawLine(double x1, double y1, double x2, double y2, const QColor&) override
    {
        Drawn d;
        d.type = Drawn::Line;
        d.x = x1;
        d.y = y1;
        d.x2 = x2;
        d.y2 = y2;
        m_current << d;
    }
    void startNewSheet() override
    {
        Drawn d;
        d.type = Drawn::NewPage;
        m_current << d;
    }
    void finishDocument() override
    {
        if (!m_current.isEmpty())
            m_recording.contracts << m_current;
        m_current.clear();
    }

private:
    Recording& m_recording;
    QList<Drawn> m_current;
};

QString recordingPath(const QString& dir)
{
    return QDir(dir).filePath(u"drawing.dat"_s);
}

// Lays the contracts of the store in `dir` out once, as `generate --answers 1` does, and keeps
// what is drawn in "drawing.dat" for the bare loops.
int record(const QString& dir)
{
    const QString storePath = QDir(dir).filePath(u"bench.dkt"_s);
    Store store;
    if (const Result<void> opened = store.open(storePath); !opened) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(opened.failure().message));
        return 1;
    }
    ExportFileError error{};
    const std::optional<QStringList> lines = loadExportRecords(store, &error);
    if (!lines) {
        std::fprintf(stderr, "the export file could not be read\n");
        return 1;
    }
    const QPageLayout layout = defaultPdfPageLayout();
    Recording recording;
    recording.titles = exportDocumentNames(u"Bench"_s, *lines, u"<<F2>> <<F1>>"_s, {}).titles;
    GenerationState state;
    if (const Result<void> ready = prepareExportRun(state, dir, u"Bench"_s, {Answer(1)}, *lines);
        !ready) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(ready.failure().message));
        return 1;
    }
    {
        RecordingPrinterSurface surface(layout, recording);
        const Result<RunReport> built =
            buildContract(state, store, QDate::currentDate(), true, surface);
        if (!built) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(built.failure().message));
            return 1;
        }
    }
    state.removeRecordFile();
    if (recording.contracts.size() != lines->size()) {
        std::fprintf(stderr, "%d contracts laid out for %d records\n",
                     int(recording.contracts.size()), int(lines->size()));
        return 1;
    }
    QFile file(recordingPath(dir));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    QDataStream out(&file);
    out << recording.fonts << recording.contracts << recording.titles;
    return 0;
}

// A file of the safe loop, written but neither synced nor named yet.
struct UnsyncedFile {
    std::unique_ptr<QFile> file;
    bool unnamed = false; // else under `temporary`
    QString temporary;
    QString path;
};

// Makes the files of `batch` whole on the disk as the program does: one sync of the file system
// for all of them (where that cannot be done, each file's own), then each named, then the folder
// synced.
bool syncAndName(std::vector<UnsyncedFile>& batch, const QDir& folder)
{
    const bool synced = syncFileSystemToDisk(folder.absolutePath());
    bool whole = true;
    for (UnsyncedFile& pending : batch) {
        if (pending.unnamed) {
            whole = whole && (synced || syncDescriptorToDisk(pending.file->handle())) &&
                    nameUnnamedFile(pending.file->handle(), pending.path) == NoReplaceRename::Done;
        } else {
            pending.file->close();
            whole = whole && (synced || syncFileContentToDisk(pending.temporary)) &&
                    renameWithoutReplacing(pending.temporary, pending.path) ==
                        NoReplaceRename::Done;
        }
        pending.file->close();
    }
    batch.clear();
    return whole && syncFolderToDisk(folder.absolutePath());
}

// The bare loops: every recorded contract written into `out` straight through QPdfWriter and
// QPainter with the program's paper, resolution and document details, with no layout, store or
// names to choose. Safe: each file kept whole as the program keeps it, on one thread: written
// without a name (or under a temporary one where the file system cannot), then, once 64 files
// wait or the first of them has waited 50 ms (the program's batches), the batch synced together,
// named and the folder synced.
int bare(const QString& dir, const QString& out, bool safe)
{
    Recording recording;
    {
        QFile file(recordingPath(dir));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "no drawing.dat in %s: run setup first\n", qUtf8Printable(dir));
            return 1;
        }
        QDataStream in(&file);
        in >> recording.fonts >> recording.contracts >> recording.titles;
    }
    QDir().mkpath(out);
    const QDir folder(out);
    const QPageLayout layout = defaultPdfPageLayout();
    std::vector<UnsyncedFile> batch;
    QElapsedTimer batchAge;
    for (qsizetype n = 0; n < recording.contracts.size(); ++n) {
        const QString path = folder.filePath(u"Bench %1.pdf"_s.arg(n + 1));
        const QString temporary = folder.filePath(u".Bench %1.pdf.part"_s.arg(n + 1));
        auto owned = std::make_unique<QFile>();
        QFile& file = *owned;
        const int unnamed = safe ? createUnnamedFile(folder.absolutePath()) : -1;
        const bool opened =
            unnamed >= 0 ? file.open(unnamed, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)
                         : (file.setFileName(safe ? temporary : path),
                            file.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        if (!opened) {
            std::fprintf(stderr, "%s: %s\n", qUtf8Printable(path),
                         qUtf8Printable(file.errorString()));
            return 1;
        }
        {
            QPdfWriter writer(&file);
            writer.setPageLayout(layout);
            writer.setResolution(1200);
            writer.setCreator(u"Quillmere"_s);
            writer.setTitle(recording.titles.value(n));
            QPainter painter(&writer);
            painter.scale(writer.logicalDpiX() / 1440.0, writer.logicalDpiY() / 1440.0);
            qint32 font = -1;
            for (const Drawn& d : std::as_const(recording.contracts.at(n))) {
                switch (d.type) {
                case Drawn::Text:
                    if (d.font != font) {
                        font = d.font;
                        painter.setFont(recording.fonts.at(font));
                    }
                    painter.setPen(Qt::black);
                    painter.drawText(QPointF(d.x, d.y), d.text);
                    break;
                case Drawn::Line:
                    painter.setPen(QPen(Qt::black, 15));
                    painter.drawLine(QPointF(d.x, d.y), QPointF(d.x2, d.y2));
                    break;
                case Drawn::NewPage:
                    writer.newPage();
                    break;
                }
            }
        }
        if (!file.flush())
            return 1;
        if (!safe)
            continue;
        if (batch.empty())
            batchAge.start();
        batch.push_back({std::move(owned), unnamed >= 0, temporary, path});
        const bool last = n + 1 == recording.contracts.size();
        if ((last || batch.size() >= 64 || batchAge.elapsed() >= 50) &&
            !syncAndName(batch, folder)) {
            std::fprintf(stderr, "%s could not be made whole on the disk\n", qUtf8Printable(path));
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments.at(1) == u"setup"_s) {
        const int created = setup(arguments.at(2), arguments.at(3).toInt());
        return created != 0 ? created : record(arguments.at(2));
    }
    if (arguments.size() == 4 && (arguments.at(1) == u"bare"_s || arguments.at(1) == u"bare-safe"_s))
        return bare(arguments.at(2), arguments.at(3), arguments.at(1) == u"bare-safe"_s);
    std::fprintf(stderr, "usage: pdf_bench_fixture setup DIR N | bare DIR OUT | bare-safe DIR OUT\n");
    return 2;
}
