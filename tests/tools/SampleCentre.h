// What the picture makers share: the sample centre made in a temporary folder and opened as the
// store of this run only, so that the user's own store and settings stay as they are.
#pragma once

#include "common/AppContext.h"
#include "store/DemoStore.h"

#include <QString>

#include <cstdio>
#include <optional>

// Makes the sample centre in `folder` and opens it in `context`; says why not on stderr.
inline std::optional<DemoFiles> openSampleCentre(const QString& folder, AppContext& context)
{
    if (const Result<void> made = ensureDemoFiles(folder); !made) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(made.failure().message));
        return std::nullopt;
    }
    const DemoFiles demo = demoFilesIn(folder);
    context.useStoreForThisRun(demo.storePath);
    if (!context.openDataStore())
        return std::nullopt;
    return demo;
}
