#include "common/ProgramIdentity.h"

#include "common/ProgramVersion.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QMap>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The program icon in the sizes it was drawn in, each read from its file only when a size is
// asked for: a window shows one or two of them, and reading every picture when the program starts
// took longer than building the main window.
class DrawnSizesIconEngine final : public QIconEngine {
public:
    // `files`: each picture's file by its size in pixels.
    explicit DrawnSizesIconEngine(QMap<int, QString> files) : m_files(std::move(files)) {}

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int drawn = drawnSizeFor(size);
        return drawn > 0 ? QSize(drawn, drawn).boundedTo(size) : QSize();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int drawn = drawnSizeFor(size);
        if (drawn <= 0)
            return {};
        QPixmap& picture = m_pictures[drawn];
        if (picture.isNull())
            picture.load(m_files.value(drawn));
        // The pictures are square: a larger one is scaled down to the smaller side asked for.
        const int side = std::min(size.width(), size.height());
        if (picture.width() <= side && picture.height() <= side)
            return picture;
        return picture.scaledToWidth(side, Qt::SmoothTransformation);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Centred, at most as large as the rectangle.
        const QPixmap picture = pixmap(rect.size(), mode, state);
        QRect target(QPoint(0, 0), picture.size());
        target.moveCenter(rect.center());
        painter->drawPixmap(target, picture);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (auto file = m_files.cbegin(); file != m_files.cend(); ++file)
            sizes << QSize(file.key(), file.key());
        return sizes;
    }

    QIconEngine* clone() const override { return new DrawnSizesIconEngine(*this); }
    QString key() const override { return u"DrawnSizesIconEngine"_s; }

private:
    // The smallest size drawn that covers `size`, or the largest one there is.
    int drawnSizeFor(const QSize& size) const
    {
        const int wanted = std::max(size.width(), size.height());
        const auto covering = m_files.lowerBound(wanted);
        if (covering != m_files.cend())
            return covering.key();
        return m_files.isEmpty() ? 0 : m_files.lastKey();
    }

    QMap<int, QString> m_files;
    QHash<int, QPixmap> m_pictures;
};

} // namespace

QIcon programIcon()
{
    // Each size as drawn, rather than one picture scaled, keeps the small ones sharp. The files
    // are named by their size ("32.png").
    QMap<int, QString> files;
    const QDir sizes(u":/programicon"_s);
    for (const QString& file : sizes.entryList(QDir::Files)) {
        bool isSize = false;
        const int size = QFileInfo(file).baseName().toInt(&isSize);
        if (isSize && size > 0)
            files.insert(size, sizes.filePath(file));
    }
    return QIcon(new DrawnSizesIconEngine(std::move(files)));
}

void applyProgramIdentity()
{
    QGuiApplication::setApplicationName(u"Quillmere"_s);
    QGuiApplication::setApplicationVersion(programVersion);
    QGuiApplication::setDesktopFileName(applicationId);
    QGuiApplication::setWindowIcon(programIcon());
}
