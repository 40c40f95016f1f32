#include "StoreFixture.h"

#include "store/StoreFile.h"

#include <QtGlobal>

StoreFixture::StoreFixture(StoreFile storeFile) : m_context(m_ui)
{
    if (!m_dir.isValid()) {
        qWarning("The temporary folder could not be made: %s", qPrintable(m_dir.errorString()));
        return;
    }
    if (testStoresOnServer() && m_schema.location().isEmpty()) {
        qWarning("The test schema could not be made: %s", qPrintable(m_schema.error()));
        return;
    }
    if (storeFile == StoreFile::None) {
        m_ready = true;
        return;
    }
    Result<void> made = createStore(storePath());
    if (made)
        made = store().open(storePath());
    if (!made)
        qWarning("The test store could not be made: %s", qPrintable(made.failure().message));
    m_ready = made.ok();
}

bool StoreFixtureTest::setUpFixture(StoreFixture::StoreFile storeFile)
{
    m_fixture = std::make_unique<StoreFixture>(storeFile);
    m_ui = &m_fixture->ui();
    m_context = &m_fixture->context();
    m_store = &m_fixture->store();
    return m_fixture->isReady();
}

void StoreFixtureTest::tearDownFixture()
{
    m_store = nullptr;
    m_context = nullptr;
    m_ui = nullptr;
    m_fixture.reset();
}
