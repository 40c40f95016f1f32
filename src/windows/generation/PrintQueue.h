#pragma once

#include <QString>

#include <optional>

class QPrinter;

// What the print system says about a printer's queue, beyond what QPrinter reports. Qt hands a
// finished document to the print system and does not look at the answer, so a queue that is
// stopped (it takes jobs but holds them) or that refuses jobs would pass for a printed job.

// Why `printer`'s queue cannot print now (it is stopped), in words for the user; nothing when it
// can, or when the print system does not tell. A printer that writes a file has no queue.
std::optional<QString> printQueueProblem(const QPrinter& printer);

// Just after a document on `printer` ended: the print system's own text when it refused the job
// it was handed; nothing when it took it, or when the printer writes a file.
std::optional<QString> printJobRefusal(const QPrinter& printer);
