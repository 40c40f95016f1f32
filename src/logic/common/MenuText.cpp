/*
 * Builds menu captions from contract type names and reads them back. chooseAccessKey() picks a
 * position, captionWithAccessKey() marks it, and contractTypeFromCaption() recovers the name; the
 * AccessKeySet passed in carries the keys already used from one call to the next.
 */
#include "common/MenuText.h"

int chooseAccessKey(const QString& name, AccessKeySet& taken)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar character = name.at(i);
        if (character == u'&' || taken.contains(character))
            continue;
        taken.insert(character);
        return int(i) + 1;
    }
    return 1;
}

QString captionWithAccessKey(const QString& name, int position)
{
    // Clamped into the name: for "Lease", position 0 gives index 0 and position 9 gives index 4.
    const qsizetype keyAt =
        qBound(qsizetype(0), qsizetype(position) - 1, qMax(qsizetype(0), name.size() - 1));
    QString caption;
    caption.reserve(name.size() + 2);
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (i == keyAt)
            caption += u'&';
        if (name.at(i) == u'&')
            caption += u'&';
        caption += name.at(i);
    }
    if (name.isEmpty())
        caption += u'&';
    return caption;
}

QString removeAmpersand(const QString& caption)
{
    const qsizetype at = caption.indexOf(u'&');
    if (at < 0)
        return caption;
    return QString(caption).remove(at, 1);
}

QString contractTypeFromCaption(const QString& caption)
{
    // Read the caption as a menu does: "&&" stands for one "&", a single "&" marks the key.
    QString name;
    name.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) != u'&') {
            name += caption.at(i);
            continue;
        }
        if (i + 1 < caption.size() && caption.at(i + 1) == u'&') {
            name += u'&';
            // Skips the pair's second half, so "&&&&" gives two ampersands; overlapping pairs
            // would give three.
            ++i;
        }
    }
    return name;
}
