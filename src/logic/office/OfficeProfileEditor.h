#pragma once

#include "office/OfficeProfile.h"
#include "store/Result.h"
#include "store/Store.h"
#include "store/StoreRows.h"

#include <QString>

#include <optional>

// The user-information dialog's state without a widget: the store path last accepted, the profile
// read from that store, the profile as the boxes hold it, and the save. The dialog shows what is
// here, asks the user what the checks of a store path need, and calls back.
class OfficeProfileEditor {
public:
    // The profile as the boxes hold it.
    const OfficeProfile& profile() const { return m_profile; }
    void setProfile(const OfficeProfile& profile) { m_profile = profile; }
    // The profile as it was last read or saved.
    const OfficeProfile& readProfile() const { return m_read; }
    // Whether the boxes hold anything but what was last read or saved.
    bool isChanged() const { return m_profile != m_read; }

    // Reads the profile of the open store, the blank profile when it holds none. On failure the
    // profile is left as it was.
    Result<void> readFrom(Store& store);
    // Reads the profile of the store file at `path` on a connection of its own. False when the
    // file holds no profile, which leaves the profile as it was, as does a failure.
    Result<bool> readFromFile(const QString& path);
    // Reads the profile of the store at `path` again, dropping the edits: the blank profile when
    // it holds none. On failure the profile is left as it was.
    Result<void> reload(const QString& path);

    // The store path last accepted into the path box; typing it again checks nothing.
    const QString& acceptedPath() const { return m_acceptedPath; }
    void acceptPath(const QString& path) { m_acceptedPath = path; }

    // What the text typed into the path box comes to.
    struct TypedPath {
        QString path; // the normalised path, for the box (normalizedStorePath())
        bool check;   // whether the path is new and must be checked before it is accepted
    };
    // nullopt when there is nothing to apply: an empty box, or the path accepted last as it was
    // typed. A normalised path that is empty or the accepted one written another way needs no
    // check.
    std::optional<TypedPath> typedPath(const QString& text) const;

    // The profile as it is kept: the texts a Userinfo column takes no empty value for hold a
    // single space instead, as the boxes then show them; the export path stays as typed.
    static OfficeProfile keptProfile(const OfficeProfile& profile);

    // Writes the kept profile into the store file at `path` in one transaction, on a connection of
    // its own, so that the open store stays as it is whether or not the write succeeds.
    // `beforeChange` runs as before any other change to a store. The profile then counts as read.
    // When the profile was read from that store, it is written only while the store still holds
    // it as read: when another workstation has saved the profile since, nothing is written, the
    // edits stay, and the failure is Failure::Kind::ChangedElsewhere.
    Result<void> save(const QString& path, const Store::BeforeChange& beforeChange = {});

private:
    // The profile row that the store at `location` held when it was last read or saved here;
    // nullopt for no row.
    struct StoredProfile {
        QString location;
        std::optional<OfficeProfileRow> row;
    };

    std::optional<StoredProfile> m_stored;
    OfficeProfile m_read;
    OfficeProfile m_profile;
    QString m_acceptedPath;
};
