// Built against the windows layer: its own headers and those of every layer below are in reach.
// This probe must build; it shows that the others fail for their upward include alone.
#include "common/AppContext.h"
#include "common/RunContext.h"
#include "generation/ContractLayout.h"
#include "shell/MainWindow.h"
#include "store/Store.h"
