#pragma once

#include "store/Result.h"

#include <QList>
#include <QPair>
#include <QString>

// Where a store lives: a store file (SQLite), or a database on a PostgreSQL server named by a URL
//
//     postgresql://user@host:port/dbname
//     postgresql:///dbname?host=/run/postgresql      (a Unix socket folder)
//
// Every part of the URL may be left out; libpq's usual environment (PGHOST, PGUSER, ...) and its
// password file then apply. A location never holds a password: one written into the URL is
// refused, so that it is never kept in the settings nor shown in a message.
class StoreLocation {
public:
    enum class Kind { File, Server };

    // Reads a location as the user or the settings give it. Text that begins "postgresql://" or
    // "postgres://" names a server; anything else is a file path, taken as it is. A server URL
    // with a password or that cannot be read fails with a message that does not repeat it.
    static Result<StoreLocation> parse(const QString& text);

    // Whether the text names a server rather than a file, by its scheme alone.
    static bool isServerText(const QString& text);

    Kind kind() const { return m_kind; }
    bool isFile() const { return m_kind == Kind::File; }
    bool isServer() const { return m_kind == Kind::Server; }

    // The location as the settings keep it and messages show it: the file path, or the URL.
    QString text() const { return m_text; }
    // The store file's path; empty for a server.
    QString filePath() const { return isFile() ? m_text : QString(); }

    // The parts of a server URL; empty (or -1 for the port) where the URL leaves them to libpq.
    QString host() const { return m_host; }
    int port() const { return m_port; }
    QString user() const { return m_user; }
    QString database() const { return m_database; }
    // Further connection settings given after "?" (host, sslmode, options, ...), as libpq
    // keywords and values.
    const QList<QPair<QString, QString>>& parameters() const { return m_parameters; }

    // The server as messages name it: "host:port", the socket folder, or "the local server".
    QString serverName() const;

private:
    Kind m_kind = Kind::File;
    QString m_text;
    QString m_host;
    int m_port = -1;
    QString m_user;
    QString m_database;
    QList<QPair<QString, QString>> m_parameters;
};

// The location text a command takes: a file path made absolute against the current folder and
// cleaned, a server URL trimmed and otherwise unchanged. Empty text stays empty.
QString absoluteStoreLocation(const QString& text);
