/*
 * Asks for a name in rounds until the contract is stored, the user cancels or something fails.
 * Each round checks the length, looks whether the name is in use, asks before replacing, and then
 * writes. A declined replacement or a name taken in the meantime starts another round.
 */
#include "saved/SaveContractDialogue.h"

#include "common/AppContext.h"
#include "common/FailureMessage.h"
#include "common/UiServices.h"
#include "saved/SavedContracts.h"

#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString namePrompt = u"Please enter the name of the Contract."_s;
const QString nameTooLongPrompt = u"Name is too long, please try again."_s;
const QString nameTitle = u"Contract Name"_s;
const QString replaceQuestion = u"This Contract already exists.  Do you want to replace it?"_s;
const QString saveFailedText = u"Error occurred while saving contract.  Please try again."_s;
const QString saveFailedTitle = u"Error"_s;

} // namespace

SaveOutcome saveContract(AppContext& context, const QString& type,
                         const QList<Answer>& chosenAnswers, const QString& offeredName)
{
    UiServices& ui = context.ui();
    Store& store = context.store();
    // A failure of the store is told after the usual message, in plain words where it can be.
    auto fail = [&](const std::optional<Failure>& failure = std::nullopt) {
        if (failure)
            showFailure(ui, saveFailedText, *failure, MessageButtons::Ok, MessageIcon::Exclamation,
                        saveFailedTitle);
        else
            ui.message(saveFailedText, MessageButtons::Ok, MessageIcon::Exclamation,
                       saveFailedTitle);
        return SaveOutcome{SaveResult::Failed, {}};
    };

    QString offered = offeredName;
    while (true) {
        // std::exchange gives the offered name to the first box and leaves an empty string behind,
        // so the box of a later round starts empty.
        std::optional<QString> name = ui.input(namePrompt, nameTitle, std::exchange(offered, {}));
        // Repeats until the name fits or the box is cancelled. The test of `name` comes first
        // because a cancelled box leaves nothing to check.
        while (name && checkSaveName(*name) == SaveNameCheck::TooLong)
            name = ui.input(nameTooLongPrompt, nameTitle, *name);
        if (!name)
            return SaveOutcome{SaveResult::Cancelled, {}};
        if (checkSaveName(*name) == SaveNameCheck::Empty)
            return fail();

        const Result<bool> exists = savedContractExists(store, *name);
        if (!exists)
            return fail(exists.failure());
        if (*exists &&
            ui.message(replaceQuestion, MessageButtons::YesNoDefaultNo) != MessageResult::Yes)
            continue;

        // The look-up and the write are separate steps, so the name can be taken between them.
        // Passing New when it was free lets the write report NameJustTaken, which leads to another
        // name box.
        const Result<SaveWrite> written =
            saveUnderName(store, SavedContract{*name, type, chosenAnswers},
                          *exists ? SavedContractWrite::Replace : SavedContractWrite::New);
        if (!written)
            return fail(written.failure());
        if (*written == SaveWrite::NameJustTaken) {
            ui.message(nameJustTakenMessage(*name), MessageButtons::Ok, MessageIcon::Exclamation,
                       nameTitle);
            continue;
        }
        return SaveOutcome{SaveResult::Saved, *name};
    }
}
