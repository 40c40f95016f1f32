/*
 * Decides during static initialisation whether the executable can run its store tests at all, then
 * gives server tests one schema per TestServerSchema. The constructor creates the schema over a
 * short-lived admin connection and keeps a location that selects it; the destructor opens a second
 * connection to drop it.
 */
#include "TestStores.h"

#include "store/Store.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

QString serverSocketFolder()
{
    return qEnvironmentVariable("QUILLMERE_TEST_POSTGRES");
}

// The database that holds the test schemas, reached over the socket folder.
QString databaseLocation(const QString& searchPath = {})
{
    QUrl url(u"postgresql:///postgres"_s);
    QUrlQuery query;
    query.addQueryItem(u"host"_s, serverSocketFolder());
    // With search path test_41_1 the options item reads "-c search_path=test_41_1", so unqualified
    // table names resolve to that schema; admin connections leave it out.
    if (!searchPath.isEmpty())
        query.addQueryItem(u"options"_s, u"-c search_path="_s + searchPath);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

// Ends the executable as skipped when the tests are to run on a server that is not there; runs
// before any test does.
bool checkServer()
{
    if (!testStoresOnServer())
        return true;
    const QString folder = serverSocketFolder();
    QString reason;
    if (folder.isEmpty())
        reason = u"QUILLMERE_TEST_POSTGRES names no PostgreSQL socket folder; run the tests under "
                 "scripts/with-postgres.sh"_s;
    else if (!QFileInfo::exists(folder + u"/.s.PGSQL.5432"_s))
        reason = u"no PostgreSQL server listens in %1"_s.arg(folder);
    if (reason.isEmpty())
        return true;
    if (!qEnvironmentVariableIsEmpty("CI")) {
        std::fprintf(stderr, "FAIL: the store tests cannot run on PostgreSQL: %s\n",
                     qPrintable(reason));
        std::exit(1);
    }
    std::fprintf(stdout, "SKIP: the store tests cannot run on PostgreSQL: %s\n",
                 qPrintable(reason));
    std::exit(77);
}

const bool serverChecked = checkServer();

QString nextSchemaName()
{
    // The process id keeps executables running side by side apart, the atomic counter the schemas
    // within one: process 41 gets test_41_1, then test_41_2.
    static std::atomic<int> counter{0};
    return u"test_%1_%2"_s.arg(QCoreApplication::applicationPid()).arg(++counter);
}

} // namespace

bool testStoresOnServer()
{
    return qEnvironmentVariable("QUILLMERE_TEST_ENGINE") == u"postgres"_s;
}

TestServerSchema::TestServerSchema()
{
    Q_UNUSED(serverChecked);
    if (!testStoresOnServer())
        return;
    Store admin;
    if (Result<void> opened = admin.open(databaseLocation()); !opened) {
        m_error = opened.failure().message;
        return;
    }
    const QString schema = nextSchemaName();
    if (Result<void> made = admin.exec(u"CREATE SCHEMA %1"_s.arg(quoteIdentifier(schema))); !made) {
        m_error = made.failure().message;
        return;
    }
    // Set only once CREATE SCHEMA has succeeded, because the destructor takes an empty m_schema to
    // mean there is nothing to drop.
    m_schema = schema;
    m_location = databaseLocation(schema);
}

TestServerSchema::~TestServerSchema()
{
    if (m_schema.isEmpty())
        return;
    Store admin;
    // CASCADE takes the store's tables along; a failure is ignored, as a destructor has no result
    // to return.
    if (admin.open(databaseLocation()))
        static_cast<void>(admin.exec(u"DROP SCHEMA %1 CASCADE"_s.arg(quoteIdentifier(m_schema))));
}
