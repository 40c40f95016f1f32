/*
 * Links contract windows to the saved-contract store: one function opens a window filled from a
 * saved contract, the other, installed as its save handler, stores the window's type and answers.
 */
#include "saved/SavedContractWindow.h"

#include "saved/SavedContracts.h"

#include <memory>

void saveContractOfWindow(ContractWindow& window)
{
    const SaveOutcome saved =
        saveContract(window.context(), window.state().contractType, window.state().responses());
    // saveContract() has already told the user about a failure, and a cancel needs no message.
    if (saved.result == SaveResult::Saved)
        window.showStatus(QStringLiteral("Saved as \"%1\".").arg(saved.name));
}

bool openSavedContractWindow(AppContext& context, const SavedContractOpening& opening)
{
    auto window = std::make_unique<ContractWindow>(context);
    // On failure the unique_ptr destroys the window before it is ever shown.
    if (!fillGenerationState(window->state(), opening))
        return false;
    window->setSaveHandler(&saveContractOfWindow);
    // Nothing waits for this window: it is shown once and goes when it closes.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // From here the window deletes itself on closing, so the unique_ptr must give it up.
    ContractWindow* shown = window.release();
    shown->show();
    shown->activateWindow();
    return true;
}
