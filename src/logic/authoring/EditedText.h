#pragma once

#include <QString>

// Contract text is stored with CR LF line breaks, which the layout expects; the editors' text boxes
// work with plain line feeds. These turn one form into the other and keep every other character.
// A lone CR or LF from an old store counts as a line break too, so it is stored back as CR LF.

QString textForEditing(const QString& stored);
QString textForStoring(const QString& edited);
