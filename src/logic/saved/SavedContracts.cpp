/*
 * Holds the rules for naming, saving and reopening saved contracts, and leaves all asking and
 * showing to the caller. Saving sorts the store's result into saved, name taken or failed. Opening
 * rests on two separate steps: checkContractTypeFit() compares the answers with the contract type
 * as it stands, and fillGenerationState() loads the contract into the state.
 */
#include "saved/SavedContracts.h"

#include "generation/GenerationState.h"
#include "store/ContractTypeTables.h"
#include "store/Store.h"

using namespace Qt::StringLiterals;

QString nameJustTakenMessage(const QString& name)
{
    return u"The name \"%1\" was just taken: another workstation has saved a contract under it. "
           "Please enter another name."_s.arg(name);
}

qsizetype savedContractNameLength(const QString& name)
{
    // A character outside the basic plane takes two units in a QString but is one here, so 50 such
    // characters still fit the limit although size() would say 100.
    return name.toUcs4().size();
}

SaveNameCheck checkSaveName(const QString& name)
{
    if (savedContractNameLength(name) > maxSavedContractNameLength)
        return SaveNameCheck::TooLong;
    if (name.isEmpty())
        return SaveNameCheck::Empty;
    return SaveNameCheck::Usable;
}

Result<SaveWrite> saveUnderName(Store& store, const SavedContract& contract, SavedContractWrite how)
{
    // The replaced contract goes in the same transaction, so a failed write keeps it. A name that
    // was free when asked but has been taken meanwhile is not replaced unasked.
    const Result<void> written = writeSavedContract(store, contract, how);
    // A taken name comes back as a successful result with its own value, so the caller can ask for
    // another name; the test must precede the general one, which would report it as a failure.
    if (!written && written.failure().isDuplicateKey())
        return SaveWrite::NameJustTaken;
    if (!written)
        return written.failure();
    return SaveWrite::Saved;
}

Result<void> fillGenerationState(GenerationState& state, const SavedContractOpening& opening)
{
    // The record file comes first because its failure ends the function; the fields below are set
    // only once it has been written.
    if (Result<void> written = state.writeRecordFile(opening.recordLines); !written)
        return written;
    state.contractType = opening.type;
    state.savedName = opening.name;
    state.answersChanged = false;
    state.setChosenAnswers(opening.chosenAnswers);
    return success();
}

ContractTypeFit checkContractTypeFit(Store& store, const SavedContract& contract)
{
    ContractTypeFit fit;
    // Set before the early returns, so each outcome carries the number of saved answers;
    // `questions` stays 0 unless the rows could be read and are numbered properly.
    fit.answers = contract.chosenAnswers.size();
    if (contract.type.isEmpty()) {
        fit.kind = ContractTypeFit::Kind::TypeMissing;
        return fit;
    }
    const Result<QList<ContractTypeRow>> rows = contractTypeRows(store, contract.type);
    if (!rows) {
        // Only a table that is not there means the type has gone; any other failure is told as
        // the engine gives it.
        if (rows.failure().isMissingTable()) {
            fit.kind = ContractTypeFit::Kind::TypeMissing;
        } else {
            fit.kind = ContractTypeFit::Kind::Unreadable;
            fit.problem = rows.failure().message;
        }
        return fit;
    }
    // Numbering is checked before counting, since a count of misnumbered rows would say nothing
    // reliable about the questions.
    if (const QString problem = contractTypeRowsProblem(*rows); !problem.isEmpty()) {
        fit.kind = ContractTypeFit::Kind::Damaged;
        fit.problem = problem;
        return fit;
    }
    fit.questions = qsizetype(questionRows(*rows).size());
    // Only the counts are compared: 12 questions against 10 answers give QuestionsChanged, while
    // equal counts leave the initial Fits.
    if (fit.questions != fit.answers)
        fit.kind = ContractTypeFit::Kind::QuestionsChanged;
    return fit;
}

QString contractTypeMissingMessage(const QString& type)
{
    return u"The contract type \"%1\" of this saved contract no longer exists, so the contract "
           "cannot be opened."_s.arg(type);
}

QString contractTypeChangedMessage(const QString& type, qsizetype questions, qsizetype answers)
{
    // All three values go into one arg() call, which replaces the markers in a single pass, so a
    // type name containing "%2" is shown as it is. That form takes strings only, hence
    // QString::number().
    return u"The contract type \"%1\" has changed since this contract was saved.\n"
           "Questions now: %2.  Answers saved: %3.\n"
           "Questions without a saved answer show only their body text; answers beyond the last "
           "question are left out.\n"
           "Change Answers... in the contract's right-click menu asks the questions again."_s.arg(
               type, QString::number(questions), QString::number(answers));
}
