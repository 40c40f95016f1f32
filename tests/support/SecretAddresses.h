#pragma once

#include <QList>
#include <QString>

#include <utility>

// Server addresses that carry a password, in every spelling found to get one past a reader or
// into a message: each holds the secret below, and none may ever show it.
inline const QString secretInAddresses = QStringLiteral("S3cret");

inline QList<std::pair<const char*, QString>> addressesWithSecret()
{
    return {
        {"in the user part", QStringLiteral("postgresql://office:S3cretPW@db.example/q")},
        {"as a setting", QStringLiteral("postgresql://office@db.example/q?password=S3cretPW")},
        {"setting name with a blank",
         QStringLiteral("postgresql://office@/officedb?host=/nowhere&password%20=S3cretPW")},
        {"setting behind an encoded =",
         QStringLiteral(
             "postgresql://office@/officedb?host=/nowhere&sslmode%3Dprefer%20password=S3cretPW")},
        {"setting name percent-encoded",
         QStringLiteral("postgresql://office@db.example/q?p%61ssword=S3cretPW")},
        {"secret in the setting name",
         QStringLiteral("postgresql://office@db.example/q?password%3DS3cretPW=x")},
        {"colon percent-encoded",
         QStringLiteral("postgresql://office%3AS3cretPW@/officedb?host=/nowhere")},
        {"@ in the secret", QStringLiteral("postgres://office:S3cret@PW@db.example/q")},
        {"address as the database",
         QStringLiteral("postgresql://office@/officedb?host=/nowhere&dbname=postgresql://"
                        "office:S3cretPW@x/y")},
        {"encoded address as the database",
         QStringLiteral("postgresql://office@/officedb?host=/nowhere&dbname=postgresql%3A%2F%2F"
                        "office%3AS3cretPW%40x%2Fy")},
        {"keyword string as a setting",
         QStringLiteral("postgresql://office@db.example/q?options=-c%20password%3DS3cretPW")},
    };
}
