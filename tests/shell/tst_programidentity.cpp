#include "common/ProgramIdentity.h"
#include "common/ProgramVersion.h"

#include <QGuiApplication>
#include <QIcon>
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
}

QTEST_MAIN(TestProgramIdentity)
#include "tst_programidentity.moc"
