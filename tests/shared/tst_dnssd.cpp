// The text record the server announces and the pupil program reads: what goes in comes out, and
// long or hostile contents are bounded instead of breaking the announcement or the list.
#include "shared/dnssd.h"

#include <QtTest>

using dnssd::ServerText;

class TstDnssd : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void boundsHold();
    void readsOnlyWhatItKnows();
    void instanceNameFits();
};

void TstDnssd::roundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("subjects");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("none") << QStringLiteral("Кабинет 12") << QStringList{} << QStringList{};
    QTest::newRow("in order, each once") << QStringLiteral("teacher-pc")
                                         << QStringList{QStringLiteral("Информатика"), QStringLiteral("Химия"),
                                                        QStringLiteral("Информатика")}
                                         << QStringList{QStringLiteral("Информатика"), QStringLiteral("Химия")};
    QTest::newRow("separators are plain text")
        << QStringLiteral("a=b") << QStringList{QStringLiteral("x;y, z"), QStringLiteral("=")}
        << QStringList{QStringLiteral("x;y, z"), QStringLiteral("=")};
}

void TstDnssd::roundTrip()
{
    QFETCH(QString, name);
    QFETCH(QStringList, subjects);
    QFETCH(QStringList, expected);
    const ServerText back = dnssd::decodeText(dnssd::encodeText({name, subjects}));
    QCOMPARE(back.name, name);
    QCOMPARE(back.subjects, expected);
}

void TstDnssd::boundsHold()
{
    // Cyrillic letters take two bytes: a cut in the middle of one would leave broken UTF-8.
    const QString longName = QString(300, QChar(u'ж'));
    QStringList many;
    for (int i = 0; i < 100; ++i)
        many << QStringLiteral("Предмет номер %1 с длинным названием").arg(i);
    const QByteArrayList strings = dnssd::encodeText({longName, many});
    qsizetype total = 0;
    for (const QByteArray &s : strings) {
        QVERIFY(s.size() <= 255);
        QVERIFY(QString::fromUtf8(s).toUtf8() == s);
        total += s.size() + 1;
    }
    QVERIFY(total <= dnssd::kMaxTextBytes);
    const ServerText back = dnssd::decodeText(strings);
    QCOMPARE(back.name, QString(125, QChar(u'ж'))); // 255 bytes less "name=", whole letters only
    QVERIFY(!back.subjects.isEmpty());
    QCOMPARE(back.subjects, many.mid(0, back.subjects.size()));
}

void TstDnssd::readsOnlyWhatItKnows()
{
    const ServerText text =
        dnssd::decodeText({QByteArrayLiteral("junk"), QByteArrayLiteral("=x"), QByteArrayLiteral("NAME=Кабинет\x01\nА"),
                           QByteArrayLiteral("name=second"), QByteArrayLiteral("subj2=Б"), QByteArrayLiteral("subjx=?"),
                           QByteArrayLiteral("subj1=А"), QByteArrayLiteral("subj3="), QByteArrayLiteral("other=1")});
    // Control characters never reach the list; the first name counts; subjects in their numbers' order.
    QCOMPARE(text.name, QStringLiteral("Кабинет  А"));
    QCOMPARE(text.subjects, (QStringList{QStringLiteral("А"), QStringLiteral("Б")}));
}

void TstDnssd::instanceNameFits()
{
    QCOMPARE(dnssd::instanceName(QStringLiteral("  ")), QByteArrayLiteral("Tavolt"));
    const QByteArray cut = dnssd::instanceName(QString(40, QChar(u'я')));
    QCOMPARE(cut.size(), 62);
    QCOMPARE(QString::fromUtf8(cut), QString(31, QChar(u'я')));
}

QTEST_GUILESS_MAIN(TstDnssd)
#include "tst_dnssd.moc"
