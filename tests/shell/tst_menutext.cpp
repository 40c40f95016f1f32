/*
 * Checks the round trip between contract-type names and menu captions that carry an access key.
 * Each row feeds names to the functions that pick a key position, build the caption and turn it
 * back into the name. Two rules run through the rows: positions count from 1 in the plain name,
 * and an ampersand belonging to the name is doubled in the caption.
 */
#include "common/MenuText.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Captions of the contract-type menu items and the way back from a caption to its type.
class TestMenuText : public QObject {
    Q_OBJECT

private slots:
    void captionsOfOneMenu_data();
    void captionsOfOneMenu();
    void removeAmpersand_data();
    void removeAmpersand();
    void contractTypeFromCaption_data();
    void contractTypeFromCaption();
};

void TestMenuText::captionsOfOneMenu_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("captions");

    QTest::newRow("shared first letters") << QStringList{u"Alpha"_s, u"Apple"_s, u"Apricot"_s}
                                          << QStringList{u"&Alpha"_s, u"A&pple"_s, u"Ap&ricot"_s};
    QTest::newRow("case does not matter")
        << QStringList{u"Tab"_s, u"tub"_s} << QStringList{u"&Tab"_s, u"t&ub"_s};
    // For BAB both letters are taken already, so the key falls back to the first character and is
    // shared.
    QTest::newRow("every character taken")
        << QStringList{u"ab"_s, u"ba"_s, u"BAB"_s} << QStringList{u"&ab"_s, u"&ba"_s, u"&BAB"_s};
    QTest::newRow("spaces and digits count")
        << QStringList{u"Fee"_s, u"F 2"_s, u"F2"_s} << QStringList{u"&Fee"_s, u"F& 2"_s, u"F&2"_s};
    // The name's own ampersand is doubled and the marker stands before the key, so A&B with key B
    // gives A&&&B.
    QTest::newRow("ampersand is never the key")
        << QStringList{u"A"_s, u"A&B"_s, u"&"_s} << QStringList{u"&A"_s, u"A&&&B"_s, u"&&&"_s};
}

void TestMenuText::captionsOfOneMenu()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, captions);

    // One set serves the whole menu, so the order of names matters: Alpha takes A, Apple then P,
    // and Apricot is left with R at position 3.
    AccessKeySet taken;
    QStringList made;
    for (const QString& name : names)
        made << captionWithAccessKey(name, chooseAccessKey(name, taken));
    QCOMPARE(made, captions);
}

void TestMenuText::removeAmpersand_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("expected");

    QTest::newRow("access key") << u"Ap&ricot"_s << u"Apricot"_s;
    QTest::newRow("first only") << u"&a&b"_s << u"a&b"_s;
    QTest::newRow("at the end") << u"end&"_s << u"end"_s;
    QTest::newRow("none") << u"Apricot"_s << u"Apricot"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestMenuText::removeAmpersand()
{
    QFETCH(QString, caption);
    QFETCH(QString, expected);
    QCOMPARE(::removeAmpersand(caption), expected);
}

void TestMenuText::contractTypeFromCaption_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("position");

    QTest::newRow("first") << u"Apricot"_s << 1;
    QTest::newRow("inside") << u"Apricot"_s << 3;
    QTest::newRow("last") << u"Apricot"_s << 7;
    // Position 4 is the c, so the caption is a&&b&c.
    QTest::newRow("ampersand before the key") << u"a&bc"_s << 4;
    QTest::newRow("ampersand after the key") << u"a&bc"_s << 1;
    QTest::newRow("ampersand first") << u"&x"_s << 1;
    QTest::newRow("two ampersands") << u"x&&y"_s << 4;
}

void TestMenuText::contractTypeFromCaption()
{
    QFETCH(QString, name);
    QFETCH(int, position);

    const QString caption = captionWithAccessKey(name, position);
    QCOMPARE(::contractTypeFromCaption(caption), name);
    // removeAmpersand drops just the first ampersand, which restores only names without one of
    // their own: a&&b&c would become a&b&c.
    if (!name.contains(u'&'))
        QCOMPARE(::removeAmpersand(caption), name);
}

QTEST_APPLESS_MAIN(TestMenuText)
#include "tst_menutext.moc"
