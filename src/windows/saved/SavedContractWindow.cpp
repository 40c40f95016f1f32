/*
 * Connects contract windows with saving and reopening: one function stores a window's answers and
 * records the new name in its state, the other builds a window from a saved contract.
 */
#include "saved/SavedContractWindow.h"

#include "saved/SaveContractDialogue.h"
#include "saved/SavedContracts.h"

#include <memory>

void saveContractOfWindow(ContractWindow& window)
{
    GenerationState& state = window.state();
    const SaveOutcome saved = saveContract(window.context(), state.contractType,
                                           state.chosenAnswers(), state.nameToOffer());
    // A cancelled or failed save leaves the state untouched, including the mark that answers were
    // changed.
    if (saved.result != SaveResult::Saved)
        return;
    state.savedName = saved.name;
    state.answersChanged = false;
    window.showStatus(QStringLiteral("Saved as \"%1\".").arg(saved.name));
}

Result<void> openSavedContractWindow(AppContext& context, const SavedContractOpening& opening)
{
    auto window = std::make_unique<ContractWindow>(context);
    if (Result<void> filled = fillGenerationState(window->state(), opening); !filled)
        return filled;
    window->setSaveHandler(&saveContractOfWindow);
    // Nothing waits for this window: it is shown once and goes when it closes.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Until this release a failed filling destroys the window through the unique_ptr; afterwards
    // WA_DeleteOnClose disposes of it.
    ContractWindow* shown = window.release();
    shown->show();
    shown->activateWindow();
    return success();
}
