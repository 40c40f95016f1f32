/*
 * Decides whether a name may be given to a new contract type, and creates or removes types in a
 * store. The rules work on the name, a list of used names and the engine's dialect alone;
 * claimContractName() supplies that list under the store's name lock, and addContractType() runs
 * claim and creation in one write transaction. A refused name comes back as a message inside a
 * successful result, while a Failure means that the store could not do its part.
 */
#include "authoring/ContractTypes.h"

#include "store/ContractTypeStore.h"
#include "store/ContractTypeTables.h"
#include "store/Store.h"
#include "store/StoreDialect.h"
#include "store/StoreFile.h"

#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The characters a type name may not hold, each with its message, in the order they are tested.
const std::array<std::pair<QChar, QString>, 6> forbiddenCharacters{{
    {u'&', u"Contract names cannot include an ampersand!"_s},
    {u'.', u"Contract names cannot include an period!"_s},
    {u'!', u"Contract names cannot include an exclamation point!"_s},
    {u'`', u"Contract names cannot include an accent grave!"_s},
    {u'[', u"Contract names cannot include a bracket!"_s},
    {u']', u"Contract names cannot include a bracket!"_s},
}};

const QString blankMessage = u"Please type a name for the new contract!"_s;
const QString reservedPrefixMessage = u"Contract names cannot begin with 'MSys'!"_s;
const QString tooLongMessage =
    u"Contract names cannot be longer than %1 characters!"_s.arg(maxContractTypeNameLength);
// Also given for names that begin "sqlite_", whether or not the store has such a name.
const QString inUseMessage = u"A Contract already exists with the specified name or this name is "
                             "used by another part of the database!"_s;

} // namespace

std::optional<QString> validateContractName(const QString& name, const QStringList& namesInUse,
                                            const StoreDialect& dialect)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return blankMessage;
    // The order of the table decides, not the order in the name: "A.B&C" gets the ampersand
    // message, although its period comes first.
    for (const auto& [character, message] : forbiddenCharacters) {
        if (trimmed.contains(character))
            return message;
    }
    if (trimmed.startsWith(u"MSys"_s, Qt::CaseSensitive))
        return reservedPrefixMessage;
    // Counted as the store counts: characters, not UTF-16 units.
    if (trimmed.toUcs4().size() > maxContractTypeNameLength)
        return tooLongMessage;
    if (std::optional<QString> tooLong = nameLengthProblem(dialect, trimmed))
        return tooLong;
    // With an empty `namesInUse`, only the prefix can lead to this message; importContractType()
    // relies on that to tell a taken name from a faulty one.
    if (trimmed.startsWith(u"sqlite_"_s, Qt::CaseInsensitive) ||
        std::any_of(namesInUse.cbegin(), namesInUse.cend(),
                    [&](const QString& used) { return dialect.sameName(used, trimmed); }))
        return inUseMessage;
    return std::nullopt;
}

Result<std::optional<QString>> claimContractName(Store& store, const QString& name)
{
    // The lock comes before the names are read. The other way round, another workstation could add
    // the same name between the reading and the creation.
    if (Result<void> locked = lockNames(store); !locked)
        return locked.failure();
    const Result<QStringList> names = namesInUse(store);
    if (!names)
        return names.failure();
    return validateContractName(name, *names, store.dialect());
}

Result<std::optional<QString>> addContractType(Store& store, const QString& name)
{
    StoreTransaction transaction(store, TransactionMode::Write);
    if (!transaction.begun())
        return transaction.begun().failure();
    // Returned as it is in both cases, whether it carries a Failure or the message for the user;
    // commit() is not reached.
    if (Result<std::optional<QString>> refusal = claimContractName(store, name); !refusal ||
                                                                             refusal->has_value())
        return refusal;
    // Trimmed as validateContractName() trims it, so that the name created is the one tested.
    if (Result<void> created = createContractType(store, name.trimmed()); !created)
        return created.failure();
    if (Result<void> committed = transaction.commit(); !committed)
        return committed.failure();
    return std::optional<QString>();
}

Result<void> deleteContractType(Store& store, const QString& type)
{
    StoreTransaction transaction(store);
    if (!transaction.begun())
        return transaction.begun();

    // Listed inside the transaction that also does the deleting, and tested first, so that a name
    // which is no contract type never reaches the steps that drop tables.
    const Result<QStringList> types = listContractTypes(store);
    if (!types)
        return types.failure();
    // The type was listed when the user chose it: gone now, another desk deleted it meanwhile.
    if (!types->contains(type, Qt::CaseInsensitive)) {
        Failure gone = store.failure(u"The contract type \"%1\" is no longer in the store: "
                                     "another window or another workstation has deleted it."_s.arg(
                                         type));
        // The kind lets a caller tell a type that has gone from other store failures without
        // reading the message.
        gone.kind = Failure::Kind::MissingTable;
        return gone;
    }

    // Both steps take the store and the type, so one loop runs them in order. If either fails, the
    // return skips commit().
    for (auto step : {&dropContractTypeTable, &deleteSavedContractsOfType}) {
        if (Result<void> done = step(store, type); !done)
            return done;
    }
    return transaction.commit();
}
