#pragma once

#include "store/StoreRows.h"

#include <QString>

#include <optional>

class Store;

// The office profile and file locations as the user-information dialog edits them, and the rules
// that turn what the user typed into what the settings and the store keep. No widget here.

// The widths of the Userinfo columns, which bound what each box of the dialog accepts.
inline constexpr int companyNameWidth = 50;
inline constexpr int addressLineWidth = 70;
inline constexpr int phoneWidth = 50;
inline constexpr int exportPathWidth = 100;
inline constexpr int identifierWidth = 30;

// The extension a new store file gets when the user names none.
inline const QString defaultStoreExtension = QStringLiteral(".dkt");

// The profile as six plain texts; Null reads as empty.
struct UserProfile {
    QString name;
    QString address1;
    QString address2;
    QString phone;
    QString exportPath;
    QString identifier;

    friend bool operator==(const UserProfile&, const UserProfile&) = default;
};

UserProfile profileFromRow(const UserInfoRow& row);

// The row written for a profile: an empty text becomes a single space, since a Userinfo column
// accepts no empty text, except the export path, which becomes Null when empty.
UserInfoRow rowFromProfile(const UserProfile& profile);

// A typed store path in absolute form (resolved against the current folder, "." and ".." removed,
// spaces at both ends dropped because the settings cannot keep them). Empty stays empty.
QString absoluteStorePath(const QString& text);

// absoluteStorePath() with ".dkt" appended unless the path ends ".dkt" or ".mdb" in any case.
QString normalizedStorePath(const QString& text);

// The first Userinfo row of the open store, after adding the row of single spaces when the table
// has none. Nothing when the table cannot be read or written.
std::optional<UserInfoRow> ensureUserInfo(Store& store);

// The first Userinfo row of the store file at `path`, read on a connection of its own so that an
// open store is left alone. Nothing when the file has no row or cannot be read.
std::optional<UserInfoRow> readUserInfoFromFile(const QString& path);

// Why an export file that exists cannot be read, or nothing when it is readable or does not exist
// (the other program may write it later).
std::optional<QString> exportFileProblem(const QString& path);
