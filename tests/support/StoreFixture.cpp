#include "StoreFixture.h"

#include "store/StoreFile.h"

#include <QtGlobal>

StoreFixture::StoreFixture(StoreFile storeFile) : m_context(m_ui)
{
    if (!m_dir.isValid()) {
        qWarning("The temporary folder could not be made: %s", qPrintable(m_dir.errorString()));
        return;
    }
    if (storeFile == StoreFile::None) {
        m_ready = true;
        return;
    }
    Result<void> made = createDatabase(storePath());
    if (made)
        made = store().open(storePath());
    if (!made)
        qWarning("The test store could not be made: %s", qPrintable(made.failure().message));
    m_ready = made.ok();
}
