#include "PdfText.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

struct PdfObject {
    QByteArray dictionary; // everything before "stream", or the whole object
    QByteArray stream;     // decoded stream data, if any
};

QByteArray inflate(const QByteArray& data)
{
    // qUncompress wants the expected size first; it grows its buffer when the guess is short.
    QByteArray sized(4, '\0');
    qToBigEndian<quint32>(quint32(data.size() * 8 + 1024), sized.data());
    return qUncompress(sized + data);
}

QHash<int, PdfObject> readObjects(const QByteArray& pdf)
{
    QHash<int, PdfObject> objects;
    static const QRegularExpression header(u"(?:^|\\n)(\\d+) 0 obj\\n"_s);
    const QString text = QString::fromLatin1(pdf); // one character per byte: offsets agree
    auto match = header.globalMatch(text);
    while (match.hasNext()) {
        const QRegularExpressionMatch m = match.next();
        const qsizetype start = m.capturedEnd();
        const qsizetype end = pdf.indexOf("endobj", start);
        if (end < 0)
            break;
        const QByteArray body = pdf.mid(start, end - start);
        PdfObject object;
        const qsizetype streamAt = body.indexOf("stream\n");
        if (streamAt >= 0 && body.indexOf("endstream") > streamAt) {
            object.dictionary = body.left(streamAt);
            const qsizetype dataStart = streamAt + 7;
            QByteArray data = body.mid(dataStart, body.lastIndexOf("endstream") - dataStart);
            if (data.endsWith('\n'))
                data.chop(1);
            object.stream = object.dictionary.contains("/FlateDecode") ? inflate(data) : data;
        } else {
            object.dictionary = body;
        }
        objects.insert(m.captured(1).toInt(), object);
    }
    return objects;
}

int reference(const QByteArray& dictionary, const char* key)
{
    const QRegularExpression pattern(QString::fromLatin1(key) + u"\\s+(\\d+) 0 R"_s);
    const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(dictionary));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QChar hexChar(const QString& hex)
{
    return QChar(char16_t(hex.toUShort(nullptr, 16)));
}

// Glyph code -> text, from a ToUnicode CMap (bfchar and bfrange sections).
QHash<ushort, QString> readCMap(const QByteArray& cmap)
{
    QHash<ushort, QString> map;
    const QString text = QString::fromLatin1(cmap);
    static const QRegularExpression hex(u"<([0-9A-Fa-f]+)>"_s);
    bool inRange = false;
    bool inChar = false;
    for (const QString& line : text.split(u'\n')) {
        if (line.contains(u"beginbfrange"_s)) {
            inRange = true;
            continue;
        }
        if (line.contains(u"beginbfchar"_s)) {
            inChar = true;
            continue;
        }
        if (line.contains(u"endbfrange"_s) || line.contains(u"endbfchar"_s)) {
            inRange = inChar = false;
            continue;
        }
        QStringList codes;
        auto it = hex.globalMatch(line);
        while (it.hasNext())
            codes << it.next().captured(1);
        if (inChar && codes.size() >= 2) {
            map.insert(codes.at(0).toUShort(nullptr, 16), QString(hexChar(codes.at(1))));
        } else if (inRange && codes.size() >= 3) {
            const ushort first = codes.at(0).toUShort(nullptr, 16);
            const ushort last = codes.at(1).toUShort(nullptr, 16);
            const bool listed = line.contains(u'[');
            for (ushort code = first; code <= last; ++code) {
                const qsizetype i = code - first;
                if (listed) {
                    if (2 + i < codes.size())
                        map.insert(code, QString(hexChar(codes.at(2 + i))));
                } else {
                    map.insert(code,
                               QString(QChar(char16_t(codes.at(2).toUShort(nullptr, 16) + i))));
                }
                if (code == 0xFFFF)
                    break;
            }
        }
    }
    return map;
}

QString decodeTitle(const QByteArray& info)
{
    const qsizetype at = info.indexOf("/Title (");
    if (at < 0)
        return {};
    QByteArray raw;
    for (qsizetype i = at + 8; i < info.size() && info.at(i) != ')'; ++i) {
        if (info.at(i) == '\\' && i + 1 < info.size())
            ++i;
        raw += info.at(i);
    }
    if (raw.startsWith("\xFE\xFF")) {
        QString title;
        for (qsizetype i = 2; i + 1 < raw.size(); i += 2)
            title += QChar(char16_t((uchar(raw.at(i)) << 8) | uchar(raw.at(i + 1))));
        return title;
    }
    return QString::fromLatin1(raw);
}

} // namespace

QStringList PdfText::lines() const
{
    QStringList all;
    for (const QStringList& page : pages)
        all += page;
    return all;
}

PdfText readPdfText(const QByteArray& pdf)
{
    PdfText result;
    result.valid = pdf.startsWith("%PDF-") && pdf.trimmed().endsWith("%%EOF");
    if (!result.valid)
        return result;

    const QHash<int, PdfObject> objects = readObjects(pdf);
    QHash<int, QHash<ushort, QString>> fontMaps;
    const auto fontMap = [&](int fontObject) -> const QHash<ushort, QString>& {
        if (!fontMaps.contains(fontObject)) {
            const int cmap = reference(objects.value(fontObject).dictionary, "/ToUnicode");
            fontMaps.insert(fontObject, readCMap(objects.value(cmap).stream));
        }
        return fontMaps[fontObject];
    };

    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        if (it->dictionary.contains("/Title ("))
            result.title = decodeTitle(it->dictionary);
    }

    // Pages in the order of the page tree's Kids.
    QList<int> pageObjects;
    static const QRegularExpression kidRef(u"(\\d+) 0 R"_s);
    for (const PdfObject& object : objects) {
        if (!object.dictionary.contains("/Type /Pages"))
            continue;
        const qsizetype kids = object.dictionary.indexOf("/Kids");
        const qsizetype close = object.dictionary.indexOf(']', kids);
        auto refs =
            kidRef.globalMatch(QString::fromLatin1(object.dictionary.mid(kids, close - kids)));
        while (refs.hasNext())
            pageObjects << refs.next().captured(1).toInt();
    }

    static const QRegularExpression fontEntry(u"/F(\\d+)\\s+(\\d+) 0 R"_s);
    static const QRegularExpression token(
        u"/F(\\d+)\\s+[-\\d.]+\\s+Tf|<([0-9A-Fa-f]*)>\\s*Tj|\\bBT\\b|\\bET\\b"_s);
    for (const int pageObject : pageObjects) {
        const PdfObject page = objects.value(pageObject);
        QHash<int, int> fonts; // resource name number -> font object
        auto entries = fontEntry.globalMatch(QString::fromLatin1(
            objects.value(reference(page.dictionary, "/Resources")).dictionary));
        while (entries.hasNext()) {
            const QRegularExpressionMatch m = entries.next();
            fonts.insert(m.captured(1).toInt(), m.captured(2).toInt());
        }

        QStringList lines;
        QString line;
        int font = -1;
        const QString content =
            QString::fromLatin1(objects.value(reference(page.dictionary, "/Contents")).stream);
        auto tokens = token.globalMatch(content);
        while (tokens.hasNext()) {
            const QRegularExpressionMatch m = tokens.next();
            const QString whole = m.captured(0);
            if (whole == u"BT"_s) {
                line.clear();
            } else if (whole == u"ET"_s) {
                lines << line;
            } else if (!m.captured(1).isEmpty()) {
                font = fonts.value(m.captured(1).toInt(), -1);
            } else {
                const QString hex = m.captured(2);
                const QHash<ushort, QString>& map = fontMap(font);
                for (qsizetype i = 0; i + 4 <= hex.size(); i += 4) {
                    QString glyph = map.value(hex.mid(i, 4).toUShort(nullptr, 16));
                    // The engine maps the blank's glyph to a tab.
                    line += glyph == u"\t"_s ? u" "_s : glyph;
                }
            }
        }
        result.pages << lines;
    }
    return result;
}

PdfText readPdfTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readPdfText(file.readAll());
}
