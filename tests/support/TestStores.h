#pragma once

#include <QString>

// The engine the store tests run on. By default every test store is a file. With
// QUILLMERE_TEST_ENGINE=postgres the stores live on the PostgreSQL server whose Unix socket
// folder QUILLMERE_TEST_POSTGRES names (scripts/with-postgres.sh starts such a server), each in a
// schema of its own that is dropped again afterwards. A test executable run for the server while
// none can be reached ends at once as skipped (exit status 77), naming the reason; in CI (CI set)
// it fails instead, since CI must really run these tests.

// Whether the test stores are on the server.
bool testStoresOnServer();

// A location of its own for one test store: on the server an empty schema of a shared database,
// dropped when the object goes; for files, empty (the test picks a file).
class TestServerSchema {
public:
    TestServerSchema();
    ~TestServerSchema();
    TestServerSchema(const TestServerSchema&) = delete;
    TestServerSchema& operator=(const TestServerSchema&) = delete;

    // The store location of the schema; empty when the stores are files or it could not be made.
    QString location() const { return m_location; }
    // Why the schema could not be made.
    QString error() const { return m_error; }

private:
    QString m_schema;
    QString m_location;
    QString m_error;
};
