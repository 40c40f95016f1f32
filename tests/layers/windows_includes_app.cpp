// Built against the windows layer alone: the commands of the program above must be out of reach.
#include "shell/MainWindow.h"
#include "app/CommandParsing.h"
