#include "generation/PrintQueue.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <optional>
#include <type_traits>

#ifdef QUILLMERE_WITH_CUPS
#include <QLibrary>

#include <cups/cups.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// Whether the printer's documents go to the print system rather than into a file.
bool printsThroughQueue(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty();
}

} // namespace

#ifdef QUILLMERE_WITH_CUPS

namespace {

// The functions of libcups the program calls. The library is loaded when printing first asks
// about a queue, not when the program starts: with what it brings along (TLS, service discovery)
// it took a part of every start-up. Qt's own print plugin has loaded it by then, and loading it
// again gives the same library, whose last error is the one of Qt's calls.
struct CupsFunctions {
    decltype(&cupsGetNamedDest) getNamedDest = nullptr;
    decltype(&cupsGetOption) getOption = nullptr;
    decltype(&cupsFreeDests) freeDests = nullptr;
    decltype(&cupsLastError) lastError = nullptr;
    decltype(&cupsLastErrorString) lastErrorString = nullptr;
};

// The functions, or nothing when libcups cannot be loaded (then no queue can be asked about, and
// Qt cannot print through CUPS either).
const CupsFunctions* cups()
{
    static const std::optional<CupsFunctions> functions = []() -> std::optional<CupsFunctions> {
        QLibrary library(u"cups"_s, 2);
        if (!library.load())
            return std::nullopt;
        // The library stays loaded for the rest of the run.
        const auto resolve = [&library](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                library.resolve(name));
            return function != nullptr;
        };
        CupsFunctions found;
        if (!resolve(found.getNamedDest, "cupsGetNamedDest") ||
            !resolve(found.getOption, "cupsGetOption") ||
            !resolve(found.freeDests, "cupsFreeDests") ||
            !resolve(found.lastError, "cupsLastError") ||
            !resolve(found.lastErrorString, "cupsLastErrorString"))
            return std::nullopt;
        return found;
    }();
    return functions ? &*functions : nullptr;
}

} // namespace

// CUPS: the queue's state comes from the server; the answer to the job Qt submitted last is the
// last error of this thread's CUPS calls, since submitting the document is Qt's last call before
// the document ends.
std::optional<QString> printQueueProblem(const QPrinter& printer)
{
    const CupsFunctions* functions = cups();
    if (!printsThroughQueue(printer) || !functions)
        return std::nullopt;
    // Qt names a CUPS instance "queue/instance"; the server knows the queue.
    const QString name = printer.printerName();
    const QByteArray queue = name.section(u'/', 0, 0).toLocal8Bit();
    const QByteArray instance = name.section(u'/', 1).toLocal8Bit();
    cups_dest_t* destination = functions->getNamedDest(
        CUPS_HTTP_DEFAULT, queue.constData(), instance.isEmpty() ? nullptr : instance.constData());
    if (!destination)
        return std::nullopt;
    const auto option = [functions, destination](const char* key) {
        return QString::fromUtf8(
            functions->getOption(key, destination->num_options, destination->options));
    };
    // IPP printer-state 5 is "stopped": jobs wait in the queue until someone starts it again.
    const bool stopped = option("printer-state") == u"5"_s;
    const QString reason = option("printer-state-message");
    functions->freeDests(1, destination);
    if (!stopped)
        return std::nullopt;
    QString problem = u"The printer \"%1\" is stopped; its jobs would wait until it is started "
                      "again."_s.arg(name);
    if (!reason.isEmpty())
        problem += u' ' + reason;
    return problem;
}

std::optional<QString> printJobRefusal(const QPrinter& printer)
{
    const CupsFunctions* functions = cups();
    if (!printsThroughQueue(printer) || !functions ||
        functions->lastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return std::nullopt;
    return u"The printer \"%1\" refused the print job: %2"_s.arg(
        printer.printerName(), QString::fromUtf8(functions->lastErrorString()));
}

#else

// Other print systems: Qt's printer information tells only whether the printer is in error.
std::optional<QString> printQueueProblem(const QPrinter& printer)
{
    if (!printsThroughQueue(printer) ||
        QPrinterInfo::printerInfo(printer.printerName()).state() != QPrinter::Error)
        return std::nullopt;
    return u"The printer \"%1\" is not ready to print."_s.arg(printer.printerName());
}

std::optional<QString> printJobRefusal(const QPrinter&)
{
    return std::nullopt;
}

#endif
