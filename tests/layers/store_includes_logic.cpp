// Built against the store layer alone: the logic above it must be out of reach.
#include "store/Store.h"
#include "generation/ContractLayout.h"
