// libFuzzer target for the text handling of contract generation: decoding and cutting export
// files, splitting record lines, identification texts and placeholder filling through the
// generation state. Every check that fails aborts, so the fuzzer reports it like a crash.

#include "generation/ExportFile.h"
#include "generation/GenerationState.h"
#include "generation/Placeholders.h"

#include <QByteArrayView>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The fields of a line worked out a second, simpler way: cut at every comma, then strip the
// quotes of each quoted piece.
QStringList expectedFields(const QString& line)
{
    QStringList fields = line.split(u',');
    for (QString& field : fields) {
        if (field.startsWith(u'"'))
            field = field.size() < 2 ? QString() : field.mid(1, field.size() - 2);
    }
    return fields;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses whether an export file is configured; the rest is an export file
    // whose first line serves as identification template and as contract text.
    const bool exportConfigured = (data[0] & 1) != 0;
    const QString text = decodeExportBytes(
        QByteArrayView(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)));
    const QStringList lines = splitExportLines(text);
    const QString piece = lines.isEmpty() ? QString() : lines.first();

    GenerationState state;
    state.restartRecordFields();
    for (qsizetype r = 1; r < lines.size(); ++r) {
        const QString& line = lines.at(r);
        check(!line.contains(u'\n') && !line.contains(u'\r'));

        const SplitExportLine split = splitExportLine(line);
        check(split.fields == expectedFields(line));
        check(split.firstLoneQuote < split.fields.size());
        if (!split.isValid())
            check(split.fields.at(split.firstLoneQuote).isEmpty());

        const QString identification = identifyRecord(line, piece);
        check(identification.size() <= piece.size() * (1 + line.size()));

        // Store the record as the record reader does: the fields before a lone-quote field.
        state.beginRecord();
        const qsizetype usable = split.isValid() ? split.fields.size() : split.firstLoneQuote;
        for (qsizetype i = 0; i < usable; ++i)
            state.storeField(split.fields.at(i));
        check(state.fieldCount() == usable);
        state.setPageStart(int(r - 1), {PieceTag::opening(), 0, 1, int(r - 1)});
    }
    state.resizePageStarts(int(std::max<qsizetype>(lines.size() - 1, 0)));
    check(state.nextField() == state.recordFields().size() + 1);

    const int lastPage = int(std::min<qsizetype>(lines.size(), 8));
    for (int page = -1; page <= lastPage; ++page) {
        const QString filled = state.fillPlaceholders(piece, page, exportConfigured);
        check(filled == state.fillPlaceholders(piece, page, exportConfigured));
        if (!piece.contains(u"<<F"))
            check(filled == (piece == u" "_s ? QString() : piece));
        if (!exportConfigured || state.fieldsOfRecord(page).empty())
            check(filled.size() <= piece.size());
    }

    // The whole text as one piece of contract text, line breaks included.
    const QString whole = fillPlaceholders(text, state.fieldsOfRecord(0), exportConfigured);
    check(exportConfigured || whole.size() <= text.size());
    identifyRecord(text, piece);
    return 0;
}
