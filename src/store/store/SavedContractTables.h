#pragma once

#include "store/Result.h"
#include "store/StoreRows.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Store;

// The tables of the saved contracts. A saved contract named N of contract type T with the answers
// a0 .. a(m-1) is one Contracts row (Fname = N, Ftype = T) and m ContractDetail rows
// (ContractName = N, Question = i, Response = ai), Question being the position in the response
// list, not the question row's Forder.
//
// Values travel as bound parameters; names compare without regard to letter case. A failure
// carries the engine's text.

struct SavedContract {
    QString name;
    QString type;
    QList<Answer> chosenAnswers;

    friend bool operator==(const SavedContract&, const SavedContract&) = default;
};

// The names of all saved contracts, sorted without regard to case.
Result<QStringList> savedContractNames(Store& store);

// Whether a saved contract of that name exists (letter case aside).
Result<bool> savedContractExists(Store& store, const QString& name);

// The saved contract of that name, its answers in Question order (the Question values themselves
// are not positions: gaps close up). nullopt when no saved contract has that name. A Response that
// is not a whole number of 16 bits (Null, text, a fraction, a blob, as a store made by another
// program can hold) makes the contract damaged: the Failure names it and the answer, and nothing
// of it is returned, so no contract is made without that answer.
Result<std::optional<SavedContract>> loadSavedContract(Store& store, const QString& name);

enum class SavedContractWrite {
    Replace, // a saved contract of the same name (letter case aside) is replaced
    New,     // the name must be free: one taken meanwhile fails as Failure::Kind::DuplicateKey
};

// Writes the saved contract in one transaction, removing any detail rows left under its name and,
// when replacing, any saved contract of the same name (letter case aside). When anything fails,
// nothing changes: a contract that was to be replaced stays whole. An empty response list stores
// the Contracts row alone.
Result<void> writeSavedContract(Store& store, const SavedContract& contract,
                                SavedContractWrite how = SavedContractWrite::Replace);

// Removes the saved contract's Contracts row and all its ContractDetail rows in one transaction.
// A name that is not stored removes nothing and still succeeds.
Result<void> deleteSavedContract(Store& store, const QString& name);
