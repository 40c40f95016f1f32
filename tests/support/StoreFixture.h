#pragma once

#include "FailureText.h"
#include "ScriptedUiServices.h"
#include "TestSettings.h"
#include "TestStores.h"
#include "common/AppContext.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// What a test of the program's store, logic or windows starts from: a temporary folder, the
// program's settings kept in a folder of their own, scripted UI services, and a program context
// over them. Unless told otherwise the context's store is a new store, open and without rows: a
// file in the folder, or a schema of its own on the test server (see TestStores.h). One fixture
// serves one test function: make it in init(), drop it in cleanup().
class StoreFixture {
public:
    enum class StoreFile { Open, None };

    explicit StoreFixture(StoreFile storeFile = StoreFile::Open);
    StoreFixture(const StoreFixture&) = delete;
    StoreFixture& operator=(const StoreFixture&) = delete;

    // Whether everything was made; when not, the reason has been logged.
    bool isReady() const { return m_ready; }

    QString folder() const { return m_dir.path(); }
    // Where the settings are kept while the fixture lives.
    QString settingsFolder() const { return m_settings.folder(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    // The location of the store, whether or not it was made: the path of the store file, or the
    // address of the store's schema on the test server.
    QString storePath() const
    {
        return testStoresOnServer() ? m_schema.location() : filePath(QStringLiteral("office.dkt"));
    }

    ScriptedUiServices& ui() { return m_ui; }
    AppContext& context() { return m_context; }
    Store& store() { return m_context.store(); }

private:
    TestSettings m_settings;
    QTemporaryDir m_dir;
    TestServerSchema m_schema;
    ScriptedUiServices m_ui;
    AppContext m_context;
    bool m_ready = false;
};

// The base of a test class whose test functions each start from a fresh StoreFixture: init()
// calls setUpFixture(), cleanup() tearDownFixture(). The members name the fixture's parts.
class StoreFixtureTest {
protected:
    // Makes the fixture; false when it could not be made (the reason has been logged).
    bool setUpFixture(StoreFixture::StoreFile storeFile = StoreFixture::StoreFile::Open);
    void tearDownFixture();

    std::unique_ptr<StoreFixture> m_fixture;
    ScriptedUiServices* m_ui = nullptr;
    AppContext* m_context = nullptr;
    Store* m_store = nullptr;
};
