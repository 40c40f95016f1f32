#pragma once

#include "generation/ContractWindow.h"
#include "store/Result.h"

class AppContext;
struct SavedContractOpening;

// The Save of a contract window, to be set with ContractWindow::setSaveHandler() on every contract
// window: asks for a name and keeps the window's contract type and answers under it
// (saveContract). Once its answers were changed, the name box offers the name the contract was
// opened or last saved under. The window itself stays as it was, its button row saying where it
// was saved.
void saveContractOfWindow(ContractWindow& window);

// Opens a contract window for a saved contract: without parent and without owner, filled with
// fillGenerationState(), its Save set, shown, and deleted when it closes. Fails with the system's
// reason when its temporary record file cannot be written; no window is then left behind.
Result<void> openSavedContractWindow(AppContext& context, const SavedContractOpening& opening);
