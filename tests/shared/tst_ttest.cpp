#include <QtTest>
class Tstttest : public QObject { Q_OBJECT private slots: void placeholder() { QVERIFY(true); } };
QTEST_GUILESS_MAIN(Tstttest)
#include "tst_ttest.moc"
