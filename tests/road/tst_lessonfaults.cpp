// A lesson through its faults, with the real server process and the pupil program's real windows:
// the link cut and back, the server killed and started again, the pupil program killed and started
// again. Each pupil's result is filed exactly once with the answers as given, nothing of the test
// stays in the pupil's folder, and other pupils are served meanwhile.
#include "client/ui/program.h"

#include "shared/lang.h"
#include "shared/textfile.h"
#include "shared/ui/dialogs.h"
#include "shared/wire.h"

#include "../support/headless.h"
#include "../support/pupilwindows.h"

#include <QDirIterator>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using namespace client;

namespace {

const QString kHtml = QStringLiteral("Информатика&&Основы HTML(1)");
constexpr int kWaitMs = 20000;

// A link between pupils and the server that can be torn down (connections reset, new ones refused)
// and brought back, as a switch that is reset.
class Relay : public QObject
{
public:
    bool open(quint16 target)
    {
        m_target = target;
        connect(&m_listener, &QTcpServer::newConnection, this, &Relay::accept);
        if (!m_listener.listen(QHostAddress::LocalHost, 0))
            return false;
        m_port = m_listener.serverPort();
        return true;
    }
    quint16 port() const { return m_port; }

    void cut()
    {
        m_listener.close();
        for (const auto &[in, out] : std::as_const(m_links)) {
            in->abort();
            out->abort();
        }
        m_links.clear();
    }
    bool restore() { return m_listener.listen(QHostAddress::LocalHost, m_port); }

private:
    void accept()
    {
        while (QTcpSocket *in = m_listener.nextPendingConnection()) {
            auto *out = new QTcpSocket(in);
            out->connectToHost(QHostAddress::LocalHost, m_target);
            connect(in, &QTcpSocket::readyRead, out, [in, out] { out->write(in->readAll()); });
            connect(out, &QTcpSocket::readyRead, in, [in, out] { in->write(out->readAll()); });
            connect(in, &QTcpSocket::disconnected, out, &QTcpSocket::disconnectFromHost);
            connect(out, &QTcpSocket::disconnected, in, &QTcpSocket::disconnectFromHost);
            m_links.append(std::pair<QPointer<QTcpSocket>, QPointer<QTcpSocket>>(in, out));
        }
    }

    QTcpServer m_listener;
    quint16 m_target = 0;
    quint16 m_port = 0;
    QList<std::pair<QPointer<QTcpSocket>, QPointer<QTcpSocket>>> m_links;
};

// One pupil's computer: the program in the folder given, pointed at the port.
class Pupil
{
public:
    Pupil(const QString &folder, quint16 port) : m_folder(folder)
    {
        textfile::writeLines(
            QDir(folder).filePath(QStringLiteral("config.ini")),
            {QStringLiteral("[Connected]"), QStringLiteral("Host=127.0.0.1"), QStringLiteral("port=%1").arg(port)});
        m_program = std::make_unique<PupilProgram>(folder);
        m_program->test().setTimeDivisor(20);
        // The reconnection pauses on a clock ten times faster than the real one.
        m_program->connection().setClock([clock = std::make_shared<QElapsedTimer>()] {
            if (!clock->isValid())
                clock->start();
            return clock->elapsed() * 10;
        });
        m_program->start();
    }

    PupilProgram &program() { return *m_program; }
    TfrmTest &test() { return m_program->test(); }

    void registerAs(const QString &first, const QString &surname)
    {
        QVERIFY(pupilwindows::fillRegistration(m_program->reg(), first, surname, QStringLiteral("5А"),
                                               QStringLiteral("1")));
        QTest::mouseClick(m_program->reg().findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
    }
    bool testShown()
    {
        return QTest::qWaitFor([&] { return test().isVisible() && test().run(); }, kWaitMs);
    }
    // Question 3 of the demo test typed wrong, the others right: the record shows which was which.
    void answer()
    {
        if (test().run()->question().kind == AnswerKind::Typed)
            QTest::keyClicks(test().findChild<QLineEdit *>(QStringLiteral("txtEOtv")), QStringLiteral("xyz"));
        else
            pupilwindows::giveRightAnswer(test());
        test().btnAnswClick();
    }
    bool restoring() const { return m_program->test().caption().contains(QStringLiteral("восстановление связи")); }
    bool resultShown()
    {
        return QTest::qWaitFor([&] { return m_program->result().isVisible(); }, kWaitMs);
    }
    // Closes the result window and waits for the program to end.
    bool finish()
    {
        QSignalSpy ended(m_program.get(), &PupilProgram::ended);
        m_program->result().close();
        return QTest::qWaitFor([&] { return !ended.isEmpty(); }, kWaitMs);
    }
    // Every file left in the pupil's folder but its settings.
    QStringList leftovers() const
    {
        QStringList out;
        QDirIterator it(m_folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QDir(m_folder).relativeFilePath(it.next());
            if (path != QStringLiteral("config.ini"))
                out << path;
        }
        return out;
    }

private:
    QString m_folder;
    std::unique_ptr<PupilProgram> m_program;
};

} // namespace

class TstLessonFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void linkCutDuringTheTestAndBack();
    void serverKilledAndStartedAgain();
    void pupilProgramKilledAfterTwoAnswers();

private:
    bool startServer(quint16 port = 0);
    // Another pupil takes the test from the server while the first one is away.
    bool anotherPupilServed();
    // The pupil's record holds one entry: questions 1 and 2 right, question 3 typed "XYZ".
    void filedOnceAsGiven();

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<QTemporaryDir> m_pupilFolder;
    std::unique_ptr<testserver::Headless> m_server;
    quint16 m_port = 0;
};

void TstLessonFaults::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    m_pupilFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(testserver::makeDemoRoot(QStringLiteral(MAKEDEMO_PATH), m_root->path()));
    lang::setLanguageFolder(m_root->path());
    lang::setCurrentLanguage(QStringLiteral("Русский"));
    ui::scripted::begin();
}

void TstLessonFaults::cleanup()
{
    ui::scripted::end();
    m_server.reset();
}

bool TstLessonFaults::startServer(quint16 port)
{
    m_server = std::make_unique<testserver::Headless>();
    const bool started = m_server->start(QStringLiteral(TAVOLT_PATH), m_root->path(), {kHtml}, 0, port);
    m_port = m_server->port();
    return started;
}

bool TstLessonFaults::anotherPupilServed()
{
    QTcpSocket socket;
    wire::Receiver receiver(wire::Side::Client);
    return testserver::takeTest(socket, receiver, m_port,
                                {QStringLiteral("Анна"), QStringLiteral("Сидорова"), QStringLiteral("1"),
                                 QStringLiteral("5А"), QStringLiteral("127.0.0.1")});
}

void TstLessonFaults::filedOnceAsGiven()
{
    const QString record = m_root->filePath(QStringLiteral("Pupils/5А/Иван Петров.ppl"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), kWaitMs);
    const QStringList lines = textfile::readLines(record);
    QVERIFY2(lines.contains(QStringLiteral("true1=66")), qPrintable(lines.join(u'\n')));
    QVERIFY2(!lines.join(u'\n').contains(QStringLiteral("true2=")), qPrintable(lines.join(u'\n')));
    const qsizetype at = lines.indexOf(QStringLiteral("№1&100% - верно"));
    QVERIFY(at > 0);
    QCOMPARE(lines.mid(at, 6),
             (QStringList{QStringLiteral("№1&100% - верно"), QStringLiteral("№2&100% - верно"), lines.value(at + 2),
                          QStringLiteral("1;2. <b> - верно;3. <strong> - верно;"),
                          QStringLiteral("2;абзац;рисунок;ссылка;"), QStringLiteral("3;XYZ")}));
    QVERIFY(!lines.value(at + 2).contains(QStringLiteral("верно")));
}

void TstLessonFaults::linkCutDuringTheTestAndBack()
{
    QVERIFY(startServer());
    Relay relay;
    QVERIFY(relay.open(m_port));
    Pupil pupil(m_pupilFolder->path(), relay.port());
    pupil.registerAs(QStringLiteral("Иван"), QStringLiteral("Петров"));
    QVERIFY(pupil.testShown());
    pupil.answer();

    relay.cut();
    QVERIFY(QTest::qWaitFor([&] { return pupil.restoring(); }, kWaitMs));
    QVERIFY(m_server->waitForLine(QStringLiteral("Соединение с участником прервано: Петров Иван")));
    // The test goes on while the link is down, and the server serves others.
    QVERIFY(pupil.test().isVisible());
    pupil.answer();
    QCOMPARE(pupil.test().run()->answered(), 2);
    QVERIFY(anotherPupilServed());
    QTest::qWait(5000);
    QVERIFY(pupil.restoring());

    QVERIFY(relay.restore());
    QVERIFY(QTest::qWaitFor([&] { return !pupil.restoring(); }, kWaitMs));
    pupil.answer();
    QVERIFY(pupil.resultShown());
    filedOnceAsGiven();
    QVERIFY(pupil.finish());
    QCOMPARE(pupil.leftovers(), QStringList());
}

void TstLessonFaults::serverKilledAndStartedAgain()
{
    QVERIFY(startServer());
    const quint16 port = m_port;
    Pupil pupil(m_pupilFolder->path(), port);
    pupil.registerAs(QStringLiteral("Иван"), QStringLiteral("Петров"));
    QVERIFY(pupil.testShown());
    pupil.answer();
    m_server->kill();
    QVERIFY(QTest::qWaitFor([&] { return pupil.restoring(); }, kWaitMs));
    pupil.answer();

    QVERIFY(startServer(port));
    QVERIFY(QTest::qWaitFor([&] { return !pupil.restoring(); }, kWaitMs));
    QVERIFY(anotherPupilServed());
    pupil.answer();
    QVERIFY(pupil.resultShown());
    filedOnceAsGiven();
    QVERIFY(pupil.finish());
    QCOMPARE(pupil.leftovers(), QStringList());
}

void TstLessonFaults::pupilProgramKilledAfterTwoAnswers()
{
    QVERIFY(startServer());
    auto pupil = std::make_unique<Pupil>(m_pupilFolder->path(), m_port);
    pupil->registerAs(QStringLiteral("Иван"), QStringLiteral("Петров"));
    QVERIFY(pupil->testShown());
    pupil->answer();
    pupil->answer();
    const QString progress = pupil->program().progressPath();
    QVERIFY(QFile::exists(progress));
    pupil.reset(); // gone at once: nothing of the program's own ending runs
    QVERIFY(QFile::exists(m_pupilFolder->filePath(QStringLiteral("Tests/temp.htm"))));
    QVERIFY(m_server->waitForLine(QStringLiteral("Соединение с участником прервано: Петров Иван")));
    QVERIFY(anotherPupilServed());

    // Started again: it offers to continue, registers with the saved names and goes on at question 3.
    ui::scripted::answerNext(true);
    pupil = std::make_unique<Pupil>(m_pupilFolder->path(), m_port);
    QVERIFY(pupil->testShown());
    QCOMPARE(pupil->test().run()->answered(), 2);
    QCOMPARE(pupil->test().run()->currentQuestion(), 3);
    QVERIFY(ui::scripted::shown().join(u'\n').contains(QStringLiteral("Петров Иван, 5А, 1")));
    pupil->answer();
    QVERIFY(pupil->resultShown());
    filedOnceAsGiven();
    QVERIFY(pupil->finish());
    QCOMPARE(pupil->leftovers(), QStringList());
}

QTEST_MAIN(TstLessonFaults)
#include "tst_lessonfaults.moc"
