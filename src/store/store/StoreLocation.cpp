#include "store/StoreLocation.h"

#include <QDir>
#include <QLibrary>
#include <QRegularExpression>
#include <QUrl>

#include <libpq-fe.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString passwordRefused =
    u"The store location holds a password, which the program never keeps. Give the password in "
    "the file ~/.pgpass (on Windows %APPDATA%\\postgresql\\pgpass.conf) or in the environment "
    "variable PGPASSWORD."_s;

// Nested addresses deeper than this are not looked into: they are dropped whole.
constexpr int deepestNesting = 4;

QString withoutSecrets(const QString& text, int depth);

// "scheme://user:secret@" becomes "scheme://user@", wherever an address begins in the text. libpq
// ends the user info at the first "@" before the first "/"; the last one is taken here, so that
// nothing of a secret that holds an "@" stays. The colon may be written as "%3A".
QString withoutUserInfoSecrets(const QString& text)
{
    static const QRegularExpression userInfo(u"(postgres(?:ql)?://)([^/]*)@"_s,
                                             QRegularExpression::CaseInsensitiveOption);
    QString result;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = userInfo.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        QString user = match.captured(2);
        qsizetype end = user.indexOf(u':');
        const qsizetype encoded = user.indexOf(u"%3a"_s, 0, Qt::CaseInsensitive);
        if (encoded >= 0 && (end < 0 || encoded < end))
            end = encoded;
        if (end >= 0)
            user.truncate(end);
        result += QStringView(text).sliced(copied, match.capturedStart(2) - copied);
        result += user;
        copied = match.capturedEnd(2);
    }
    result += QStringView(text).sliced(copied);
    return result;
}

// Drops the settings after "?" whose name, percent-decoded as libpq decodes it, holds the word
// "password" (a blank or an "=" inside the name included), and those whose value carries a
// secret of its own.
QString withoutPasswordSettings(const QString& text, int depth)
{
    const qsizetype question = text.indexOf(u'?');
    if (question < 0)
        return text;
    QStringList kept;
    const QStringList items = text.sliced(question + 1).split(u'&');
    for (const QString& item : items) {
        const qsizetype equals = item.indexOf(u'=');
        const QString name =
            QUrl::fromPercentEncoding(item.first(equals < 0 ? item.size() : equals).toUtf8());
        const QString value =
            equals < 0 ? QString() : QUrl::fromPercentEncoding(item.sliced(equals + 1).toUtf8());
        if (name.contains(u"password"_s, Qt::CaseInsensitive))
            continue;
        if (withoutSecrets(value, depth + 1) != value)
            continue;
        kept << item;
    }
    return text.first(question + 1) + kept.join(u'&');
}

// Removes "password=value" as libpq's keyword=value strings write it, the value bare or quoted.
QString withoutKeywordPasswords(QString text)
{
    static const QRegularExpression keyword(
        u"\\bpassword\\s*=\\s*(?:'(?:[^'\\\\]|\\\\.)*'?|\\S*)"_s,
        QRegularExpression::CaseInsensitiveOption);
    return text.remove(keyword);
}

QString withoutSecrets(const QString& text, int depth)
{
    if (depth > deepestNesting)
        return {};
    return withoutKeywordPasswords(withoutPasswordSettings(withoutUserInfoSecrets(text), depth));
}

// Whether the text holds a character that no address holds: a control character, NUL included.
bool holdsControlCharacter(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The functions of libpq that read an address. The library is loaded when the first server
// address is read, not when the program starts: most runs never see one, and libpq brings a dozen
// libraries with it (TLS, Kerberos, LDAP), which took a fifth of the program's start-up.
struct LibpqFunctions {
    decltype(&PQconninfoParse) parse = nullptr;
    decltype(&PQfreemem) freeMemory = nullptr;
    decltype(&PQconninfoFree) freeOptions = nullptr;
};

// The functions, or why libpq could not be loaded.
const Result<LibpqFunctions>& libpq()
{
    static const Result<LibpqFunctions> functions = []() -> Result<LibpqFunctions> {
        QLibrary library(u"pq"_s, 5);
        if (!library.load()) {
            library.setFileName(u"libpq"_s);
            if (!library.load())
                return Failure{u"The PostgreSQL client library (libpq) could not be loaded: %1"_s
                                   .arg(library.errorString()),
                               QString()};
        }
        // The library stays loaded for the rest of the run.
        LibpqFunctions found;
        found.parse = reinterpret_cast<decltype(&PQconninfoParse)>(
            library.resolve("PQconninfoParse"));
        found.freeMemory = reinterpret_cast<decltype(&PQfreemem)>(library.resolve("PQfreemem"));
        found.freeOptions =
            reinterpret_cast<decltype(&PQconninfoFree)>(library.resolve("PQconninfoFree"));
        if (!found.parse || !found.freeMemory || !found.freeOptions)
            return Failure{u"The PostgreSQL client library (libpq) lacks the functions that read "
                           "an address: %1"_s.arg(library.errorString()),
                           QString()};
        return found;
    }();
    return functions;
}

// The settings libpq reads from `address`, or its reason why it cannot read them.
Result<QList<QPair<QString, QString>>> libpqSettings(const QString& address)
{
    const Result<LibpqFunctions>& functions = libpq();
    if (!functions)
        return functions.failure();
    char* error = nullptr;
    PQconninfoOption* options = functions->parse(address.toUtf8().constData(), &error);
    if (!options) {
        const QString reason = error ? QString::fromUtf8(error).trimmed() : QString();
        functions->freeMemory(error);
        return Failure{reason, QString()};
    }
    QList<QPair<QString, QString>> settings;
    for (const PQconninfoOption* option = options; option->keyword; ++option) {
        if (option->val)
            settings.append({QString::fromUtf8(option->keyword), QString::fromUtf8(option->val)});
    }
    functions->freeOptions(options);
    return settings;
}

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

    // The text may hold a password, so no message repeats it.
    const QString address = text.trimmed();
    if (withoutSecrets(address, 0) != address)
        return Failure{passwordRefused, QString()};
    const QString unreadable = u"The store location is not a PostgreSQL address that can be read "
                               "(postgresql://user@host:port/database)"_s;
    if (holdsControlCharacter(address))
        return Failure{unreadable + u": it holds a control character."_s, QString()};
    // libpq knows the scheme in small letters only.
    const qsizetype schemeEnd = address.indexOf(u"://"_s);
    const Result<QList<QPair<QString, QString>>> settings =
        libpqSettings(address.first(schemeEnd).toLower() + address.sliced(schemeEnd));
    if (!settings) {
        const QString reason = withoutSecrets(settings.failure().message, 0);
        return Failure{reason.isEmpty() ? unreadable + u'.' : unreadable + u": "_s + reason + u'.',
                       QString()};
    }

    for (const auto& [keyword, value] : *settings) {
        // A user name with a colon is the secret of "user%3Asecret@".
        if (keyword == u"password"_s || withoutSecrets(value, 0) != value ||
            (keyword == u"user"_s && value.contains(u':')))
            return Failure{passwordRefused, QString()};
        // The driver joins its settings with ';', so a value may not hold one.
        if (value.contains(u';')) {
            return Failure{u"The store location's setting '%1' cannot be used."_s.arg(keyword),
                           QString()};
        }
        if (keyword == u"dbname"_s && value.contains(u'/')) {
            return Failure{u"The store location names no single database: '%1'."_s.arg(value),
                           QString()};
        }
    }
    location.m_kind = Kind::Server;
    location.m_text = address;
    location.m_settings = *settings;
    return location;
}

QString StoreLocation::setting(QStringView keyword) const
{
    for (const auto& [key, value] : m_settings) {
        if (key == keyword)
            return value;
    }
    return {};
}

int StoreLocation::port() const
{
    bool ok = false;
    const int number = setting(u"port").toInt(&ok);
    return ok && number > 0 ? number : -1;
}

QString StoreLocation::serverName() const
{
    const QString host = this->host();
    QString name = host.isEmpty() ? u"the local PostgreSQL server"_s : host;
    if (const QString port = setting(u"port"); !port.isEmpty())
        name += u':' + port;
    return name;
}

QString absoluteStoreLocation(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || StoreLocation::isServerText(trimmed))
        return trimmed;
    return QDir::cleanPath(QDir::current().absoluteFilePath(trimmed));
}

QString shownStoreLocation(const QString& text)
{
    if (!StoreLocation::isServerText(text))
        return QDir::toNativeSeparators(text);
    return withoutSecrets(text.trimmed(), 0);
}
