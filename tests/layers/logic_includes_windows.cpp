// Built against the logic layer alone: the UI services of the windows must be out of reach, so
// that no logic can show a message or ask a question.
#include "generation/ContractLayout.h"
#include "common/UiServices.h"
