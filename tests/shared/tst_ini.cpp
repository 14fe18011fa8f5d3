#include <QtTest>
class Tstini : public QObject { Q_OBJECT private slots: void placeholder() { QVERIFY(true); } };
QTEST_GUILESS_MAIN(Tstini)
#include "tst_ini.moc"
