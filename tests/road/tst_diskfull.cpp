// A full or read-only disk under the results store: a rewrite that cannot be written whole leaves the
// old file as it was, nothing is acknowledged that is not on the disk, and what was acknowledged is filed once
// space comes back. The store lives on a small tmpfs mounted in a private mount namespace; where the
// machine allows no such mount, the file size limit stands in for the full disk.
#include "server/core/intake.h"
#include "server/core/spool.h"

#include "shared/cp1251.h"
#include "shared/ini.h"
#include "shared/results.h"
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include "../support/bytes.h"
#include "../support/headless.h"

#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The server files under its own date: the records here use it too.
const QString kDate = QDate::currentDate().toString(QStringLiteral("dd.MM.yy"));
const QString kClass = QStringLiteral("5А");
QString g_smallFs; // mount point of the small file system, empty when there is none

bool writeProcFile(const char *path, const QByteArray &text)
{
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

// Runs before any thread exists: a private mount namespace (inside a user namespace when not root)
// with a 1 MiB tmpfs of our own.
QString enterSmallFileSystem()
{
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWNS | (uid == 0 ? 0 : CLONE_NEWUSER)) != 0)
        return {};
    if (uid != 0 && !(writeProcFile("/proc/self/setgroups", "deny") &&
                      writeProcFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") &&
                      writeProcFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1")))
        return {};
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return {};
    char dir[] = "/tmp/tst_diskfull-XXXXXX";
    if (!::mkdtemp(dir))
        return {};
    if (::mount("tmpfs", dir, "tmpfs", 0, "size=1m,mode=0700") != 0)
        return {};
    return QString::fromLocal8Bit(dir);
}

// A result of a pupil with n answer records.
QByteArray resultBytes(int percent, int questions)
{
    QStringList lines{QString::number(percent)};
    for (int q = 1; q <= questions; ++q)
        lines << results::questionLine(q, QStringLiteral("100% - верно"));
    for (int q = 1; q <= questions; ++q)
        lines << results::answerRecord(q, QStringLiteral("ответ %1;").arg(q));
    return textfile::joinLines(lines, {});
}

server::Receipt receipt(int n)
{
    server::Receipt r;
    r.recordDate = kDate;
    r.klass = kClass;
    r.firstName = QStringLiteral("Иван");
    r.surname = QStringLiteral("Петров");
    r.variant = QStringLiteral("1");
    r.testFileName = QStringLiteral("Т(1).tst");
    r.scale = MarkScale::defaultScale();
    r.label = QStringLiteral("Петров Иван.rst");
    r.received = QDateTime::currentDateTime();
    r.result = resultBytes(n % 101, 10);
    r.id = QStringLiteral("r%1").arg(n);
    return r;
}

QStringList partFiles(const QString &root)
{
    QStringList out;
    QDirIterator it(root, {QStringLiteral("*.part")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

} // namespace

class TstDiskFull : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void failedRewritesLeaveTheOldFile_data();
    void failedRewritesLeaveTheOldFile();
    void serverOnAFullDisk();

private:
    // Fills the disk so that only `pages` pages of 4 KiB are left, or, without a small file system,
    // limits the size of any file written to that much.
    void fill(int pages);
    void unfill();

    QString m_root;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_filler;
};

void TstDiskFull::init()
{
    if (g_smallFs.isEmpty()) {
        m_dir = std::make_unique<QTemporaryDir>();
        m_root = m_dir->path();
    } else {
        m_root = g_smallFs + QStringLiteral("/root");
        QVERIFY(QDir(m_root).removeRecursively());
    }
    QVERIFY(QDir(m_root).mkpath(QStringLiteral("Tests")));
    QVERIFY(QDir(m_root).mkpath(QStringLiteral("Pupils")));
    TTest t;
    for (int n = 1; n <= 10; ++n)
        t.WriteQuestionText(n, {QStringLiteral("<P>%1</P>").arg(n)});
    t.WriteIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntV"), 10);
    testfile::save(m_root + QStringLiteral("/Tests/Т(1).tst"), t);
    // A pupil with forty results already in the journal.
    for (int n = 1; n <= 40; ++n)
        QVERIFY(server::fileReceipt(m_root, receipt(n)).filed);
}

void TstDiskFull::cleanup()
{
    unfill();
}

void TstDiskFull::fill(int pages)
{
    if (g_smallFs.isEmpty()) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(pages) * 4096, RLIM_INFINITY};
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        return;
    }
    m_filler = g_smallFs + QStringLiteral("/filler");
    const int fd = ::open(QFile::encodeName(m_filler).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY(fd >= 0);
    const QByteArray block(4096, 'f');
    while (::write(fd, block.constData(), size_t(block.size())) == block.size())
        ;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    QCOMPARE(::ftruncate(fd, std::max<off_t>(0, size - off_t(pages) * 4096)), 0);
    ::close(fd);
}

void TstDiskFull::unfill()
{
    if (g_smallFs.isEmpty()) {
        const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &none);
    } else if (!m_filler.isEmpty()) {
        QFile::remove(m_filler);
        m_filler.clear();
    }
}

void TstDiskFull::failedRewritesLeaveTheOldFile_data()
{
    QTest::addColumn<int>("pages");
    QTest::newRow("nothing left") << 0;
    QTest::newRow("one page left") << 1;
    QTest::newRow("two pages left") << 2;
}

void TstDiskFull::failedRewritesLeaveTheOldFile()
{
    QFETCH(int, pages);
    const QString record =
        results::recordPath(results::classFolder(m_root, kClass), QStringLiteral("Иван"), QStringLiteral("Петров"));
    const QByteArray before = testbytes::fileBytes(record);
    QVERIFY(before.size() > 3 * 4096); // a rewrite needs more room than is left
    fill(pages);

    QVERIFY_THROWS_EXCEPTION(UserError, textfile::writeBytes(record, before + before));
    QVERIFY_THROWS_EXCEPTION(UserError, IniFile(record).write(kDate, QStringLiteral("ball1"), QStringLiteral("5")));
    const server::IntakeOutcome outcome = server::fileReceipt(m_root, receipt(41));
    QVERIFY(outcome.retry);
    QVERIFY(!outcome.filed);
    QVERIFY(outcome.logLines.join(u'\n').contains(QStringLiteral("пока не занесён")));
    if (pages == 0) {
        server::Receipt r = receipt(42);
        QVERIFY_THROWS_EXCEPTION(UserError, server::spool::write(m_root, r));
        QVERIFY(server::spool::pending(m_root).isEmpty());
    }

    QCOMPARE(testbytes::fileBytes(record), before);
    QCOMPARE(partFiles(m_root), QStringList());
    unfill();
    QCOMPARE(server::fileReceipt(m_root, receipt(41)).entry, 41);
}

void TstDiskFull::serverOnAFullDisk()
{
    if (g_smallFs.isEmpty())
        QSKIP("no private tmpfs on this machine: the full-disk cases above ran under a file size limit");
    const QString record =
        results::recordPath(results::classFolder(m_root, kClass), QStringLiteral("Иван"), QStringLiteral("Петров"));
    const QByteArray before = testbytes::fileBytes(record);
    const wire::Registration me{QStringLiteral("Иван"), QStringLiteral("Петров"), QStringLiteral("1"), kClass,
                                QStringLiteral("127.0.0.1")};
    const QByteArray upload =
        wire::fileTransfer({QStringLiteral("Петров Иван.rst"), resultBytes(77, 10), me.address}, true);

    testserver::Headless server;
    QVERIFY2(server.start(QStringLiteral(TAVOLT_PATH), m_root, {QStringLiteral("Т(1)")}), qPrintable(server.output()));
    const quint16 port = server.port();

    // A pupil takes the test and sends the result; the server's answer to it.
    const auto answerToUpload = [&]() -> std::optional<wire::Message> {
        QTcpSocket pupil;
        wire::Receiver receiver(wire::Side::Client);
        if (!testserver::takeTest(pupil, receiver, port, me))
            return std::nullopt;
        pupil.write(upload);
        return testserver::nextMessage(pupil, receiver);
    };

    // Nothing left, or nothing may be written: the pupil is told the result was not stored, and the
    // teacher reads why.
    fill(0);
    std::optional<wire::Message> answer = answerToUpload();
    QVERIFY2(answer && std::holds_alternative<wire::ResultNotStored>(*answer), qPrintable(server.output()));
    QVERIFY(server.waitForLine(QString::fromLocal8Bit(std::strerror(ENOSPC))));
    QVERIFY(server.output().contains(QStringLiteral("Результат не сохранён")));
    unfill();
    const QByteArray mountPoint = QFile::encodeName(g_smallFs);
    QCOMPARE(::mount(nullptr, mountPoint.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    answer = answerToUpload();
    QCOMPARE(::mount(nullptr, mountPoint.constData(), nullptr, MS_REMOUNT, nullptr), 0);
    QVERIFY2(answer && std::holds_alternative<wire::ResultNotStored>(*answer), qPrintable(server.output()));
    QVERIFY(server.waitForLine(QString::fromLocal8Bit(std::strerror(EROFS))));
    QCOMPARE(testbytes::fileBytes(record), before);

    // Room for the receipt but not for the record: acknowledged, kept, and filed once space is back.
    fill(2);
    answer = answerToUpload();
    QVERIFY2(answer && std::holds_alternative<wire::ResultStored>(*answer), qPrintable(server.output()));
    QVERIFY(server.waitForLine(QStringLiteral("пока не занесён")));
    QVERIFY(!server.output().contains(QStringLiteral("Результат занесён в журнал")));
    QCOMPARE(testbytes::fileBytes(record), before);
    QVERIFY(server.stop());
    QCOMPARE(server::spool::pending(m_root).size(), 1);
    unfill();

    testserver::Headless again;
    QVERIFY(again.start(QStringLiteral(TAVOLT_PATH), m_root, {}));
    QVERIFY(again.waitForLine(QStringLiteral("Результат занесён в журнал")));
    QVERIFY(again.stop());
    const IniSnapshot filed(record);
    QCOMPARE(results::entryCount(filed, kDate), 41);
    QCOMPARE(filed.value(kDate, QStringLiteral("true41")), QStringLiteral("77"));
    QVERIFY(server::spool::pending(m_root).isEmpty());
    QCOMPARE(partFiles(m_root), QStringList());
}

int main(int argc, char *argv[])
{
    g_smallFs = enterSmallFileSystem();
    int status = 0;
    {
        QCoreApplication app(argc, argv);
        TstDiskFull test;
        status = QTest::qExec(&test, argc, argv);
    }
    // The mount point is an empty folder of the machine's /tmp: it goes with the test.
    if (!g_smallFs.isEmpty()) {
        const QByteArray dir = QFile::encodeName(g_smallFs);
        ::umount2(dir.constData(), MNT_DETACH);
        ::rmdir(dir.constData());
    }
    return status;
}

#include "tst_diskfull.moc"
