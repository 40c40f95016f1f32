#pragma once

#include "store/Result.h"

#include <QString>

// The sample office a newcomer starts with: a child-care centre's store with two contract types
// whose texts use field placeholders, its office profile, and an export file of eight families.

struct DemoFiles {
    QString storePath;
    QString exportPath;
};

// The demo's files in `folder` ("Little Acorns.dkt" and "families.mrg").
DemoFiles demoFilesIn(const QString& folder);

// Creates the demo store and its export file in `folder` unless both exist already; a half-made
// store is removed.
Result<void> ensureDemoFiles(const QString& folder);
