#pragma once

#include "generation/ExportFile.h"
#include "store/Result.h"
#include "store/StoreRows.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Store;

// The checks and the record bookkeeping of the record loop, which asks the questions of a contract
// type and shows the contracts for the records of the export file.

// The message shown when contract type `type` cannot be used.
QString contractTypeCorruptedMessage(const QString& type);

// Why contract type `type` cannot be used when its rows are misnumbered (`problem` as
// contractTypeRowsProblem() tells it), and how it is put right.
QString contractTypeDamagedMessage(const QString& type, const QString& problem);

// The rows of contract type `type` in Forder order, or a Failure whose message is the text to show.
// A type whose table holds no row, or cannot be read, cannot be used: the message is
// contractTypeCorruptedMessage(), followed by the store's own text when the table cannot be read.
// A type whose rows are not numbered 0..N (see contractTypeRowsProblem()) gets the same message
// followed by contractTypeDamagedMessage().
Result<QList<ContractTypeRow>> loadContractTypeRows(Store& store, const QString& type);

// The client records of the export file named in the office profile, in file order: its lines of
// more than one character. When no file is named, the profile or the file cannot be read or it
// holds no record, returns nullopt and sets *error (when given) to why.
std::optional<QStringList> loadExportRecords(Store& store, ExportFileError* error);

// The records not yet handed to a pass of the record loop.
class RecordQueue {
public:
    enum class Mode {
        Together, // one pass over all records, the questions answered once
        Separate, // one pass per record, each with its own answers
    };

    explicit RecordQueue(QStringList records = {});

    int recordsLeft() const { return int(m_records.size() - m_next); }
    // The records of the next pass: the next one in the separate mode, all that are left in the
    // together mode. Empty when none is left.
    QStringList takePass(Mode mode);

private:
    QStringList m_records;
    qsizetype m_next = 0;
};
