/*
 * Keeps three views of the office profile in step: the row as the store held it, the profile last
 * read or saved, and the profile being edited. Reading and saving set them together, so
 * isChanged() turns false after either. The stored row with its location later lets save() notice
 * a change made elsewhere.
 */
#include "office/OfficeProfileEditor.h"

#include "store/OfficeProfileTable.h"
#include "store/UserInfo.h"

using namespace Qt::StringLiterals;

Result<void> OfficeProfileEditor::readFrom(Store& store)
{
    const Result<std::optional<OfficeProfileRow>> row = readOfficeProfileRow(store);
    if (!row)
        return row.failure();
    m_stored = StoredProfile{store.path(), *row};
    m_read = m_profile = profileFromRow(row->value_or(blankUserInfo()));
    return success();
}

Result<bool> OfficeProfileEditor::readFromFile(const QString& path)
{
    const Result<std::optional<OfficeProfileRow>> row = readOfficeProfileFromFile(path);
    if (!row)
        return row.failure();
    m_stored = StoredProfile{path, *row};
    // The absence of a row has been noted above, so a later save to this path still compares
    // against "no row"; the profile in the boxes stays.
    if (!*row)
        return false;
    m_read = m_profile = profileFromRow(**row);
    return true;
}

Result<void> OfficeProfileEditor::reload(const QString& path)
{
    const Result<std::optional<OfficeProfileRow>> row = readOfficeProfileFromFile(path);
    if (!row)
        return row.failure();
    m_stored = StoredProfile{path, *row};
    m_read = m_profile = profileFromRow(row->value_or(blankUserInfo()));
    return success();
}

std::optional<OfficeProfileEditor::TypedPath>
OfficeProfileEditor::typedPath(const QString& text) const
{
    if (text.isEmpty() || text == m_acceptedPath)
        return std::nullopt;
    // The comparison is repeated after normalising: if "/data/a.dkt" is accepted, " /data/a.dkt "
    // gets past the first test but comes out equal here, so its check is false.
    const QString path = normalizedStorePath(text);
    // Only spaces, or the same store written another way: nothing to check or read.
    return TypedPath{path, !path.isEmpty() && path != m_acceptedPath};
}

OfficeProfile OfficeProfileEditor::keptProfile(const OfficeProfile& profile)
{
    OfficeProfile kept = profile;
    // The pointers lead into the local copy, so the caller's profile is not touched.
    for (QString* text :
         {&kept.name, &kept.address1, &kept.address2, &kept.phone, &kept.identifier}) {
        if (text->isEmpty())
            *text = u" "_s;
    }
    return kept;
}

Result<void> OfficeProfileEditor::save(const QString& path, const Store::BeforeChange& beforeChange)
{
    const OfficeProfile kept = keptProfile(m_profile);
    const OfficeProfileRow row = rowFromProfile(kept);
    // A profile read from another store, or none read at all, has nothing to compare with.
    const bool readHere = m_stored && m_stored->location == path;
    // A failure returns before any member changes, so the edits and the row to compare with
    // survive for another try.
    if (Result<void> written =
            readHere ? replaceOfficeProfileInFile(path, m_stored->row, row, beforeChange)
                     : writeOfficeProfileToFile(path, row, beforeChange);
        !written)
        return written;
    // The row just written becomes the one the next save compares with; keeping the older row
    // would make that save look like a conflict with our own change.
    m_stored = StoredProfile{path, row};
    m_read = m_profile = kept;
    return success();
}
