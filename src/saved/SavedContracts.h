#pragma once

#include "store/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class AppContext;
class GenerationState;
class Store;

// Saved contracts: the answers of a generated contract kept under a name of the user's choice, so
// that the contract can be generated again later for other records. Neither the contract text nor
// the client records are kept.
//
// A saved contract named N of contract type T with the answers a0 .. a(m-1) is one Contracts row
// (Fname = N, Ftype = T) and m ContractDetail rows (ContractName = N, Question = i, Response = ai),
// Question being the position in the response list, not the question row's Forder. Names hold 1
// to 50 characters, are kept as typed and are unique without regard to letter case.

struct SavedContract {
    QString name;
    QString type;
    QList<qint16> responses;

    friend bool operator==(const SavedContract&, const SavedContract&) = default;
};

inline constexpr int maxSavedContractNameLength = 50;

// The number of characters of a name as the store counts them (code points, not UTF-16 units).
qsizetype savedContractNameLength(const QString& name);

// ---- Store operations ---------------------------------------------------------------------------
// Values travel as bound parameters; names compare without regard to letter case. A failure
// carries the engine's text.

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

// What the user is told when a name that was free has just been taken by another workstation.
QString nameJustTakenMessage(const QString& name);

// Removes the saved contract's Contracts row and all its ContractDetail rows in one transaction.
// A name that is not stored removes nothing and still succeeds.
Result<void> deleteSavedContract(Store& store, const QString& name);

// ---- Saving from a contract window
// ---------------------------------------------------------------

enum class SaveResult {
    Saved,     // stored under the name the user gave
    Cancelled, // the user cancelled the name box; nothing stored, nothing shown
    Failed,    // the failure message was shown; nothing stored, an older contract kept whole
};

struct SaveOutcome {
    SaveResult result;
    QString name; // the name the contract was stored under, when it was
};

// Asks the user for a name and stores the contract type and answers under it. The first name box
// holds `offeredName` (the name a changed contract was opened or last saved under), so Enter
// keeps it. A name that is too long is asked for again, the box holding what was typed so it can
// be shortened; a name already stored is replaced only when the user agrees (No is the default
// answer), otherwise a name is asked for again in an empty box. An empty name or a failed write
// shows the save failure message; success shows nothing here: the caller tells the user where it
// can.
SaveOutcome saveContract(AppContext& context, const QString& type, const QList<qint16>& responses,
                         const QString& offeredName = QString());

// ---- Opening a saved contract
// --------------------------------------------------------------------

// What a contract window opened for a saved contract starts from.
struct SavedContractOpening {
    QString type;
    QList<qint16> responses;
    QStringList recordLines; // the chosen export-file lines, in file order
    QString name;            // the saved contract's name
};

// Fills a contract window's generation state for a saved contract: a new temporary record file
// holding the record lines, the contract type, the name it was saved under, and the response list
// from position 0 with the answer position left after the last answer. The state gets no owner.
// When the record file cannot be written the state is unchanged.
Result<void> fillGenerationState(GenerationState& state, const SavedContractOpening& opening);

// How a saved contract's answers fit its contract type as it stands now.
struct ContractTypeFit {
    enum class Kind {
        Fits,             // one answer per question row
        TypeMissing,      // the contract type's table cannot be read any more
        QuestionsChanged, // the type has gained or lost questions since the contract was saved
        Damaged,          // the type's rows are misnumbered (see contractTypeRowsProblem())
    };
    Kind kind = Kind::Fits;
    QString problem;         // what is wrong with the rows, for Damaged
    qsizetype questions = 0; // question rows of the type now
    qsizetype answers = 0;   // answers of the saved contract
};
ContractTypeFit checkContractTypeFit(Store& store, const SavedContract& contract);

// The messages of the opener for a type that no longer fits.
QString contractTypeMissingMessage(const QString& type);
QString contractTypeChangedMessage(const QString& type, qsizetype questions, qsizetype answers);
