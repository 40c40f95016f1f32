#pragma once

#include "store/Store.h"

#include <QSqlDatabase>

// The tests' one door to a store's own connection, which the program never hands out: fixtures
// write rows the editors would refuse, and checks read what the engine really holds.
class RawStoreAccess {
public:
    static QSqlDatabase database(const Store& store) { return store.database(); }
};
