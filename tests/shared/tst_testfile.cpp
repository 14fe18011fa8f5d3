#include <QtTest>
class Tsttestfile : public QObject { Q_OBJECT private slots: void placeholder() { QVERIFY(true); } };
QTEST_GUILESS_MAIN(Tsttestfile)
#include "tst_testfile.moc"
