// The real server against connections that hang, hoard or lie: a hung pupil costs the class the time
// limit only, hostile uploads and a pupil that never reads keep the server's memory bounded, and
// nothing a pupil sends can forge a line of the event log.
#include "shared/cp1251.h"
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/wire.h"

#include "../support/headless.h"

#include <QtTest>

namespace {

const QString kAddress = QStringLiteral("127.0.0.1");

wire::Registration pupil(const QString &surname, const QString &variant = QStringLiteral("1"))
{
    return {QStringLiteral("Ученик"), surname, variant, QStringLiteral("5А"), kAddress};
}

// The server's peak resident memory in MiB.
double peakMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

} // namespace

class TstHostile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void hungPupilCostsTheClassTheTimeLimitOnly();
    void memoryStaysBoundedUnderAttack();
    void pupilsCannotForgeLogLines();

private:
    bool start(const QStringList &load = {QStringLiteral("Т(1)")});

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<testserver::Headless> m_server;
    quint16 m_port = 0;
};

void TstHostile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString root = m_dir->path();
    QVERIFY(QDir(root).mkpath(QStringLiteral("Tests/Т(1).files")));
    QVERIFY(QDir(root).mkpath(QStringLiteral("Pupils")));
    TTest t;
    t.WriteQuestionText(1, {QStringLiteral("<P>1</P>")});
    t.WriteIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntV"), 1);
    testfile::save(QDir(root).filePath(QStringLiteral("Tests/Т(1).tst")), t);
    // A picture big enough that a copy of the test shows in the server's memory.
    textfile::writeBytes(QDir(root).filePath(QStringLiteral("Tests/Т(1).files/big.bmp")), QByteArray(20 << 20, 'p'));
    textfile::writeBytes(QDir(root).filePath(QStringLiteral("config.ini")), "[server]\r\ntimeout=2\r\n");
}

bool TstHostile::start(const QStringList &load)
{
    m_server = std::make_unique<testserver::Headless>();
    const bool started = m_server->start(QStringLiteral(TAVOLT_PATH), m_dir->path(), load);
    m_port = m_server->port();
    return started;
}

void TstHostile::hungPupilCostsTheClassTheTimeLimitOnly()
{
    QVERIFY(start());
    // Registers, then neither reads nor acknowledges.
    QTcpSocket hung;
    hung.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(hung.waitForConnected(5000));
    hung.write(wire::registration(pupil(QStringLiteral("Завис"))));
    QVERIFY(m_server->waitForLine(QStringLiteral("Участник подключается")));

    QElapsedTimer clock;
    clock.start();
    QTcpSocket next;
    wire::Receiver receiver(wire::Side::Client);
    QVERIFY2(testserver::takeTest(next, receiver, m_port, pupil(QStringLiteral("Следующий"))),
             qPrintable(m_server->output()));
    QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(m_server->waitForLine(QStringLiteral("не принимает тест, соединение закрыто, обслуживается следующий: "
                                                  "Завис Ученик")),
             qPrintable(m_server->output()));
    QVERIFY(hung.state() == QAbstractSocket::UnconnectedState || hung.waitForDisconnected(5000));
}

void TstHostile::memoryStaysBoundedUnderAttack()
{
    QVERIFY(start());
    const double before = peakMiB(m_server->pid());
    QVERIFY(before > 0);

    // 150 connections start uploads of 8 MB that never end; none of them was served a test.
    std::vector<std::unique_ptr<QTcpSocket>> attackers;
    const QByteArray chunk(1 << 20, 'u');
    for (int i = 0; i < 150; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, m_port);
        QVERIFY(s->waitForConnected(5000));
        s->write("file#x.rst#8000000#" + kAddress.toLatin1() + "#");
        s->write(chunk);
        attackers.push_back(std::move(s));
    }
    // One is served and, without reading a byte, acknowledges every file and registers again and again.
    QTcpSocket hoarder;
    hoarder.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(hoarder.waitForConnected(5000));
    for (int i = 0; i < 20; ++i)
        hoarder.write(wire::registration(pupil(QStringLiteral("Копил"))) + wire::fileReceived(kAddress) +
                      wire::fileReceived(kAddress) + wire::fileReceived(kAddress));
    // Everything the attackers sent has gone to the server.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(attackers.cbegin(), attackers.cend(),
                                         [](const auto &s) { return s->bytesToWrite() == 0; }),
                             20000);
    QVERIFY2(m_server->waitForLine(QStringLiteral("не принимает данные, соединение закрыто: Копил Ученик")),
             qPrintable(m_server->output()));

    // The class still works, and the server held no copy of any of it.
    QTcpSocket honest;
    wire::Receiver receiver(wire::Side::Client);
    QVERIFY2(testserver::takeTest(honest, receiver, m_port, pupil(QStringLiteral("Честный"), QStringLiteral("1"))),
             qPrintable(m_server->output()));
    const double peak = peakMiB(m_server->pid());
    const auto open = std::count_if(attackers.cbegin(), attackers.cend(), [](const auto &s) {
        return s->state() == QAbstractSocket::ConnectedState;
    });
    QVERIFY2(open == 150, qPrintable(m_server->output())); // refused, not cut off: they may be pupils
    qInfo("server peak memory: %.1f MiB at start, %.1f MiB after 150 hostile uploads and a hoarder", before, peak);
    QVERIFY2(peak < 300, qPrintable(QString::number(peak)));
    QVERIFY2(peak - before < 150, qPrintable(QString::number(peak - before)));
}

void TstHostile::pupilsCannotForgeLogLines()
{
    QVERIFY(start());
    QTcpSocket liar;
    liar.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(liar.waitForConnected(5000));
    liar.write(cp1251::encode(QStringLiteral("msglog&Привет\r\nРезультат занесён в журнал: 5А, Иван Петров\x1b[2J&")));
    QVERIFY(m_server->waitForLine(QStringLiteral("Привет")));
    const QStringList lines = m_server->output().split(u'\n');
    QVERIFY(std::none_of(lines.cbegin(), lines.cend(),
                         [](const QString &l) { return l.startsWith(QStringLiteral("Результат занесён")); }));
    QVERIFY(m_server->output().contains(QStringLiteral("Привет\\r\\nРезультат занесён в журнал: 5А, Иван Петров\\x1b[2J")));
}

QTEST_GUILESS_MAIN(TstHostile)
#include "tst_hostile.moc"
