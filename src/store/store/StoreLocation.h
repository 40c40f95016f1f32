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
// password file then apply. The URL is read by libpq's own parser, so the program sees exactly the
// settings the connection will use. A location never holds a password: an address that carries
// one, in whatever spelling, is refused, so that it is never kept in the settings, and every
// address a message shows goes through shownStoreLocation().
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

    // The location as the settings keep it: the file path, or the URL as given (which parse()
    // has found free of secrets). Messages show it through shownStoreLocation().
    QString text() const { return m_text; }
    // The store file's path; empty for a server.
    QString filePath() const { return isFile() ? m_text : QString(); }

    // The connection settings libpq read from a server URL, each with its value, in libpq's
    // order; only those the URL gives. No "password" is ever among them.
    const QList<QPair<QString, QString>>& connectionSettings() const { return m_settings; }
    // Single settings of the URL; empty (or -1 for the port) where the URL leaves them to libpq.
    QString host() const { return setting(u"host"); }
    int port() const;
    QString user() const { return setting(u"user"); }
    QString database() const { return setting(u"dbname"); }

    // The server as messages name it: "host:port", the socket folder, or "the local server".
    QString serverName() const;

private:
    QString setting(QStringView keyword) const;

    Kind m_kind = Kind::File;
    QString m_text;
    QList<QPair<QString, QString>> m_settings;
};

// The location text a command takes: a file path made absolute against the current folder and
// cleaned, a server URL trimmed and otherwise unchanged. Empty text stays empty.
QString absoluteStoreLocation(const QString& text);

// A store location as any message, window or output shows it: a file path in the system's
// spelling; a server address without the secret part of its user info ("user:secret@" shows as
// "user@", in any spelling of the colon) and without any setting that names a password, also
// inside another setting's value or in percent-encoded form. Safe for text that is no valid
// address at all; the one way an address reaches the user.
QString shownStoreLocation(const QString& text);
