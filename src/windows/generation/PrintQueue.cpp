#include "generation/PrintQueue.h"

#include <QPrinter>
#include <QPrinterInfo>

#ifdef QUILLMERE_WITH_CUPS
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

// CUPS: the queue's state comes from the server; the answer to the job Qt submitted last is the
// last error of this thread's CUPS calls, since submitting the document is Qt's last call before
// the document ends.
std::optional<QString> printQueueProblem(const QPrinter& printer)
{
    if (!printsThroughQueue(printer))
        return std::nullopt;
    // Qt names a CUPS instance "queue/instance"; the server knows the queue.
    const QString name = printer.printerName();
    const QByteArray queue = name.section(u'/', 0, 0).toLocal8Bit();
    const QByteArray instance = name.section(u'/', 1).toLocal8Bit();
    cups_dest_t* destination = cupsGetNamedDest(
        CUPS_HTTP_DEFAULT, queue.constData(), instance.isEmpty() ? nullptr : instance.constData());
    if (!destination)
        return std::nullopt;
    const auto option = [destination](const char* key) {
        return QString::fromUtf8(
            cupsGetOption(key, destination->num_options, destination->options));
    };
    // IPP printer-state 5 is "stopped": jobs wait in the queue until someone starts it again.
    const bool stopped = option("printer-state") == u"5"_s;
    const QString reason = option("printer-state-message");
    cupsFreeDests(1, destination);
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
    if (!printsThroughQueue(printer) || cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return std::nullopt;
    return u"The printer \"%1\" refused the print job: %2"_s.arg(
        printer.printerName(), QString::fromUtf8(cupsLastErrorString()));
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
