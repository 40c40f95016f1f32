/*
 * Inspects PDF files through the Poppler command line tools: pdftotext gives the words with their
 * boxes, pdftoppm a picture of a page. Both go through run(), which answers a failure with empty
 * output, so callers see an empty page list or a null image instead of an error.
 */
#include "PdfPages.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

QString unescaped(QString text)
{
    // The ampersand comes last, or text would be decoded twice: "&amp;lt;" has to become "&lt;"
    // and not "<".
    return text.replace(u"&lt;"_s, u"<"_s)
        .replace(u"&gt;"_s, u">"_s)
        .replace(u"&quot;"_s, u"\""_s)
        .replace(u"&apos;"_s, u"'"_s)
        .replace(u"&amp;"_s, u"&"_s);
}

} // namespace

QList<PdfPage> readPdfWords(const QString& path)
{
    const QString html =
        QString::fromUtf8(run(u"pdftotext"_s, {u"-bbox"_s, u"-enc"_s, u"UTF-8"_s, path, u"-"_s}));
    static const QRegularExpression pageTag(uR"re(<page width="([\d.]+)" height="([\d.]+)">)re"_s);
    static const QRegularExpression wordTag(
        uR"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>)re"_s);

    QList<PdfPage> pages;
    // Each chunk holds one page's opening tag and its words. What follows the last closing tag has
    // no page tag and is skipped, as is the single empty chunk left by a failed run.
    for (const QString& chunk : html.split(u"</page>"_s)) {
        const QRegularExpressionMatch page = pageTag.match(chunk);
        if (!page.hasMatch())
            continue;
        PdfPage read{page.captured(1).toDouble(), page.captured(2).toDouble(), {}};
        for (const QRegularExpressionMatch& word : wordTag.globalMatch(chunk)) {
            // Positions are in points, with y growing downwards from the top of the page.
            const double left = word.captured(1).toDouble();
            const double top = word.captured(2).toDouble();
            read.words.append({unescaped(word.captured(5)),
                               QRectF(QPointF(left, top), QPointF(word.captured(3).toDouble(),
                                                                  word.captured(4).toDouble()))});
        }
        pages.append(read);
    }
    return pages;
}

QImage renderPdfPage(const QString& path, int page, int dotsPerInch)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    const QString prefix = folder.filePath(u"page"_s);
    const QString number = QString::number(page);
    // With -singlefile the tool adds no page number to the name, so the output is the prefix plus
    // ".pgm", the format -gray produces. Pages count from 1.
    run(u"pdftoppm"_s, {u"-gray"_s, u"-r"_s, QString::number(dotsPerInch), u"-f"_s, number, u"-l"_s,
                        number, u"-singlefile"_s, path, prefix});
    // The picture is loaded into memory before the temporary folder is removed on return.
    return QImage(prefix + u".pgm"_s);
}
