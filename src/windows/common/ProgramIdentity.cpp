#include "common/ProgramIdentity.h"

#include "common/ProgramVersion.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>

using namespace Qt::StringLiterals;

QIcon programIcon()
{
    // Each size as drawn, rather than one picture scaled, keeps the small ones sharp.
    QIcon icon;
    const QDir sizes(u":/programicon"_s);
    for (const QString& file : sizes.entryList(QDir::Files))
        icon.addFile(sizes.filePath(file));
    return icon;
}

void applyProgramIdentity()
{
    QGuiApplication::setApplicationName(u"Quillmere"_s);
    QGuiApplication::setApplicationVersion(programVersion);
    QGuiApplication::setDesktopFileName(applicationId);
    QGuiApplication::setWindowIcon(programIcon());
}
