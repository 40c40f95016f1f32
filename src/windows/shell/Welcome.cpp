#include "shell/Welcome.h"

#include "common/FailureMessage.h"
#include "common/UiServices.h"
#include "store/DemoStore.h"

#include <QDir>

using namespace Qt::StringLiterals;

AppContext::FirstStartChoice askOnFirstStart(AppContext& context, const QString& demoFolder)
{
    using Choice = AppContext::FirstStartChoice;
    UiServices& ui = context.ui();
    const std::optional<int> chosen = ui.choose(
        u"Welcome to Quillmere.\n\nQuillmere keeps your office profile, your contract types and "
        "your saved contracts in one database file, and none is set yet.\n\nTry Quillmere on a "
        "sample child-care centre (its own database, used for this run only), or create the "
        "database for your office, or choose the one it already has."_s,
        welcomeTitle, {u"Open the Sample Office"_s, u"Create or Choose a Database..."_s, u"Quit"_s});
    if (!chosen || *chosen == 2)
        return {Choice::Kind::Quit, {}};
    if (*chosen == 1)
        return {Choice::Kind::ChooseStore, {}};
    if (const Result<void> made = ensureDemoFiles(demoFolder); !made) {
        showFailure(ui,
                    u"The sample office could not be made in %1."_s.arg(
                        QDir::toNativeSeparators(demoFolder)),
                    made.failure());
        return {Choice::Kind::ChooseStore, {}};
    }
    return {Choice::Kind::UseForThisRun, demoFilesIn(demoFolder).storePath};
}
