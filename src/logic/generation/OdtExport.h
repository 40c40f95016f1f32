#pragma once

#include "generation/ContractText.h"
#include "generation/PdfExport.h"
#include "store/Result.h"
#include "store/StoreRows.h"

#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTextDocument;
class Store;

// Contracts written as OpenDocument text files (.odt), one per client record, for an office that
// needs to change a clause for one family before signing. The text is the one the layout draws,
// kept in paragraphs that a word processor can edit rather than in broken lines.

// The contract of one record as a text document: the office's name (bold), address lines and
// phone centred, a rule, "AGREEMENT" centred and bold, a rule, then the pieces in 9 point Arial,
// each CR LF starting a new paragraph (blank lines and tabs kept, a lone CR or LF left out as the
// layout leaves it out), and `date` at the end. Empty pieces, and pieces of one blank, are left
// out as the layout leaves them out. The document's page has the size and margins of `layout`.
std::unique_ptr<QTextDocument> contractDocument(const OfficeProfileRow& office,
                                                const QList<ContractPiece>& pieces,
                                                const QString& date,
                                                const QPageLayout& layout = defaultPdfPageLayout());

// Writes `document` to `path` as an OpenDocument text file and returns the path it got. The file
// appears under its name only once it is complete, and never replaces a file: when the name is
// taken by then, the first free one of `nextPath()`'s answers goes instead (see NewFile), and
// without `nextPath` nothing is written. On failure nothing is left there.
Result<QString> writeOdtFile(const QTextDocument& document, const QString& path,
                             const std::function<QString()>& nextPath = {});

// Writes one OpenDocument text file per record of `recordLines` into `folder`, the contract of
// `contractType` with the answers `chosenAnswers`, named as the PDF export names its files but
// ending in ".odt" (numbered, never replacing a file). Records are read as a generation run reads
// them: options.fillFields decides whether placeholders are filled, a malformed record's own
// contract is written without its fields, no record follows then and report.malformedRecord tells
// it. A contract type or office profile that cannot be read from `store` writes nothing; files
// written before a failure stay. `options` gives the date, the page, the record numbers and the
// hooks as for exportContractsToPdf().
ExportReport exportContractsToOdt(Store& store, const QString& folder, const QString& contractType,
                                  const QList<Answer>& chosenAnswers,
                                  const QStringList& recordLines, const QString& identifierTemplate,
                                  const ExportOptions& options = {});
