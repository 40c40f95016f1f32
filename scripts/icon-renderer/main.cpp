// icon_renderer SVG FOLDER SIZE...: renders SVG into FOLDER/<size>x<size>/apps/<name>.png for each
// size, the layout of an icon theme, so the files can be installed as they are.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[])
{
    // The application object comes first because Qt needs one for fonts, which text in an SVG
    // uses.
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    // The program name counts as an argument, so four is the program, the SVG, the folder and one
    // size.
    if (arguments.size() < 4) {
        std::fputs("usage: icon_renderer SVG FOLDER SIZE...\n", stderr);
        return 2;
    }
    QSvgRenderer renderer(arguments.at(1));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    // Only the last suffix is dropped: "a.b.svg" gives "a.b".
    const QString name = QFileInfo(arguments.at(1)).completeBaseName();
    for (const QString& sizeText : arguments.mid(3)) {
        const int size = sizeText.toInt();
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        // Painting must end before the image is saved below.
        painter.end();
        // One arg() fills both places: size 48 gives "48x48/apps".
        const QString folder =
            QDir(arguments.at(2)).filePath(QStringLiteral("%1x%1/apps").arg(size));
        const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        // The first failure ends the run; sizes already written stay in the folder.
        if (!QDir().mkpath(folder) || !image.save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
        std::printf("%s\n", qPrintable(file));
    }
    return 0;
}
