/*
 * Checks readSetting and writeSetting against the settings file that QSettings keeps for the
 * program: defaults, round trips, the tidying of a text as it is read, and damaged lines elsewhere
 * in the file. Some tests go past the two functions to QSettings or the raw file, either to
 * prepare a state or to see where a value lands. The shared TestSettings member is cleared after
 * every test and data row, so that none starts from a value left by the one before.
 */
#include "TestSettings.h"
#include "store/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSettingsStore : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { m_settings.clear(); }

    void missingValueGivesDefault();
    void writtenValueReadsBack_data();
    void writtenValueReadsBack();
    void readRules_data();
    void readRules();
    void valueOfAnotherKindGivesDefault();
    void linesElsewhereThatCannotBeReadDoNotMatter_data();
    void linesElsewhereThatCannotBeReadDoNotMatter();

private:
    TestSettings m_settings;
};

void TestSettingsStore::missingValueGivesDefault()
{
    QCOMPARE(readSetting(u"Config"_s, u"Data"_s), QString());
    QCOMPARE(readSetting(u"Config"_s, u"Data"_s, u"fallback"_s), u"fallback"_s);
}

void TestSettingsStore::writtenValueReadsBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain path") << u"/home/office/contracts.dkt"_s;
    QTest::newRow("commas and quotes") << u"/srv/a,b/\"c\"; d.dkt"_s;
    QTest::newRow("non-ASCII") << u"/home/zoë/Verträge €.dkt"_s;
    QTest::newRow("empty") << QString();
}

void TestSettingsStore::writtenValueReadsBack()
{
    QFETCH(QString, value);
    QVERIFY(writeSetting(u"Config"_s, u"Data"_s, value));
    // The default differs from each stored value, so a lost value would show as "unset". For the
    // empty row this proves that a stored empty text is not taken for a missing one.
    QCOMPARE(readSetting(u"Config"_s, u"Data"_s, u"unset"_s), value);
    // The value lives where the program's other settings live.
    QSettings settings(u"RQN"_s, u"DKT"_s);
    QCOMPARE(settings.value(u"Config/Data"_s).toString(), value);
}

void TestSettingsStore::readRules_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("read");

    QTest::newRow("spaces at both ends") << u"  /a b/c.dkt  "_s << u"/a b/c.dkt"_s;
    // The _s literal takes its length from the array, so the NULs written here are part of the
    // string.
    QTest::newRow("trailing NULs") << u"/c.dkt\0\0"_s << u"/c.dkt"_s;
    QTest::newRow("NUL inside") << u"/a\0b.dkt"_s << u"/a b.dkt"_s;
    QTest::newRow("only spaces") << u"   "_s << QString();
    // Only spaces are cut from the ends: QString::trimmed() would take the tab as well and fail
    // this row.
    QTest::newRow("tab kept") << u"\t/c.dkt"_s << u"\t/c.dkt"_s;
}

void TestSettingsStore::readRules()
{
    QFETCH(QString, stored);
    QFETCH(QString, read);
    QVERIFY(writeSetting(u"Config"_s, u"Data"_s, stored));
    QCOMPARE(readSetting(u"Config"_s, u"Data"_s), read);
}

void TestSettingsStore::valueOfAnotherKindGivesDefault()
{
    {
        // QSettings writes its changes out at the latest when it is destroyed, so the scope closes
        // before the value is read.
        QSettings settings(u"RQN"_s, u"DKT"_s);
        settings.setValue(u"Config/Data"_s, QStringList{u"a"_s, u"b"_s});
    }
    QCOMPARE(readSetting(u"Config"_s, u"Data"_s, u"default"_s), u"default"_s);
}

void TestSettingsStore::linesElsewhereThatCannotBeReadDoNotMatter_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("broken section after")
        << QByteArray("[Config]\nData=/srv/a.dkt\n[Other\nnoise\n");
    QTest::newRow("stray line before") << QByteArray("noise\n[Config]\nData=/srv/a.dkt\n");
}

void TestSettingsStore::linesElsewhereThatCannotBeReadDoNotMatter()
{
    QFETCH(QByteArray, content);
    // QSettings names the file itself, which keeps the test independent of the platform's settings
    // folder. That folder may not exist yet, hence the mkpath.
    const QString fileName = QSettings(u"RQN"_s, u"DKT"_s).fileName();
    QVERIFY(QDir().mkpath(QFileInfo(fileName).path()));
    {
        // The end of this scope closes the file and flushes the content before readSetting looks
        // at it.
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }

    QCOMPARE(readSetting(u"Config"_s, u"Data"_s, u"unset"_s), u"/srv/a.dkt"_s);
    // A write that reaches the file is reported as done.
    const Result<void> written = writeSetting(u"Config"_s, u"Data"_s, u"/srv/b.dkt"_s);
    QVERIFY2(written, written ? "" : qPrintable(written.failure().message));
    QCOMPARE(readSetting(u"Config"_s, u"Data"_s), u"/srv/b.dkt"_s);
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settings.moc"
