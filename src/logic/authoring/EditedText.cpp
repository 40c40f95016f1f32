/*
 * Converts line breaks in both directions; storing goes through line feeds first, so an existing
 * CR LF isn't doubled.
 */
#include "authoring/EditedText.h"

using namespace Qt::StringLiterals;

QString textForEditing(const QString& stored)
{
    QString text = stored;
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    return text;
}

QString textForStoring(const QString& edited)
{
    QString text = textForEditing(edited);
    text.replace(u'\n', u"\r\n"_s);
    return text;
}
