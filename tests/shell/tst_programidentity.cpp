#include "common/ProgramIdentity.h"
#include "common/ProgramVersion.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

// How the running program names itself to the desktop.
class TestProgramIdentity : public QObject {
    Q_OBJECT

private slots:
    void namesTheApplication();
    void iconHasEveryDrawnSize();
};

void TestProgramIdentity::namesTheApplication()
{
    applyProgramIdentity();
    QCOMPARE(QGuiApplication::applicationName(), u"Quillmere"_s);
    QCOMPARE(QGuiApplication::applicationVersion(), QString(programVersion));
    // The task bar finds the menu entry and its icon by this name.
    QCOMPARE(QGuiApplication::desktopFileName(), QString(applicationId));
    QVERIFY(!QGuiApplication::windowIcon().isNull());
}

void TestProgramIdentity::iconHasEveryDrawnSize()
{
    // The icon comes from resources compiled into a static library: each size drawn must have
    // reached the program.
    QList<QSize> drawn;
    for (const QString& size : QStringLiteral(QUILLMERE_ICON_SIZES).split(u' '))
        drawn << QSize(size.toInt(), size.toInt());
    QList<QSize> available = programIcon().availableSizes();
    std::sort(available.begin(), available.end(),
              [](const QSize& a, const QSize& b) { return a.width() < b.width(); });
    QCOMPARE(available, drawn);

    // A size is read when it is asked for; one between two drawn sizes is the larger one scaled
    // down, not an empty picture.
    const QIcon icon = programIcon();
    const QImage exact = icon.pixmap(QSize(32, 32)).toImage();
    QCOMPARE(exact.size(), QSize(32, 32));
    QCOMPARE(exact, QImage(u":/programicon/32.png"_s).convertToFormat(exact.format()));
    const QImage between = icon.pixmap(QSize(20, 20)).toImage();
    QCOMPARE(between.size(), QSize(20, 20));
    QVERIFY(between.pixelColor(10, 10).alpha() > 0);
}

QTEST_MAIN(TestProgramIdentity)
#include "tst_programidentity.moc"
