#pragma once

#include <QChar>
#include <QSet>
#include <QString>

// Menu captions of the contract types: each type gets its own access key where its name allows.

// The access keys already given to items of one menu. A letter taken in one case is taken in the
// other as well.
class AccessKeySet {
public:
    bool contains(QChar key) const { return m_keys.contains(key.toCaseFolded()); }
    void insert(QChar key) { m_keys.insert(key.toCaseFolded()); }

private:
    QSet<QChar> m_keys;
};

// The position, counted from 1, of the character of `name` that becomes its access key: the first
// one not yet in `taken`, which is then added to it. Spaces and digits count like any other
// character; an ampersand never becomes a key, as a menu shows it as itself. When every character
// is taken the result is 1, the first character shared with an earlier item.
int chooseAccessKey(const QString& name, AccessKeySet& taken);

// `name` with "&" inserted before the character at `position` (from 1), so that position 1 gives
// "&" + name. An ampersand that belongs to the name is doubled, which a menu shows as one "&".
QString captionWithAccessKey(const QString& name, int position);

// `caption` without its first "&"; unchanged when it has none.
QString removeAmpersand(const QString& caption);

// The contract type named by a caption made by captionWithAccessKey(): the caption without its
// access-key marker, each doubled ampersand read as one. For a name without "&" (the only names
// the program itself creates) this is removeAmpersand() of the caption.
QString contractTypeFromCaption(const QString& caption);
