#include "shell/AppContext.h"

#include "shell/UiServices.h"
#include "store/Settings.h"
#include "store/StoreFile.h"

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
        m_ui.message(u"The data path is not set or is incorrect. Please specify a correct path "
                     "in the following screen."_s);
        showUserInfoDialog();
        if (!isValidDatabase(m_dataPath))
            return false;
    }

    if (openStoreFile())
        return true;

    // A valid store that cannot be opened for use (held by another program, its profile
    // unreadable): say why and let the user choose another one. The dialog's OK opens the
    // store it accepts; without that the program ends.
    const QString error = m_store.lastError();
    m_store.close();
    m_ui.message(u"The database '%1' could not be opened.\n%2"_s.arg(m_dataPath, error),
                 MessageButtons::Ok, MessageIcon::Exclamation);
    showUserInfoDialog();
    return m_store.isOpen();
}

bool AppContext::openStoreFile()
{
    if (!m_store.open(m_dataPath))
        return false;

    std::optional<UserInfoRow> row = m_store.userInfo();
    if (!row && !m_store.lastError().isEmpty())
        return false;
    if (!row) {
        if (!m_store.addBlankUserInfo())
            return false;
        m_exportConfigured = false;
        return true;
    }
    m_exportConfigured = row->fpath.has_value() && !row->fpath->isEmpty();
    return true;
}
