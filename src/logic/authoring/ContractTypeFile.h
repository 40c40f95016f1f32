#pragma once

#include "authoring/ContractCheck.h"
#include "store/Result.h"
#include "store/StoreRows.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Store;

// A contract type as one text file (".qmtype"): JSON in UTF-8 holding the format's name and
// version, the type's name, its opening text and its questions in order, each with its text, its
// answers (caption and text, under the numbers they have in the store, gaps kept) and the body
// text after it. Every text is kept exactly as stored, CR LF included; a Null column is null, so
// that Null and an empty text stay apart. The keys come in a fixed order with one value on each
// line, so that two versions of a type compare line by line in a diff tool or version control.
//
//     {
//         "format": "quillmere-contract-type",
//         "version": 1,
//         "name": "Enrolment",
//         "opening": "The parties agree:",
//         "questions": [
//             {
//                 "number": 1,
//                 "question": "Which course?",
//                 "answers": [
//                     {
//                         "number": 1,
//                         "caption": "Morning",
//                         "text": "The pupil attends the morning course."
//                     }
//                 ],
//                 "after": null
//             }
//         ]
//     }

inline const QString contractTypeFileFormat = QStringLiteral("quillmere-contract-type");
// The version this program writes; a file of a later version is refused, not half read.
inline constexpr int contractTypeFileVersion = 1;
inline const QString contractTypeFileSuffix = QStringLiteral("qmtype");
// The largest file that is read at all.
inline constexpr qint64 maxContractTypeFileSize = 10 * 1024 * 1024;

// A contract type as a file holds it: its name and its rows in Forder order, the opening row
// (which keeps only its body text, the opening text) first.
struct ContractTypeFileContent {
    QString name;
    QList<ContractTypeRow> rows;

    friend bool operator==(const ContractTypeFileContent&,
                           const ContractTypeFileContent&) = default;
};

// The text of the file of contract type `name` whose rows are `rows`; the fault instead when the
// rows cannot be written as such a file (misnumbered, an opening row holding more than the opening
// text, or a text JSON cannot carry unchanged), as a sentence that ends with a full stop.
Result<QByteArray> contractTypeFileText(const QString& name, const QList<ContractTypeRow>& rows);

// Reads file text `bytes`; the failure names `path` and the fault: malformed JSON, another format,
// a later version, a text the store's columns would refuse (too long, empty), more answers than a
// question has, questions not numbered 1..N.
Result<ContractTypeFileContent> parseContractTypeFile(const QByteArray& bytes, const QString& path);

// Reads the file at `path`; a file larger than maxContractTypeFileSize is refused unread.
Result<ContractTypeFileContent> readContractTypeFile(const QString& path);

// A file name for contract type `type`, "<type>.qmtype", the characters that a file name on some
// system cannot hold (/ \ : * ? " < > | and control characters) each replaced by "_".
QString contractTypeFileName(const QString& type);

// Writes contract type `type` of the store to a new file at `path`, through a temporary file that
// is renamed into place; a file that exists already at `path` is not replaced but refused.
// Returns the path written.
Result<QString> exportContractType(Store& store, const QString& type, const QString& path);

// What came of importing a contract type.
struct ContractTypeImport {
    // Why the name was refused, as Add New Contract words it; nothing was written then.
    std::optional<QString> refusal;
    // Whether the refusal is that the store uses the name already: another name may do.
    bool nameInUse = false;
    // The name the type was made under.
    QString type;
    // What Check finds in the new type.
    QList<ContractFinding> findings;
};

// Makes `content` a new contract type of the store named `name` (the file's own name without one):
// the name is checked by the rules of Add New Contract under the store's names lock, and the table
// and all its rows are written in one transaction, so that nothing is left of a failed import.
// Check then runs on the new type.
Result<ContractTypeImport> importContractType(Store& store, const ContractTypeFileContent& content,
                                              const std::optional<QString>& name = std::nullopt);
