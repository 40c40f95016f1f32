#include "office/OfficeProfileEditor.h"

#include "store/UserInfo.h"

using namespace Qt::StringLiterals;

Result<void> OfficeProfileEditor::readFrom(Store& store)
{
    const Result<OfficeProfileRow> row = readOfficeProfile(store);
    if (!row)
        return row.failure();
    m_read = m_profile = profileFromRow(*row);
    return success();
}

Result<bool> OfficeProfileEditor::readFromFile(const QString& path)
{
    const Result<std::optional<OfficeProfileRow>> row = readOfficeProfileFromFile(path);
    if (!row)
        return row.failure();
    if (!*row)
        return false;
    m_read = m_profile = profileFromRow(**row);
    return true;
}

std::optional<OfficeProfileEditor::TypedPath>
OfficeProfileEditor::typedPath(const QString& text) const
{
    if (text.isEmpty() || text == m_acceptedPath)
        return std::nullopt;
    const QString path = normalizedStorePath(text);
    // Only spaces, or the same store written another way: nothing to check or read.
    return TypedPath{path, !path.isEmpty() && path != m_acceptedPath};
}

OfficeProfile OfficeProfileEditor::keptProfile(const OfficeProfile& profile)
{
    OfficeProfile kept = profile;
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
    if (Result<void> written = writeOfficeProfileToFile(path, rowFromProfile(kept), beforeChange);
        !written)
        return written;
    m_read = m_profile = kept;
    return success();
}
