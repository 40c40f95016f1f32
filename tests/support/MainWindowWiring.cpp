/*
 * Gives the main window a starter that opens the record loop for the chosen type.
 */
#include "MainWindowWiring.h"

#include "generation/ContractWindow.h"
#include "generation/MultipleRecordsWindow.h"
#include "shell/MainWindow.h"

#include <utility>

void startContractsAsTheProgramDoes(MainWindow& mainWindow, AppContext& context,
                                    std::function<void(ContractWindow&)> setUp)
{
    // The window and the context are captured by reference, so both must outlive the starter.
    mainWindow.setContractStarter(
        [&mainWindow, &context, setUp = std::move(setUp)](const QString& type) {
            MultipleRecordsWindow::start(context, type,
                                         contractWindowFactory<ContractWindow>(setUp), &mainWindow);
        });
}
