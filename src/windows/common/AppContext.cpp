#include "common/AppContext.h"

#include "common/FailureMessage.h"
#include "common/UiServices.h"
#include "store/Settings.h"
#include "store/StoreFile.h"
#include "store/StoreLocation.h"
#include "store/UserInfo.h"

#include <QDir>

using namespace Qt::StringLiterals;

AppContext::AppContext(UiServices& ui) : m_ui(ui)
{
    setBackupFailureNotice([this](const QString& folder, const Failure& why) {
        showFailure(m_ui,
                    u"Today's backup copy of the store could not be made in %1. Your change is "
                    "made all the same; this is not said again in this run."_s.arg(
                        QDir::toNativeSeparators(folder)),
                    why, MessageButtons::Ok, MessageIcon::Exclamation, u"Backup Copy"_s);
    });
}

void AppContext::showUserInfoDialog()
{
    if (m_userInfoDialog)
        m_userInfoDialog(*this);
}

bool AppContext::openDataStore()
{
    setDataPath(m_storeForThisRun ? *m_storeForThisRun : readSetting(configSection, dataPathValue));

    // From here on the store of an earlier call is replaced, or the dialog opens one; whether a
    // store is open afterwards tells whether the run can go on.
    store().close();
    if (dataPath().isEmpty()) {
        if (!m_firstStart) {
            m_ui.message(u"The data path is not set!"_s);
            showUserInfoDialog();
            return store().isOpen();
        }
        // The first start's own question says that no store is set and what can be done. It
        // comes back when the dialog is left without a store: only Quit ends the program.
        for (bool chosen = false; !chosen;) {
            const FirstStartChoice choice = m_firstStart(*this);
            switch (choice.kind) {
            case FirstStartChoice::Kind::Quit:
                return false;
            case FirstStartChoice::Kind::ChooseStore:
                showUserInfoDialog();
                if (store().isOpen())
                    return true;
                break;
            case FirstStartChoice::Kind::UseForThisRun:
                useStoreForThisRun(choice.path);
                setDataPath(choice.path);
                chosen = true;
                break;
            }
        }
    }

    const QString path = dataPath();
    const Result<void> checked = retryWhileStoreBusy(m_ui, [&] { return checkStore(path); });
    if (!checked) {
        if (checked.failure().isStoreBusy())
            return false;
        // A damaged store is told as such, naming the file, rather than as a wrong path.
        const QString& reason = checked.failure().message;
        m_ui.message(checked.failure().isDamagedStore()
                         ? reason + u"\nPlease specify another store in the following screen."_s
                         : u"The data path is not set or is incorrect. Please specify a correct "
                           "path in the following screen."_s);
        showUserInfoDialog();
        return store().isOpen();
    }

    const Result<void> opened = retryWhileStoreBusy(m_ui, [&] { return openStore(path); });
    if (opened)
        return true;
    if (opened.failure().isStoreBusy())
        return false;

    // A valid store that cannot be opened for use (its profile unreadable): say why and let the
    // user choose another one. The dialog's OK opens the store it accepts; without that the
    // program ends.
    showFailure(m_ui, u"The database '%1' could not be opened."_s.arg(shownStoreLocation(path)),
                opened.failure());
    showUserInfoDialog();
    return store().isOpen();
}

Result<void> retryWhileStoreBusy(UiServices& ui, const std::function<Result<void>()>& attempt)
{
    for (;;) {
        Result<void> outcome = attempt();
        if (outcome || !outcome.failure().isStoreBusy())
            return outcome;
        const QString file = shownStoreLocation(outcome.failure().file);
        if (ui.message(u"The database '%1' is in use by another program, which keeps it locked.\n"
                       "Close the database there, or wait until that program has finished with "
                       "it.\n\nDo you want to try again?"_s.arg(file),
                       MessageButtons::YesNo, MessageIcon::Exclamation,
                       u"Database in Use"_s) != MessageResult::Yes)
            return outcome;
    }
}
