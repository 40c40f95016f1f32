#include "shell/AppContext.h"

#include "shell/UiServices.h"
#include "store/Settings.h"
#include "store/StoreFile.h"
#include "store/UserInfo.h"

using namespace Qt::StringLiterals;

AppContext::AppContext(UiServices& ui) : m_ui(ui) {}

void AppContext::showUserInfoDialog()
{
    if (m_userInfoDialog)
        m_userInfoDialog(*this);
}

bool AppContext::openDataStore()
{
    m_dataPath = m_storeForThisRun ? *std::exchange(m_storeForThisRun, std::nullopt)
                                   : readSetting(configSection, dataPathValue);

    if (m_dataPath.isEmpty()) {
        m_ui.message(u"The data path is not set!"_s);
        showUserInfoDialog();
        if (m_dataPath.isEmpty())
            return false;
    }

    if (!isValidDatabase(m_dataPath)) {
        // A damaged store is told as such, naming the file, rather than as a wrong path.
        const std::optional<QString> damage = storeFileDamage(m_dataPath);
        m_ui.message(damage ? *damage + u"\nPlease specify another store in the following screen."_s
                            : u"The data path is not set or is incorrect. Please specify a correct "
                              "path in the following screen."_s);
        showUserInfoDialog();
        if (!isValidDatabase(m_dataPath))
            return false;
    }

    const Result<void> opened = openStoreFile();
    if (opened)
        return true;

    // A valid store that cannot be opened for use (held by another program, its profile
    // unreadable): say why and let the user choose another one. The dialog's OK opens the
    // store it accepts; without that the program ends.
    m_store.close();
    m_ui.message(
        u"The database '%1' could not be opened.\n%2"_s.arg(m_dataPath, opened.failure().message),
        MessageButtons::Ok, MessageIcon::Exclamation);
    showUserInfoDialog();
    return m_store.isOpen();
}

Result<void> AppContext::openStoreFile()
{
    if (Result<void> opened = m_store.open(m_dataPath); !opened)
        return opened;
    const Result<UserInfoRow> row = ensureUserInfo(m_store);
    if (!row)
        return row.failure();
    m_exportConfigured = row->fpath.has_value() && !row->fpath->isEmpty();
    return success();
}
