#pragma once

#include "store/StoreRows.h"
#include "store/Result.h"
#include "store/SavedContractTables.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class GenerationState;
class Store;

// Saved contracts: the answers of a generated contract kept under a name of the user's choice, so
// that the contract can be generated again later for other records. Neither the contract text nor
// the client records are kept. Their rows and how they are read and written are in
// store/SavedContractTables.h. Names hold 1 to 50 characters, are kept as typed and are unique
// without regard to letter case.
//
// Nothing here asks or shows anything: the window that saves or opens a contract does, with the
// outcomes and texts given here.

inline constexpr int maxSavedContractNameLength = 50;

// The number of characters of a name as the store counts them (code points, not UTF-16 units).
qsizetype savedContractNameLength(const QString& name);

// ---- Saving under a name -----------------------------------------------------------------------

// What a name typed into the name box is.
enum class SaveNameCheck {
    Usable,
    TooLong, // more than maxSavedContractNameLength characters: to be shortened
    Empty,   // the store takes no empty name
};
SaveNameCheck checkSaveName(const QString& name);

// What writing a saved contract under a name came to, when nothing failed.
enum class SaveWrite {
    Saved,
    // Another workstation has saved under the name since the user was asked (the key refused
    // it): nothing was written and the user gives another name.
    NameJustTaken,
};

// Writes the contract (writeSavedContract), telling a name just taken from any other failure.
Result<SaveWrite> saveUnderName(Store& store, const SavedContract& contract,
                                SavedContractWrite how);

// What the user is told when a name that was free has just been taken by another workstation.
QString nameJustTakenMessage(const QString& name);

// ---- Opening a saved contract
// --------------------------------------------------------------------

// What a contract window opened for a saved contract starts from.
struct SavedContractOpening {
    QString type;
    QList<Answer> chosenAnswers;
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
        TypeMissing,      // the contract type has no table any more, or no name
        QuestionsChanged, // the type has gained or lost questions since the contract was saved
        Damaged,          // the type's rows are misnumbered (see contractTypeRowsProblem())
        Unreadable,       // the type's table could not be read: `problem` holds the engine's text
    };
    Kind kind = Kind::Fits;
    QString problem;         // what is wrong with the rows, for Damaged and Unreadable
    qsizetype questions = 0; // question rows of the type now
    qsizetype answers = 0;   // answers of the saved contract
};
ContractTypeFit checkContractTypeFit(Store& store, const SavedContract& contract);

// The messages of the opener for a type that no longer fits.
QString contractTypeMissingMessage(const QString& type);
QString contractTypeChangedMessage(const QString& type, qsizetype questions, qsizetype answers);
