// The journal's core against small fixture stores: the tree, a loaded topic, a pupil's results and
// the changes the teacher makes.
#include "journal/browser.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TstBrowser : public QObject
{
    Q_OBJECT

private slots:
    void markItems_data();
    void markItems();
};

void TstBrowser::markItems_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("five") << 5 << QStringList{u"5"_s, u"4"_s, u"3"_s, u"2"_s, u"1"_s};
    QTest::newRow("none") << 0 << QStringList{};
    QTest::newRow("low byte of 258") << 258 << QStringList{u"2"_s, u"1"_s};
}

void TstBrowser::markItems()
{
    QFETCH(int, setting);
    QFETCH(QStringList, items);
    QCOMPARE(journal::markItems(setting), items);
}

QTEST_GUILESS_MAIN(TstBrowser)
#include "tst_browser.moc"
