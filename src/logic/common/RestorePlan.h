#pragma once

#include "store/Result.h"
#include "store/StoreBackup.h"

#include <QString>

class Store;

// What restoring a backup copy into the store would do, found out before anything is asked or
// changed: the copy checked as a store (its pages, tables and columns) and described (when it was
// made, whose office it holds), and whether that office is another than the store's. The window
// or command shows this and asks; the restore itself is RunContext::restoreStore() for a store
// file, restoreIntoEmptyStore() for a store on a server.
struct RestorePlan {
    BackupDescription copy;
    QString storeOffice; // the office the store's profile names now; empty when it names none
    // Both name an office and they are not the same (letter case and surrounding blanks aside):
    // the copy is most likely another office's store, and the user is asked once before it
    // replaces this one. A store or copy that names no office is taken for the same office.
    bool otherOffice = false;
};

// Checks the copy at `backupPath` for restoring into `store` (open), and reads the office of both.
// The failure says what is wrong with the copy, and its file is the copy's path.
Result<RestorePlan> planRestore(Store& store, const QString& backupPath);
