#include "generation/ExportFile.h"

#include "store/OfficeProfileTable.h"
#include "store/Store.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F. The five bytes the code page leaves
// unassigned map to the control characters of the same value, as Windows itself decodes them.
constexpr std::array<char16_t, 32> windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80..0x87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88..0x8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90..0x97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98..0x9F
};

QString decodeWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        *out++ = (value >= 0x80 && value <= 0x9F) ? QChar(windows1252High[value - 0x80])
                                                  : QChar(char16_t(value));
    }
    return text;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no truncated sequence.
bool isValidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    auto isTail = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        qsizetype tails = 0;
        unsigned char low = 0x80; // range of the first byte after the lead
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            tails = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            tails = 2;
            if (lead == 0xE0)
                low = 0xA0; // overlong
            else if (lead == 0xED)
                high = 0x9F; // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            tails = 3;
            if (lead == 0xF0)
                low = 0x90; // overlong
            else if (lead == 0xF4)
                high = 0x8F; // above U+10FFFF
        } else {
            return false;
        }
        if (end - p <= tails)
            return false;
        if (p[1] < low || p[1] > high)
            return false;
        for (qsizetype i = 2; i <= tails; ++i) {
            if (!isTail(p[i]))
                return false;
        }
        p += tails + 1;
    }
    return true;
}

constexpr QByteArrayView utf8ByteOrderMark("\xEF\xBB\xBF", 3);
// Spreadsheet programs save "Unicode text" as UTF-16 behind one of these marks.
constexpr QByteArrayView utf16LittleEndianMark("\xFF\xFE", 2);
constexpr QByteArrayView utf16BigEndianMark("\xFE\xFF", 2);

// Whether decoded file contents look like text: no NUL, and control characters other than tab, CR
// and LF are rare (a stray one, or the end-of-file mark old programs write, is kept). A picture,
// an archive or random bytes fail this long before they could become thousands of "records". Fed
// one line at a time, so a file is judged without being held whole.
class TextJudge {
public:
    void add(QStringView line)
    {
        ++m_lines;
        m_characters += line.size();
        for (const QChar c : line) {
            if (c.isNull()) {
                if (m_nuls++ == 0)
                    m_firstNulLine = m_lines;
            } else if (c.category() == QChar::Other_Control && c != u'\t') {
                ++m_controls;
            }
        }
    }
    bool looksLikeText() const
    {
        return m_nuls == 0 && (m_controls <= 1 || m_controls * 100 <= m_characters);
    }
    // Why the contents are no text, in words; empty when they are.
    QString problem() const
    {
        if (looksLikeText())
            return {};
        // Text of one byte per character saved as UTF-16 gives a NUL beside every character.
        if (m_nuls * 3 >= m_characters) {
            return u"The file looks like UTF-16 text without a byte-order mark, which cannot be "
                   u"read "
                   "with certainty. Save it again as UTF-8 text, or as UTF-16 with a "
                   "byte-order mark."_s;
        }
        if (m_nuls > 0) {
            return u"The file holds a NUL byte (on line %1), which no text file holds: it is no "
                   "comma-separated text."_s.arg(QString::number(m_firstNulLine));
        }
        return u"The file holds no comma-separated text: %1 of its %2 characters are control "
               "characters."_s.arg(QString::number(m_controls), QString::number(m_characters));
    }

private:
    qsizetype m_lines = 0;
    qsizetype m_characters = 0;
    qsizetype m_controls = 0;
    qsizetype m_nuls = 0;
    qsizetype m_firstNulLine = 0;
};

// How many bytes at the end of `bytes` begin a UTF-8 sequence that the next chunk completes.
qsizetype incompleteUtf8Tail(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, size); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: its lead is further back
        if (byte < 0xC0)
            return 0;
        const qsizetype needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        return needed > back ? back : 0;
    }
    return 0;
}

constexpr qint64 chunkSize = 1 << 20;

bool isPlaceholderDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QString decodeExportBytes(QByteArrayView bytes)
{
    if (bytes.startsWith(utf16LittleEndianMark) || bytes.startsWith(utf16BigEndianMark)) {
        // The decoder drops the mark it was chosen by and keeps a second one as the character.
        QStringDecoder decoder(bytes.startsWith(utf16LittleEndianMark) ? QStringDecoder::Utf16LE
                                                                       : QStringDecoder::Utf16BE);
        return decoder.decode(bytes.sliced(2));
    }
    if (bytes.startsWith(utf8ByteOrderMark))
        bytes = bytes.sliced(utf8ByteOrderMark.size());
    if (isValidUtf8(bytes)) {
        // Decode a second mark as the character it is; the first one is gone already.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(bytes);
    }
    return decodeWindows1252(bytes);
}

QStringList splitExportLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r')
            continue;
        lines.append(text.sliced(start, i - start).toString());
        if (c == u'\r' && i + 1 < length && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < length)
        lines.append(text.sliced(start).toString());
    return lines;
}

Result<void> readExportLines(const QString& path,
                             const std::function<void(const QString& line)>& line)
{
    if (path.isEmpty())
        return Failure{u"No file is named."_s, path};
    // Only a regular file: a folder cannot be read, and a device or pipe might never end.
    const QFileInfo info(path);
    if (!info.exists())
        return Failure{u"The file does not exist."_s, path};
    if (!info.isFile())
        return Failure{u"The path names no regular file."_s, path};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure{file.errorString(), path};

    // The first pass settles the decoding, which depends on the whole file: UTF-16 behind its
    // mark, UTF-8 when every byte fits, Windows-1252 otherwise.
    QByteArray chunk = file.read(chunkSize);
    enum class Decoding { Utf16LittleEndian, Utf16BigEndian, Utf8, Windows1252 };
    Decoding decoding = Decoding::Utf8;
    if (chunk.startsWith(utf16LittleEndianMark)) {
        decoding = Decoding::Utf16LittleEndian;
    } else if (chunk.startsWith(utf16BigEndianMark)) {
        decoding = Decoding::Utf16BigEndian;
    } else {
        QByteArray carried;
        bool first = true;
        while (!chunk.isEmpty()) {
            QByteArray bytes = carried + chunk;
            if (first && bytes.startsWith(utf8ByteOrderMark))
                bytes.remove(0, utf8ByteOrderMark.size());
            first = false;
            const qsizetype tail = incompleteUtf8Tail(bytes);
            carried = bytes.last(tail);
            if (!isValidUtf8(QByteArrayView(bytes).first(bytes.size() - tail))) {
                decoding = Decoding::Windows1252;
                break;
            }
            chunk = file.read(chunkSize);
        }
        if (!carried.isEmpty())
            decoding = Decoding::Windows1252; // the file ends inside a character
        if (file.error() != QFileDevice::NoError)
            return Failure{file.errorString(), path};
        if (!file.seek(0))
            return Failure{file.errorString(), path};
        chunk = file.read(chunkSize);
    }

    // The second pass decodes chunk by chunk and hands on each line as soon as it ends.
    std::optional<QStringDecoder> decoder;
    qsizetype skip = 0;
    if (decoding == Decoding::Utf16LittleEndian || decoding == Decoding::Utf16BigEndian) {
        // The decoder drops the mark it was chosen by and keeps a second one as the character.
        decoder.emplace(decoding == Decoding::Utf16LittleEndian ? QStringDecoder::Utf16LE
                                                                : QStringDecoder::Utf16BE);
        skip = 2;
    } else if (decoding == Decoding::Utf8) {
        // Decode a second mark as the character it is; the first one is gone already.
        decoder.emplace(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        if (chunk.startsWith(utf8ByteOrderMark))
            skip = utf8ByteOrderMark.size();
    } else if (chunk.startsWith(utf8ByteOrderMark)) {
        skip = utf8ByteOrderMark.size();
    }

    QString pending;          // the line begun and not yet ended
    bool afterReturn = false; // the last character was a CR, so an LF right after belongs to it
    while (!chunk.isEmpty()) {
        const QByteArrayView bytes = QByteArrayView(chunk).sliced(skip);
        skip = 0;
        const QString text = decoder ? decoder->decode(bytes) : decodeWindows1252(bytes);
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c != u'\n' && c != u'\r') {
                afterReturn = false;
                continue;
            }
            if (c == u'\n' && afterReturn && i == start && pending.isEmpty()) {
                // The LF of a CR LF whose CR ended the line already.
                afterReturn = false;
                start = i + 1;
                continue;
            }
            pending += QStringView(text).sliced(start, i - start);
            line(pending);
            pending.clear();
            afterReturn = c == u'\r';
            start = i + 1;
        }
        pending += QStringView(text).sliced(start);
        chunk = file.read(chunkSize);
    }
    if (file.error() != QFileDevice::NoError)
        return Failure{file.errorString(), path};
    if (!pending.isEmpty())
        line(pending);
    return success();
}

Result<QStringList> readExportLines(const QString& path)
{
    QStringList lines;
    if (Result<void> read = readExportLines(path, [&](const QString& line) { lines << line; });
        !read)
        return read.failure();
    return lines;
}

Result<int> readExportRecords(const QString& path,
                              const std::function<void(int number, const QString& line)>& record)
{
    TextJudge judge;
    int count = 0;
    const Result<void> read = readExportLines(path, [&](const QString& line) {
        judge.add(line);
        if (isRecordLine(line))
            record(++count, line);
    });
    if (!read)
        return read.failure();
    if (!judge.looksLikeText())
        return Failure{judge.problem(), path};
    return count;
}

Result<QStringList> readExportFile(const QString& path)
{
    TextJudge judge;
    QStringList lines;
    const Result<void> read = readExportLines(path, [&](const QString& line) {
        judge.add(line);
        lines << line;
    });
    if (!read)
        return read.failure();
    if (!judge.looksLikeText())
        return Failure{judge.problem(), path};
    return lines;
}

SplitExportLine splitExportLine(QStringView recordLine)
{
    SplitExportLine result;
    const qsizetype length = recordLine.size();
    qsizetype start = 0; // index of the first character of the field being split

    // A quoted field runs from `start` to `end` (exclusive) and loses its first and last
    // character; a field of nothing but the quote has nothing to lose at its end.
    auto appendField = [&](qsizetype end) {
        if (start < end && recordLine[start] == u'"') {
            if (end - start < 2) {
                if (result.firstLoneQuote < 0)
                    result.firstLoneQuote = result.fields.size();
                result.fields.append(QString());
                return;
            }
            result.fields.append(recordLine.sliced(start + 1, end - start - 2).toString());
            return;
        }
        result.fields.append(recordLine.sliced(start, end - start).toString());
    };

    while (true) {
        const qsizetype comma = recordLine.indexOf(u',', start);
        if (comma < 0) {
            appendField(length);
            return result;
        }
        appendField(comma);
        start = comma + 1;
    }
}

QString identifyRecord(QStringView recordLine, const QString& identifierTemplate)
{
    const QStringList fields = splitExportLine(recordLine).fields;
    const QStringView text(identifierTemplate);
    QString result;
    result.reserve(text.size());

    // Left to right over the template only: a placeholder is "<<", F or f, decimal digits without
    // a leading zero, ">>". Placeholders cannot overlap, so one pass replaces every one of them.
    qsizetype copied = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(u"<<F", from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        from = at + 1;
        qsizetype digitsEnd = at + 3;
        while (digitsEnd < text.size() && isPlaceholderDigit(text[digitsEnd]))
            ++digitsEnd;
        const QStringView digits = text.sliced(at + 3, digitsEnd - at - 3);
        if (digits.isEmpty() || digits.front() == u'0' || !text.sliced(digitsEnd).startsWith(u">>"))
            continue;
        bool ok = false;
        const qlonglong n = digits.toLongLong(&ok);
        if (!ok || n < 1 || n > fields.size())
            continue;
        result += text.sliced(copied, at - copied);
        result += fields.at(n - 1);
        copied = digitsEnd + 2;
        from = copied;
    }
    result += text.sliced(copied);
    return result;
}

QString exportFileProblemText(ExportFileProblem problem)
{
    switch (problem) {
    case ExportFileProblem::NotSpecified:
        return u"No export file specified.  Please define the export file by selecting userinfo "
               "from the configuration menu."_s;
    case ExportFileProblem::Invalid:
        return u"Export file is invalid or does not exist.  Please define the export file by "
               "selecting userinfo from the configuration menu."_s;
    case ExportFileProblem::NoRecords:
        return u"No records in the export file.  Please recreate the export file"_s;
    case ExportFileProblem::ProfileUnreadable:
        return u"The office profile, which names the export file, could not be read."_s;
    }
    return {};
}

QString exportFileProblemTitle(ExportFileProblem problem)
{
    switch (problem) {
    case ExportFileProblem::NotSpecified:
        return u"No Export File!"_s;
    case ExportFileProblem::Invalid:
        return u"Invalid Export File!"_s;
    case ExportFileProblem::NoRecords:
        return u"Empty Export File!"_s;
    case ExportFileProblem::ProfileUnreadable:
        return u"Store Error"_s;
    }
    return {};
}

QString ExportFileError::text() const
{
    if (problem == ExportFileProblem::ProfileUnreadable && !failure.message.isEmpty())
        return failure.message;
    return exportFileProblemText(problem);
}

QString ExportFileError::title() const
{
    return exportFileProblemTitle(problem);
}

std::optional<QString> configuredExportFile(Store& store, ExportFileError* error)
{
    const Result<std::optional<OfficeProfileRow>> row = readOfficeProfileRow(store);
    if (!row) {
        if (error) {
            *error = {ExportFileProblem::ProfileUnreadable,
                      Failure{u"The office profile could not be read from %1: %2"_s.arg(
                                  store.path(), row.failure().message),
                              store.path(), row.failure().kind}};
        }
        return std::nullopt;
    }
    const QString path = *row ? textOrEmpty((*row)->fpath) : QString();
    if (path.isEmpty()) {
        if (error)
            *error = {ExportFileProblem::NotSpecified, {}};
        return std::nullopt;
    }
    return path;
}

std::optional<QStringList> openExportFile(Store& store, ExportFileError* error)
{
    const std::optional<QString> path = configuredExportFile(store, error);
    if (!path)
        return std::nullopt;
    Result<QStringList> lines = readExportFile(*path);
    if (!lines) {
        if (error)
            *error = {ExportFileProblem::Invalid, lines.failure()};
        return std::nullopt;
    }
    return std::move(*lines);
}

QString malformedRecordMessage()
{
    return u"Please verify that the export field is valid."_s
           u"Check the sample file in the software documentation."_s;
}
