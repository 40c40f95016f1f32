#pragma once

#include "common/AppContext.h"

#include <QString>

// The welcome of a first start, when no store is set yet: the sample office to try the program on
// (made in `demoFolder` and used for this run only), the user-information dialog to create the
// office's own store or choose the one it has, or quitting. Closing the box quits as well.
inline const QString welcomeTitle = QStringLiteral("Welcome to Quillmere");

AppContext::FirstStartChoice askOnFirstStart(AppContext& context, const QString& demoFolder);
