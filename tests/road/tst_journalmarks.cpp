// The real server files a pupil's results while the journal changes that pupil's other marks in the
// same record, again and again: afterwards every acknowledged result is in the record once, with its
// block, and every mark holds the last value the teacher gave it.
#include "journal/core/browser.h"
#include "shared/ini.h"
#include "shared/markscale.h"
#include "shared/results.h"
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/usererror.h"
#include "shared/wire.h"

#include "../support/headless.h"

#include <QTcpSocket>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace {

const QString kDate = QDate::currentDate().toString(QStringLiteral("dd.MM.yy"));
const QString kClass = QStringLiteral("5А");
const QString kFirstName = QStringLiteral("Иван");
const QString kSurname = QStringLiteral("Петров");
const QString kAddress = QStringLiteral("127.0.0.1");
const QString kVariant = QStringLiteral("1");
// The test the server gives out while the marks change, and the topics filed before it started.
const QString kServed = QStringLiteral("Циклы");
const QStringList kEarlier = {QStringLiteral("Дроби"), QStringLiteral("Сила"), QStringLiteral("Рим")};
constexpr int kServedQuestions = 2;
constexpr int kEarlierQuestions = 3;
constexpr int kUploads = 40;
constexpr int kChangesPerUpload = 8;

QString testFileOf(const QString &topic)
{
    return topic + QStringLiteral("(1).tst");
}

// The teacher's mark change in the journal, on the topic's loaded pupil list.
void changeMark(const journal::LoadedTopic &loaded, const QString &mark)
{
    journal::setMark(loaded, loaded.rows.first(), mark);
}

void writeTest(const QString &root, const QString &topic, int questions)
{
    TTest t;
    for (int q = 1; q <= questions; ++q)
        t.WriteQuestionText(q, {QStringLiteral("<P>%1</P>").arg(q)});
    t.WriteIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntV"), questions);
    testfile::save(results::testPath(root, testFileOf(topic)), t);
}

// The earlier topics as the intake files them: entries with true and ball, then their blocks.
void writeEarlierRecord(const QString &record)
{
    QStringList lines;
    QStringList blocks;
    for (int i = 0; i < kEarlier.size(); ++i) {
        const QString n = QString::number(i + 1);
        IniFile::writeInto(lines, kDate, QStringLiteral("cntthm"), n, record);
        IniFile::writeInto(lines, kDate, QStringLiteral("thema") + n, kEarlier[i], record);
        IniFile::writeInto(lines, kDate, QStringLiteral("var") + n, kVariant, record);
        IniFile::writeInto(lines, kDate, QStringLiteral("nftest") + n, testFileOf(kEarlier[i]), record);
        IniFile::writeInto(lines, kDate, QStringLiteral("true") + n, QStringLiteral("50"), record);
        IniFile::writeInto(lines, kDate, QStringLiteral("ball") + n, QStringLiteral("3"), record);
        blocks << results::blockHeader(kDate, kEarlier[i], kVariant);
        for (int k = 1; k <= kEarlierQuestions; ++k)
            blocks << results::questionLine(k, QStringLiteral("50% - верно"));
        for (int k = 1; k <= kEarlierQuestions; ++k)
            blocks << results::answerRecord(k, kEarlier[i]);
    }
    textfile::writeLines(record, lines + blocks);
}

// A result whose percentage also stands in its answers, so each entry can be matched to its block.
QByteArray upload(int percent)
{
    QStringList lines{QString::number(percent), results::questionLine(1, QStringLiteral("100% - верно")),
                      results::questionLine(2, QStringLiteral("Правильный ответ отсутствует!")),
                      results::answerRecord(1, QStringLiteral("Париж - верно;")),
                      results::answerRecord(2, QString::number(percent))};
    return wire::fileTransfer({kSurname + u' ' + kFirstName + QStringLiteral(".rst"),
                               textfile::joinLines(lines, QStringLiteral("upload")), kAddress},
                              true);
}

// Takes the test on a new connection, as the pupil program does for every result, and uploads it.
// True when the server acknowledged the result.
bool takeAndUpload(quint16 port, int percent)
{
    QTcpSocket socket;
    wire::Receiver receiver(wire::Side::Client);
    if (!testserver::takeTest(socket, receiver, port, {kFirstName, kSurname, kVariant, kClass, kAddress}))
        return false;
    socket.write(upload(percent));
    while (const std::optional<wire::Message> m = testserver::nextMessage(socket, receiver)) {
        if (std::holds_alternative<wire::ResultStored>(*m))
            return true;
        if (!std::holds_alternative<wire::UploadRefused>(*m))
            return false;
        QTest::qWait(20);
        socket.write(upload(percent));
    }
    return false;
}

// The teacher at the journal: changes the earlier topics' marks in turn until told to stop.
class Teacher
{
public:
    Teacher(const QString &root, const QString &record) : m_record(record)
    {
        for (const QString &topic : kEarlier)
            m_loaded[topic] = journal::loadTopic(root, kClass, kDate, topic);
    }

    void start()
    {
        m_thread = std::thread([this] {
            try {
                work();
            } catch (const UserError &e) {
                fail(e.message());
            }
        });
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    ~Teacher() { stop(); }

    int changes() const { return m_changes; }
    // Waits until the teacher has made that many changes; false when the thread stopped first.
    bool waitFor(int changes)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_changes < changes && error().isEmpty() && clock.elapsed() < 20000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_changes >= changes;
    }
    QString error() const
    {
        const std::lock_guard guard(m_mutex);
        return m_error;
    }
    std::map<QString, QString> lastMarks() const
    {
        const std::lock_guard guard(m_mutex);
        return m_last;
    }

private:
    // The server never touches these marks, so each must still read as last written when the
    // teacher comes back to it: a filing that wrote back an older copy of the record shows here.
    void work()
    {
        while (!m_stop) {
            const QString &topic = kEarlier[m_changes % kEarlier.size()];
            const auto last = m_last.find(topic);
            if (last != m_last.end()) {
                const IniSnapshot now(m_record);
                const QString stored =
                    results::readEntry(now, kDate, results::entryForView(now, kDate, topic)).mark.value_or(QString());
                if (stored != last->second)
                    return fail(QStringLiteral("%1: mark %2, last written %3").arg(topic, stored, last->second));
            }
            const QString mark = QString::number(100 + m_changes);
            changeMark(m_loaded.at(topic), mark);
            {
                const std::lock_guard guard(m_mutex);
                m_last[topic] = mark;
            }
            ++m_changes;
            // A fast typist: a keystroke every few milliseconds, each one a mark change.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void fail(const QString &error)
    {
        const std::lock_guard guard(m_mutex);
        m_error = error;
    }

    QString m_record;
    std::map<QString, journal::LoadedTopic> m_loaded;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_changes{0};
    mutable std::mutex m_mutex;
    std::map<QString, QString> m_last;
    QString m_error;
};

} // namespace

class TstJournalMarks : public QObject
{
    Q_OBJECT

private slots:
    void filingAndMarkChangesKeepEachOther();
};

void TstJournalMarks::filingAndMarkChangesKeepEachOther()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    QVERIFY(QDir(root).mkpath(QStringLiteral("Tests")));
    QVERIFY(QDir(root).mkpath(QStringLiteral("Pupils")));
    writeTest(root, kServed, kServedQuestions);
    for (const QString &topic : kEarlier)
        writeTest(root, topic, kEarlierQuestions);
    QVERIFY(results::createClassFolder(root, kClass));
    const QString classFolder = results::classFolder(root, kClass);
    results::addDate(classFolder, kDate);
    const QString record = results::recordPath(classFolder, kFirstName, kSurname);
    writeEarlierRecord(record);

    testserver::Headless server;
    QVERIFY2(server.start(QStringLiteral(TAVOLT_PATH), root, {kServed + QStringLiteral("(1)")}),
             qPrintable(server.output()));

    // Each upload waits for its share of mark changes, so the changes run all along the filing.
    Teacher teacher(root, record);
    teacher.start();
    QList<int> acknowledged;
    for (int i = 0; i < kUploads; ++i) {
        QVERIFY2(teacher.waitFor(i * kChangesPerUpload), qPrintable(teacher.error()));
        const int percent = 20 + i; // one percentage per upload
        QVERIFY2(takeAndUpload(server.port(), percent), qPrintable(server.output()));
        acknowledged.append(percent);
    }
    // A clean stop waits for the filing, with the teacher still at work.
    const int changesBeforeStop = teacher.changes();
    QVERIFY2(server.stop(30000), qPrintable(server.output()));
    teacher.stop();
    QVERIFY2(teacher.error().isEmpty(), qPrintable(teacher.error()));
    QVERIFY(changesBeforeStop >= (kUploads - 1) * kChangesPerUpload);
    QVERIFY(QDir(root + QStringLiteral("/Spool")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/Unfiled")));

    const QStringList lines = textfile::readLines(record);
    const IniSnapshot ini = IniSnapshot::fromLines(lines);
    const QList<results::Entry> entries = results::readEntries(ini, kDate);
    QCOMPARE(entries.size(), kEarlier.size() + kUploads);

    const std::map<QString, QString> lastMarks = teacher.lastMarks();
    for (int i = 0; i < kEarlier.size(); ++i) {
        const results::Entry &e = entries[i];
        QCOMPARE(e.topic.value_or(QString()), kEarlier[i]);
        QCOMPARE(e.percent.value_or(QString()), QStringLiteral("50"));
        QCOMPARE(e.mark.value_or(QString()), lastMarks.at(kEarlier[i]));
    }
    QList<int> filed;
    const MarkScale scale = MarkScale::defaultScale();
    for (qsizetype i = kEarlier.size(); i < entries.size(); ++i) {
        const results::Entry &e = entries[i];
        QCOMPARE(e.topic.value_or(QString()), kServed);
        QCOMPARE(e.testFile.value_or(QString()), testFileOf(kServed));
        const std::optional<int> percent = results::percentage(e.percent.value_or(QString()));
        QVERIFY2(percent, qPrintable(QStringLiteral("entry %1 without its percentage").arg(e.number)));
        QCOMPARE(e.mark.value_or(QString()), QString::number(scale.markOf(*percent)));
        filed.append(*percent);
    }
    std::sort(filed.begin(), filed.end());
    QCOMPARE(filed, acknowledged);

    // Every block is whole, its length the one its entry's test asks for, and each result's block is
    // there once: the answers carry the percentage.
    QList<int> blockPercents;
    QStringList earlierBlocks;
    for (qsizetype at = 0; at < lines.size(); ++at) {
        if (!opensSection(lines[at]) || !lines[at].contains(u'&'))
            continue;
        qsizetype end = at + 1;
        while (end < lines.size() && !opensSection(lines[end]))
            ++end;
        const bool served = lines[at] == results::blockHeader(kDate, kServed, kVariant);
        const int n = served ? kServedQuestions : kEarlierQuestions;
        QVERIFY2(end - at - 1 == 2 * n, qPrintable(lines[at]));
        const std::optional<results::ResultBlock> block = results::blockAt(lines, at, n);
        QVERIFY(block);
        if (served)
            blockPercents.append(results::splitAnswerRecord(block->answerRecords.last())->answer.toInt());
        else
            earlierBlocks.append(lines[at]);
    }
    std::sort(blockPercents.begin(), blockPercents.end());
    QCOMPARE(blockPercents, acknowledged);
    QStringList expectedEarlier;
    for (const QString &topic : kEarlier)
        expectedEarlier << results::blockHeader(kDate, topic, kVariant);
    QCOMPARE(earlierBlocks, expectedEarlier);
    qInfo("%d results filed while the journal made %d mark changes (%d of them before the server stopped)", kUploads,
          teacher.changes(), changesBeforeStop);
}

QTEST_GUILESS_MAIN(TstJournalMarks)
#include "tst_journalmarks.moc"
