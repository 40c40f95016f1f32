#include "store/StoreLocation.h"

#include <QDir>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

const QString passwordRefused =
    u"The store location holds a password, which the program never keeps. Give the password in "
    "the file ~/.pgpass (on Windows %APPDATA%\\postgresql\\pgpass.conf) or in the environment "
    "variable PGPASSWORD."_s;

} // namespace

bool StoreLocation::isServerText(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.startsWith(u"postgresql://"_s, Qt::CaseInsensitive) ||
           trimmed.startsWith(u"postgres://"_s, Qt::CaseInsensitive);
}

Result<StoreLocation> StoreLocation::parse(const QString& text)
{
    StoreLocation location;
    if (!isServerText(text)) {
        location.m_text = text;
        return location;
    }

    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // The text may hold a password, so no message repeats it.
    if (!url.isValid()) {
        return Failure{u"The store location is not a valid PostgreSQL address "
                       "(postgresql://user@host:port/database)."_s,
                       QString()};
    }
    if (!url.password().isEmpty() || url.userInfo().contains(u':')) {
        return Failure{passwordRefused, QString()};
    }
    location.m_kind = Kind::Server;
    location.m_host = url.host(QUrl::FullyDecoded);
    location.m_port = url.port(-1);
    location.m_user = url.userName(QUrl::FullyDecoded);
    location.m_database = url.path(QUrl::FullyDecoded).mid(1);
    const QUrlQuery query(url);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key.compare(u"password"_s, Qt::CaseInsensitive) == 0) {
            return Failure{passwordRefused, QString()};
        }
        // The driver joins its settings with ';', so a value may not hold one.
        if (key.isEmpty() || key.contains(u';') || value.contains(u';')) {
            return Failure{u"The store location's setting '%1' cannot be used."_s.arg(key),
                           QString()};
        }
        location.m_parameters.append({key, value});
    }
    if (location.m_database.contains(u'/')) {
        return Failure{
            u"The store location names no single database: '%1'."_s.arg(location.m_database),
            QString()};
    }
    location.m_text = url.toString(QUrl::FullyEncoded);
    return location;
}

QString StoreLocation::serverName() const
{
    QString host = m_host;
    for (const auto& [key, value] : m_parameters) {
        if (key == u"host"_s)
            host = value;
    }
    QString name = host.isEmpty() ? u"the local PostgreSQL server"_s : host;
    if (m_port > 0)
        name += u':' + QString::number(m_port);
    return name;
}

QString absoluteStoreLocation(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || StoreLocation::isServerText(trimmed))
        return trimmed;
    return QDir::cleanPath(QDir::current().absoluteFilePath(trimmed));
}
