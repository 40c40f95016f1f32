#pragma once

#include <functional>

class AppContext;
class ContractWindow;
class MainWindow;

// New Contracts of `mainWindow` wired as the program wires them: the interview and the record
// loop for the chosen type, each contract shown in a contract window that `setUp` (when given)
// prepares, for instance with the program's save handler.
void startContractsAsTheProgramDoes(MainWindow& mainWindow, AppContext& context,
                                    std::function<void(ContractWindow&)> setUp = {});
