/*
 * Keeps a contract's type and answers under a name, as one row in the contracts table and one row
 * per answer in the detail table. Writing and deleting touch both tables inside one transaction,
 * so the two stay in step. saveContract() leads the user through naming and replacing, using
 * savedContractExists() to choose how writeSavedContract() treats the name. For reopening,
 * loadSavedContract() reads the rows back, checkContractTypeFit() compares them with the contract
 * type of today, and fillGenerationState() puts the answers and records into a window's state.
 */
#include "saved/SavedContracts.h"

#include "generation/GenerationState.h"
#include "shell/AppContext.h"
#include "shell/UiServices.h"
#include "store/ContractTypeTables.h"
#include "store/Store.h"
#include "store/StoreDialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString namePrompt = u"Please enter the name of the Contract."_s;
const QString nameTooLongPrompt = u"Name is too long, please try again."_s;
const QString nameTitle = u"Contract Name"_s;
const QString replaceQuestion = u"This Contract already exists.  Do you want to replace it?"_s;
const QString saveFailedText = u"Error occurred while saving contract.  Please try again."_s;
const QString saveFailedTitle = u"Error"_s;

QString contracts()
{
    return quoteIdentifier(contractsTable);
}

QString details()
{
    return quoteIdentifier(contractDetailTable);
}

// A stored answer number, or nullopt when the column holds no whole number of 16 bits.
std::optional<qint16> responseFromColumn(const QVariant& value)
{
    // The stored type is tested first because toLongLong() would also turn text such as "12" or a
    // fraction such as 2.7 into a number.
    const int type = value.typeId();
    if (value.isNull() || (type != QMetaType::LongLong && type != QMetaType::Int))
        return std::nullopt;
    const qlonglong number = value.toLongLong();
    // The range is checked before narrowing: 40000 is above 32767 and would turn into -25536 as a
    // qint16.
    if (number < std::numeric_limits<qint16>::min() || number > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(number);
}

// Removes the rows of a saved contract; the caller holds the transaction.
Result<void> removeRows(Store& store, const QString& name)
{
    QSqlQuery query(store.database());
    // Matching no row is not an error, so an unknown name passes through both statements and
    // succeeds.
    if (Result<void> removed = store.run(
            query, u"DELETE FROM %1 WHERE Fname = ? COLLATE NOCASE"_s.arg(contracts()), {name});
        !removed)
        return removed;
    return store.run(
        query, u"DELETE FROM %1 WHERE ContractName = ? COLLATE NOCASE"_s.arg(details()), {name});
}

} // namespace

QString nameJustTakenMessage(const QString& name)
{
    return u"The name \"%1\" was just taken: another workstation has saved a contract under it. "
           "Please enter another name."_s.arg(name);
}

qsizetype savedContractNameLength(const QString& name)
{
    // A character outside the basic plane, such as an emoji, takes two UTF-16 units but one code
    // point: 50 of them count as 50 here, while name.size() would give 100.
    return name.toUcs4().size();
}

Result<QStringList> savedContractNames(Store& store)
{
    QSqlQuery query(store.database());
    query.setForwardOnly(true);
    if (Result<void> read =
            store.run(query, u"SELECT Fname FROM %1 ORDER BY Fname COLLATE NOCASE, %2"_s.arg(
                                 contracts(), store.dialect().rowOrder()));
        !read)
        return read.failure();
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

Result<bool> savedContractExists(Store& store, const QString& name)
{
    QSqlQuery query(store.database());
    query.setForwardOnly(true);
    if (Result<void> read = store.run(
            query, u"SELECT count(*) FROM %1 WHERE Fname = ? COLLATE NOCASE"_s.arg(contracts()),
            {name});
        !read)
        return read.failure();
    // count(*) yields a row even when nothing matches, so a missing row is a failure and not a
    // "no".
    if (!query.next())
        return store.failure(query);
    return query.value(0).toLongLong() > 0;
}

Result<std::optional<SavedContract>> loadSavedContract(Store& store, const QString& name)
{
    QSqlQuery query(store.database());
    query.setForwardOnly(true);
    if (Result<void> read = store.run(
            query, u"SELECT Fname, Ftype FROM %1 WHERE Fname = ? COLLATE NOCASE"_s.arg(contracts()),
            {name});
        !read)
        return read.failure();
    // Success without a value lets the caller tell a name that is not stored from a store that
    // cannot be read.
    if (!query.next())
        return std::optional<SavedContract>();
    // The name comes from the row, not from the argument, so it keeps its stored spelling: asking
    // for "lease" can return "Lease".
    SavedContract contract{query.value(0).toString(), query.value(1).toString(), {}};

    // The same query object runs the second statement, so the first result is released before it.
    query.finish();
    if (Result<void> read =
            store.run(query,
                      u"SELECT Response FROM %1 WHERE ContractName = ? COLLATE "
                      "NOCASE ORDER BY Question, %2"_s.arg(details(), store.dialect().rowOrder()),
                      {name});
        !read)
        return read.failure();
    while (query.next()) {
        // One unreadable answer fails the whole load, since skipping it would move the later
        // answers to the wrong questions. The message counts from 1: after three good answers it
        // names answer 4.
        const std::optional<qint16> response = responseFromColumn(query.value(0));
        if (!response) {
            return store.failure(
                u"The saved contract \"%1\" is damaged: its answer %2 is not an answer number."_s
                    .arg(contract.name)
                    .arg(contract.responses.size() + 1));
        }
        contract.responses << *response;
    }
    // next() returns false both at the end of the rows and on an error. Without this test a read
    // that broke off would pass for a contract with fewer answers.
    if (query.lastError().isValid())
        return store.failure(query);
    return std::optional(contract);
}

Result<void> writeSavedContract(Store& store, const SavedContract& contract, SavedContractWrite how)
{
    StoreTransaction transaction(store);
    // Each early return from here on skips commit(), which is how a failure part-way keeps the
    // rows that were there before.
    if (!transaction.begun())
        return transaction.begun();
    QSqlQuery query(store.database());
    // The old rows must go before the insert, because the key would refuse a second contract row
    // under the same name.
    if (how == SavedContractWrite::Replace) {
        if (Result<void> removed = removeRows(store, contract.name); !removed)
            return removed;
    }
    // A new name goes in first: when another workstation has just saved under it, the key
    // refuses it here and nothing else is touched.
    if (Result<void> written =
            store.run(query, u"INSERT INTO %1 (Fname, Ftype) VALUES (?, ?)"_s.arg(contracts()),
                      {contract.name, contract.type});
        !written)
        return written;
    // Detail rows left under the name without their contract row are not this contract's.
    if (how == SavedContractWrite::New) {
        // Details are found by name alone, so rows left behind would be read back as answers of
        // the new contract. For Replace, removeRows() has already cleared them.
        if (Result<void> removed = store.run(
                query, u"DELETE FROM %1 WHERE ContractName = ? COLLATE NOCASE"_s.arg(details()),
                {contract.name});
            !removed)
            return removed;
    }

    // One prepared statement for all detail rows, in the order of the response list.
    if (!query.prepare(
            u"INSERT INTO %1 (ContractName, Question, Response) VALUES (?, ?, ?)"_s.arg(details())))
        return store.failure(query);
    // Question is the index from 0: the answers 4 and 2 become the rows (0, 4) and (1, 2). An
    // empty list adds no detail row.
    for (qsizetype i = 0; i < contract.responses.size(); ++i) {
        query.bindValue(0, contract.name);
        query.bindValue(1, qlonglong(i));
        query.bindValue(2, int(contract.responses.at(i)));
        if (Result<void> written = store.exec(query); !written)
            return written;
    }
    // Ends the insert statement so that it is no longer active when the transaction commits.
    query.finish();
    return transaction.commit();
}

Result<void> deleteSavedContract(Store& store, const QString& name)
{
    StoreTransaction transaction(store);
    if (!transaction.begun())
        return transaction.begun();
    if (Result<void> removed = removeRows(store, name); !removed)
        return removed;
    return transaction.commit();
}

SaveOutcome saveContract(AppContext& context, const QString& type, const QList<qint16>& responses,
                         const QString& offeredName)
{
    UiServices& ui = context.ui();
    Store& store = context.storeDb();
    // Shows the failure message and builds the matching outcome together, so a path that returns
    // fail() has told the user.
    auto fail = [&] {
        ui.message(saveFailedText, MessageButtons::Ok, MessageIcon::Exclamation, saveFailedTitle);
        return SaveOutcome{SaveResult::Failed, {}};
    };

    QString offered = offeredName;
    while (true) {
        // std::exchange hands over the offered name and empties it in one step, so each later
        // round of the outer loop starts with an empty box.
        std::optional<QString> name = ui.input(namePrompt, nameTitle, std::exchange(offered, {}));
        // Ends when the name fits or the box is cancelled; a name of 51 characters comes back for
        // shortening, one of 50 passes.
        while (name && savedContractNameLength(*name) > maxSavedContractNameLength)
            name = ui.input(nameTooLongPrompt, nameTitle, *name);
        if (!name)
            return SaveOutcome{SaveResult::Cancelled, {}};
        // The store takes no empty name.
        if (name->isEmpty())
            return fail();

        const Result<bool> exists = savedContractExists(store, *name);
        if (!exists)
            return fail();
        // Any answer but Yes goes back to the name box, so nothing is overwritten without consent.
        if (*exists &&
            ui.message(replaceQuestion, MessageButtons::YesNoDefaultNo) != MessageResult::Yes)
            continue;

        // The replaced contract goes in the same transaction, so a failed write keeps it. A name
        // that was free when asked but has been taken meanwhile (another workstation saved under
        // it) is not replaced unasked: the user is told and gives another.
        const Result<void> written =
            writeSavedContract(store, SavedContract{*name, type, responses},
                               *exists ? SavedContractWrite::Replace : SavedContractWrite::New);
        // Must come before the general failure test, which would end the save instead of asking
        // for another name.
        if (!written && written.failure().isDuplicateKey()) {
            ui.message(nameJustTakenMessage(*name), MessageButtons::Ok, MessageIcon::Exclamation,
                       nameTitle);
            continue;
        }
        if (!written)
            return fail();
        return SaveOutcome{SaveResult::Saved, *name};
    }
}

Result<void> fillGenerationState(GenerationState& state, const SavedContractOpening& opening)
{
    // The record file is written before any field is set, so a failed write returns with the state
    // as it was.
    if (Result<void> written = state.writeRecordFile(opening.recordLines); !written)
        return written;
    state.contractType = opening.type;
    state.savedName = opening.name;
    state.answersChanged = false;
    state.setResponses(opening.responses);
    return success();
}

ContractTypeFit checkContractTypeFit(Store& store, const SavedContract& contract)
{
    ContractTypeFit fit;
    fit.answers = contract.responses.size();
    // An empty type is reported as missing without asking the store for its rows.
    if (contract.type.isEmpty()) {
        fit.kind = ContractTypeFit::Kind::TypeMissing;
        return fit;
    }
    const Result<QList<ContractTypeRow>> rows = contractTypeRows(store, contract.type);
    // Whatever the reason the rows cannot be read, the result is TypeMissing; `questions` then
    // stays 0, while `answers` is already set.
    if (!rows) {
        fit.kind = ContractTypeFit::Kind::TypeMissing;
        return fit;
    }
    // Checked before counting, since a count of misnumbered rows would say nothing reliable about
    // the fit.
    if (const QString problem = contractTypeRowsProblem(*rows); !problem.isEmpty()) {
        fit.kind = ContractTypeFit::Kind::Damaged;
        fit.problem = problem;
        return fit;
    }
    // Only the counts are compared: 5 question rows against 4 saved answers give QuestionsChanged,
    // while 5 against 5 keep the default Fits.
    fit.questions = qsizetype(questionRows(*rows).size());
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
    // The form of arg() with several strings fills all places in one pass, so a type name that
    // itself contains "%2" is left as it is. That form takes strings, hence the converted numbers.
    return u"The contract type \"%1\" has changed since this contract was saved.\n"
           "Questions now: %2.  Answers saved: %3.\n"
           "Questions without a saved answer show only their body text; answers beyond the last "
           "question are left out.\n"
           "Change Answers... in the contract's right-click menu asks the questions again."_s.arg(
               type, QString::number(questions), QString::number(answers));
}
