// A classroom on one machine: the real server process (headless) on the demo library and the pupil
// program's real windows, wired as the program wires them and driven by object names. Each pupil
// runs from a folder of its own, as on its own computer.
#include "client/ui/program.h"

#include "shared/config.h"
#include "shared/cp1251.h"
#include "shared/ini.h"
#include "shared/lang.h"
#include "shared/textfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"
#include "shared/wire.h"

#include "../support/bytes.h"
#include "../support/headless.h"
#include "../support/pupilwindows.h"

#include <QDate>
#include <QListWidget>
#include <QPushButton>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using namespace client;

namespace {

const QString kHtml = QStringLiteral("Информатика&&Основы HTML(1)");
const QString kFractions = QStringLiteral("Математика&&Дроби(3)");
constexpr int kWaitMs = 15000;

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("dd.MM.yy"));
}

// One pupil's computer: the program in its own folder, pointed at the server.
class Pupil
{
public:
    Pupil(quint16 port, int timeDivisor = 20)
    {
        textfile::writeLines(
            m_folder.filePath(QStringLiteral("config.ini")),
            {QStringLiteral("[Connected]"), QStringLiteral("Host=127.0.0.1"), QStringLiteral("port=%1").arg(port)});
        m_program = std::make_unique<PupilProgram>(m_folder.path());
        m_program->test().setTimeDivisor(timeDivisor);
        m_program->start();
    }

    PupilProgram &program() { return *m_program; }
    TfrmTest &test() { return m_program->test(); }
    QString path(const QString &name) const { return m_folder.filePath(name); }

    void registerAs(const QString &first, const QString &surname, const QString &variant)
    {
        QVERIFY(pupilwindows::fillRegistration(m_program->reg(), first, surname, QStringLiteral("5А"), variant));
        QTest::mouseClick(m_program->reg().findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
    }

    bool testShown(int ms = kWaitMs)
    {
        return QTest::qWaitFor([&] { return test().isVisible() && test().run(); }, ms);
    }

    // Answers the question shown, right or not at all, and presses "Ответить".
    void answer(bool right)
    {
        if (right)
            pupilwindows::giveRightAnswer(test());
        test().btnAnswClick();
    }

    bool resultShown(int ms = kWaitMs)
    {
        return QTest::qWaitFor([&] { return m_program->result().isVisible(); }, ms);
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<PupilProgram> m_program;
};

} // namespace

class TstClassroom : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyKindAnsweredAndFiledByteForByte();
    void dynamicTestAsksItsCount();
    void unansweredQuestionsTimeOut();
    void pupilLeavingMidDownloadFreesTheServerForTheNext();
    void resultKeptWhenTheConnectionDropsAfterTheLastAnswer();
    void resultKeptWhileTheServerCannotStoreIt();

private:
    bool startServer(const QStringList &load, int minutes = 0);
    QString record(const QString &first, const QString &surname) const
    {
        return m_root->filePath(QStringLiteral("Pupils/5А/%1 %2.ppl").arg(first, surname));
    }

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<testserver::Headless> m_server;
    quint16 m_port = 0;
};

void TstClassroom::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(testserver::makeDemoRoot(QStringLiteral(MAKEDEMO_PATH), m_root->path()));
    lang::setLanguageFolder(m_root->path());
    lang::setCurrentLanguage(QStringLiteral("Русский"));
    ui::scripted::begin();
}

void TstClassroom::cleanup()
{
    ui::scripted::end();
    m_server.reset();
}

bool TstClassroom::startServer(const QStringList &load, int minutes)
{
    m_server = std::make_unique<testserver::Headless>();
    const bool started = m_server->start(QStringLiteral(TAVOLT_PATH), m_root->path(), load, minutes);
    m_port = m_server->port();
    return started;
}

void TstClassroom::everyKindAnsweredAndFiledByteForByte()
{
    QVERIFY(startServer({kHtml}));
    {
        Pupil pupil(m_port);
        QSignalSpy ended(&pupil.program(), &PupilProgram::ended);
        pupil.registerAs(QStringLiteral("Иван"), QStringLiteral("Петров"), QStringLiteral("1"));
        QVERIFY(pupil.testShown());
        QVERIFY(!pupil.program().reg().isVisible());
        QList<AnswerKind> kinds;
        while (!pupil.test().run()->isFinished()) {
            kinds << pupil.test().run()->question().kind;
            pupil.answer(true);
        }
        QCOMPARE(kinds, (QList<AnswerKind>{AnswerKind::Choice, AnswerKind::Matching, AnswerKind::Typed}));

        QVERIFY(pupil.resultShown());
        TfrmResult &result = pupil.program().result();
        QVERIFY(!pupil.test().isVisible());
        QCOMPARE(result.findChild<QLabel *>(QStringLiteral("lblT"))->text(), QStringLiteral("Правильно: 100%"));
        QCOMPARE(result.findChild<QLabel *>(QStringLiteral("lblE"))->text(), QStringLiteral("5"));

        const QString date = today();
        const QString path = record(QStringLiteral("Иван"), QStringLiteral("Петров"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 5000);
        QStringList expected{u'[' + date + u']',
                             QStringLiteral("cntthm=1"),
                             QStringLiteral("thema1=Информатика->Основы HTML"),
                             QStringLiteral("var1=1"),
                             QStringLiteral("nftest1=Информатика&&Основы HTML(1).tst"),
                             QStringLiteral("true1=100"),
                             QStringLiteral("ball1=5"),
                             u'[' + date + QStringLiteral("&Информатика->Основы HTML&1]"),
                             QStringLiteral("№1&100% - верно"),
                             QStringLiteral("№2&100% - верно"),
                             QStringLiteral("№3&100% - верно"),
                             QStringLiteral("1;2. <b> - верно;3. <strong> - верно;"),
                             QStringLiteral("2;абзац;рисунок;ссылка;"),
                             QStringLiteral("3;HTML")};
        // The record names the receipt it was filed from: an id of the server's own making.
        QStringList lines = textfile::readLines(path);
        QVERIFY(lines.value(1).startsWith(QStringLiteral("receipts=")));
        const QString receiptLine = lines.takeAt(1);
        QCOMPARE(lines, expected);
        expected.insert(1, receiptLine);
        QCOMPARE(testbytes::fileBytes(path), testbytes::crlf(expected));
        QCOMPARE(testbytes::fileBytes(m_root->filePath(QStringLiteral("Pupils/5А/date.lst"))), testbytes::crlf({date}));

        // Closing the result window ends the connection and the program; the server had the result,
        // so the pupil's copy goes.
        const QString resultFile = pupil.path(QStringLiteral("Петров Иван.rst"));
        QVERIFY(QFile::exists(resultFile));
        result.close();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 5000);
        QVERIFY(!QFile::exists(resultFile));
    }
    QVERIFY(m_server->waitForLine(QStringLiteral("Участник выполнил тест или отключился -> Петров Иван;")));
    QVERIFY(m_server->stop());
}

void TstClassroom::dynamicTestAsksItsCount()
{
    QVERIFY(startServer({kFractions}));
    Pupil pupil(m_port);
    pupil.registerAs(QStringLiteral("Анна"), QStringLiteral("Сидорова"), QStringLiteral("3"));
    QVERIFY(pupil.testShown());
    QVERIFY(pupil.test().run()->isDynamic());
    QList<int> asked;
    for (int k = 0; k < 3; ++k) {
        QVERIFY(!pupil.test().run()->isFinished());
        asked << pupil.test().run()->currentQuestion();
        pupil.answer(true);
    }
    QVERIFY(pupil.test().run()->isFinished());
    QCOMPARE(QSet<int>(asked.cbegin(), asked.cend()).size(), 3); // never the same question twice
    QVERIFY(pupil.resultShown());

    const QString path = record(QStringLiteral("Анна"), QStringLiteral("Сидорова"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 5000);
    const QStringList lines = textfile::readLines(path);
    QVERIFY2(lines.contains(QStringLiteral("true1=100")) && lines.contains(QStringLiteral("ball1=5")),
             qPrintable(lines.join(u'\n')));
    const qsizetype header = lines.indexOf(u'[' + today() + QStringLiteral("&Математика->Дроби&3]"));
    QVERIFY(header > 0);
    QCOMPARE(lines.size(), header + 1 + 2 * 3); // three question lines, three answer records
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(lines[header + 1 + k], QStringLiteral("№%1&100% - верно").arg(k + 1));
        QVERIFY(lines[header + 4 + k].startsWith(QString::number(asked[k]) + u';'));
    }
}

void TstClassroom::unansweredQuestionsTimeOut()
{
    // One minute per question, run 600 times faster: each question ends itself after 0.1 s.
    QVERIFY(startServer({kHtml}, 1));
    Pupil pupil(m_port, 600);
    pupil.registerAs(QStringLiteral("Олег"), QStringLiteral("Смирнов"), QStringLiteral("1"));
    QVERIFY(pupil.testShown());
    QCOMPARE(pupil.test().run()->minutes(), 1);
    QVERIFY(pupil.resultShown());
    QVERIFY(pupil.test().run()->isFinished());
    QCOMPARE(pupil.test().run()->answered(), 3);

    const QString path = record(QStringLiteral("Олег"), QStringLiteral("Смирнов"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 5000);
    // The choice and the typed question got nothing; the matching question scores the order it was shown in.
    const QStringList lines = textfile::readLines(path);
    const qsizetype header = lines.indexOf(u'[' + today() + QStringLiteral("&Информатика->Основы HTML&1]"));
    QVERIFY2(header > 0, qPrintable(lines.join(u'\n')));
    QCOMPARE(lines.mid(header + 1, 1), QStringList{QStringLiteral("№1&Правильный ответ отсутствует!")});
    QCOMPARE(lines.mid(header + 3, 2), (QStringList{QStringLiteral("№3&Правильный ответ отсутствует!"),
                                                    QStringLiteral("1;Ответ отсутствует!;")}));
    QCOMPARE(lines.value(header + 6), QStringLiteral("3;"));
}

void TstClassroom::pupilLeavingMidDownloadFreesTheServerForTheNext()
{
    // A picture far larger than the socket buffers, so the first pupil leaves with most of it unsent.
    QFile big(m_root->filePath(QStringLiteral("Tests/Информатика&&Основы HTML(1).files/big.bmp")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.write(QByteArray(16 * 1024 * 1024, 'x')) > 0);
    big.close();
    config::RootConfig(m_root->path()).setServingSlots(1); // one at a time: the next one waits
    QVERIFY(startServer({kHtml}));

    QTcpSocket leaver;
    leaver.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(leaver.waitForConnected(5000));
    leaver.write(wire::registration({QStringLiteral("Пётр"), QStringLiteral("Уходящий"), QStringLiteral("1"),
                                     QStringLiteral("5А"), QStringLiteral("127.0.0.1")}));
    QVERIFY(leaver.waitForReadyRead(5000)); // the download has begun
    QVERIFY(m_server->waitForLine(QStringLiteral("Участник подключается")));

    Pupil pupil(m_port);
    pupil.registerAs(QStringLiteral("Иван"), QStringLiteral("Петров"), QStringLiteral("1"));
    QTRY_COMPARE_WITH_TIMEOUT(pupil.program().connection().session().state(), SessionCore::State::Queued, kWaitMs);
    QVERIFY(!pupil.test().run()); // waiting behind the first pupil
    leaver.abort();

    QVERIFY(pupil.testShown());
    QVERIFY(QFile::exists(pupil.path(QStringLiteral("Tests/Информатика&&Основы HTML(1).files/big.bmp"))));
    while (!pupil.test().run()->isFinished())
        pupil.answer(true);
    QVERIFY(pupil.resultShown());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record(QStringLiteral("Иван"), QStringLiteral("Петров"))), 5000);
    QVERIFY(!QFile::exists(record(QStringLiteral("Пётр"), QStringLiteral("Уходящий"))));
}

void TstClassroom::resultKeptWhenTheConnectionDropsAfterTheLastAnswer()
{
    QVERIFY(startServer({kHtml}));
    Pupil pupil(m_port);
    QSignalSpy ended(&pupil.program(), &PupilProgram::ended);
    pupil.registerAs(QStringLiteral("Иван"), QStringLiteral("Петров"), QStringLiteral("1"));
    QVERIFY(pupil.testShown());
    pupil.answer(true);
    pupil.answer(true);

    // The server stops answering just before the last answer and is gone right after it.
    m_server->pause();
    pupil.answer(true);
    QVERIFY(pupil.test().run()->isFinished());
    m_server->kill();

    // No confirmation came: the program keeps trying, and says so in the registration window. The
    // pupil closes it, is asked first and told where the result is kept; the file stays.
    const QString resultFile = pupil.path(QStringLiteral("Петров Иван.rst"));
    QVERIFY(QTest::qWaitFor([&] { return pupil.program().reg().isVisible(); }, kWaitMs));
    QVERIFY(pupil.program().reg().statusText().contains(QStringLiteral("восстановление связи")));
    QVERIFY(ended.isEmpty());
    ui::scripted::answerNext(true);
    pupil.program().reg().close();
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kWaitMs);
    QVERIFY(!pupil.program().result().isVisible());
    QVERIFY(QFile::exists(resultFile));
    QCOMPARE(textfile::readLines(resultFile).value(0), QStringLiteral("100"));
    QVERIFY2(ui::scripted::shown().join(u'\n').contains(QDir::toNativeSeparators(resultFile)),
             qPrintable(ui::scripted::shown().join(u'\n')));
    QVERIFY(!QFile::exists(record(QStringLiteral("Иван"), QStringLiteral("Петров"))));
}

void TstClassroom::resultKeptWhileTheServerCannotStoreIt()
{
    QVERIFY(startServer({kHtml}));
    // Where the server keeps what it receives, a file stands in the way, as a full disk would.
    const QString spool = m_root->filePath(QStringLiteral("Spool"));
    textfile::writeBytes(spool, "занято");
    Pupil pupil(m_port);
    pupil.registerAs(QStringLiteral("Иван"), QStringLiteral("Петров"), QStringLiteral("1"));
    QVERIFY(pupil.testShown());
    for (int i = 0; i < 3; ++i)
        pupil.answer(true);

    const QString resultFile = pupil.path(QStringLiteral("Петров Иван.rst"));
    QVERIFY(QTest::qWaitFor(
        [&] { return ui::scripted::shown().join(u'\n').contains(QDir::toNativeSeparators(resultFile)); }, kWaitMs));
    QVERIFY(ui::scripted::shown().join(u'\n').contains(QStringLiteral("Сервер не может сохранить результат")));
    QVERIFY(m_server->waitForLine(QStringLiteral("Результат не сохранён")));
    QVERIFY(!pupil.program().result().isVisible());
    QVERIFY(QFile::exists(resultFile));

    // The way clears: the pupil program sends the kept file again by itself, and it is filed.
    QVERIFY(QFile::remove(spool));
    QVERIFY(pupil.resultShown());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record(QStringLiteral("Иван"), QStringLiteral("Петров"))), kWaitMs);
    QCOMPARE(
        IniSnapshot(record(QStringLiteral("Иван"), QStringLiteral("Петров"))).value(today(), QStringLiteral("true1")),
        QStringLiteral("100"));
}

QTEST_MAIN(TstClassroom)
#include "tst_classroom.moc"
