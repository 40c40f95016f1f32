/*
 * Reads the paragraphs of an OpenDocument text file by unpacking content.xml and walking through
 * it once. Style elements fill a table by name, and paragraphs and spans look their formatting up
 * in it as they open. This needs the styles to stand before the text that uses them, as they do in
 * content.xml, where the automatic styles come ahead of the body.
 */
#include "OdtText.h"

#include <QHash>
#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

const QString textNs = u"urn:oasis:names:tc:opendocument:xmlns:text:1.0"_s;
const QString styleNs = u"urn:oasis:names:tc:opendocument:xmlns:style:1.0"_s;
const QString foNs = u"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"_s;
const QString drawNs = u"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"_s;

struct Style {
    bool bold = false;
    QString fontFamily;
    double fontPoints = 0;
    QString alignment;
};

} // namespace

QString OdtParagraph::shown() const
{
    // Text wins over a picture: a paragraph holding both shows its text only.
    return hasPicture && text.isEmpty() ? u"[rule]"_s : text;
}

QStringList OdtText::shownParagraphs() const
{
    QStringList shown;
    for (const OdtParagraph& paragraph : paragraphs)
        shown << paragraph.shown();
    return shown;
}

OdtText readOdtTextFile(const QString& path)
{
    OdtText result;
    QProcess unzip;
    unzip.start(u"unzip"_s, {u"-p"_s, path, u"content.xml"_s});
    // A program that is missing, hangs for a minute or ends with an error gives a result with
    // valid false and no paragraphs.
    if (!unzip.waitForFinished(60000) || unzip.exitStatus() != QProcess::NormalExit ||
        unzip.exitCode() != 0)
        return result;

    QXmlStreamReader xml(unzip.readAllStandardOutput());
    QHash<QString, Style> styles;
    // Name of the style element read last. The property elements are nested in it and carry no
    // name themselves, so this tells them where to store their values.
    QString styleName;
    QList<Style> spans; // styles of the open spans, innermost last
    // Points into result.paragraphs while a paragraph is open and is null otherwise, which keeps
    // text outside paragraphs out. Appending may move the list's elements, so the pointer is taken
    // anew after each append.
    OdtParagraph* paragraph = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto attributes = xml.attributes();
            if (xml.namespaceUri() == styleNs && xml.name() == u"style"_s) {
                styleName = attributes.value(styleNs, u"name"_s).toString();
            } else if (xml.namespaceUri() == styleNs && xml.name() == u"text-properties"_s) {
                Style& style = styles[styleName];
                style.bold = attributes.value(foNs, u"font-weight"_s) == u"bold"_s;
                style.fontFamily = attributes.value(foNs, u"font-family"_s).toString();
                // The unit is cut off before the conversion: "12pt" gives 12. A missing size or
                // one in another unit gives 0.
                QString size = attributes.value(foNs, u"font-size"_s).toString();
                size.remove(u"pt"_s);
                style.fontPoints = size.toDouble();
            } else if (xml.namespaceUri() == styleNs && xml.name() == u"paragraph-properties"_s) {
                styles[styleName].alignment = attributes.value(foNs, u"text-align"_s).toString();
            } else if (xml.namespaceUri() == textNs && xml.name() == u"p"_s) {
                result.paragraphs.append(OdtParagraph());
                paragraph = &result.paragraphs.last();
                paragraph->alignment =
                    styles.value(attributes.value(textNs, u"style-name"_s).toString()).alignment;
            } else if (paragraph && xml.namespaceUri() == textNs && xml.name() == u"span"_s) {
                spans << styles.value(attributes.value(textNs, u"style-name"_s).toString());
            } else if (paragraph && xml.namespaceUri() == textNs && xml.name() == u"tab"_s) {
                paragraph->text += u'\t';
            } else if (paragraph && xml.namespaceUri() == textNs && xml.name() == u"s"_s) {
                // The count attribute is optional and stands for one blank when left out; with a
                // count of 3, three blanks are added.
                const QStringView count = attributes.value(textNs, u"c"_s);
                paragraph->text += QString(count.isEmpty() ? 1 : count.toInt(), u' ');
            } else if (paragraph && xml.namespaceUri() == drawNs && xml.name() == u"frame"_s) {
                paragraph->hasPicture = true;
            }
        } else if (xml.isEndElement()) {
            if (xml.namespaceUri() == textNs && xml.name() == u"p"_s)
                paragraph = nullptr;
            else if (xml.namespaceUri() == textNs && xml.name() == u"span"_s && !spans.isEmpty())
                spans.removeLast();
        } else if (xml.isCharacters() && paragraph &&
                   !(xml.isWhitespace() && xml.text().contains(u'\n'))) {
            // (Whitespace with a line break is the writer's indentation, not text.)
            paragraph->text += xml.text();
            // Bold adds up over the spans, while the font is overwritten, so the last span with
            // text decides it. Text outside a span leaves all three as they are.
            if (!spans.isEmpty()) {
                paragraph->bold = paragraph->bold || spans.last().bold;
                paragraph->fontFamily = spans.last().fontFamily;
                paragraph->fontPoints = spans.last().fontPoints;
            }
        }
    }
    // Well-formed XML without a single paragraph counts as invalid too.
    result.valid = !xml.hasError() && !result.paragraphs.isEmpty();
    return result;
}
