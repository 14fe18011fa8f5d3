#include <QtTest>
class Tstcp1251 : public QObject { Q_OBJECT private slots: void placeholder() { QVERIFY(true); } };
QTEST_GUILESS_MAIN(Tstcp1251)
#include "tst_cp1251.moc"
