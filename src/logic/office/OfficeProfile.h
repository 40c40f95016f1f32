#pragma once

#include "store/Result.h"
#include "store/StoreRows.h"

#include <QString>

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
struct OfficeProfile {
    QString name;
    QString address1;
    QString address2;
    QString phone;
    QString exportPath;
    QString identifier;

    friend bool operator==(const OfficeProfile&, const OfficeProfile&) = default;
};

OfficeProfile profileFromRow(const OfficeProfileRow& row);

// The row written for a profile: an empty text becomes a single space, since a Userinfo column
// accepts no empty text, except the export path, which becomes Null when empty.
OfficeProfileRow rowFromProfile(const OfficeProfile& profile);

// A typed store path in absolute form (resolved against the current folder, "." and ".." removed,
// spaces at both ends dropped because the settings cannot keep them). Empty stays empty.
QString absoluteStorePath(const QString& text);

// absoluteStorePath() with ".dkt" appended unless the path ends ".dkt" or ".mdb" in any case.
QString normalizedStorePath(const QString& text);

// Succeeds when the export file at `path` can be read, or does not exist (the other program may
// write it later); fails with the system's reason when it exists but cannot be read.
Result<void> checkExportFile(const QString& path);
