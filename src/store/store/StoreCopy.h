#pragma once

#include "store/Result.h"

#include <QString>

// Copies the whole store at `from` (a file or a server location) into a new store at `to`: the
// office profile, every saved contract and every contract type with all its rows. The target is
// written in one transaction, so a failed copy leaves nothing behind: a new store file does not
// exist, a server's database is as empty as before. A target that is not empty is refused: a file
// that exists, or a database that holds any table. The source is only read, in one snapshot
// (a transaction that sees one state of it throughout). Before anything is written, every name of
// the source is checked against the target's engine: a contract type's name longer than it keeps
// whole, or contract types or saved contracts whose names it would take as one (its case folding
// differs from the source's), refuse the copy, naming each.
Result<void> copyStore(const QString& from, const QString& to);
