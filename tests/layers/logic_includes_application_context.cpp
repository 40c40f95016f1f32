// Built against the logic layer alone: the windows' application context must be out of reach;
// the logic has the run context of its own layer.
#include "common/RunContext.h"
#include "common/AppContext.h"
