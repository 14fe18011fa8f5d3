// Tests of results intake: filing receipts into the store byte for byte, marks, filing each receipt
// exactly once, keeping what cannot be filed, and waiting in the spool while the store cannot take it.
#include "server/core/intake.h"
#include "server/core/spool.h"

#include "shared/cp1251.h"
#include "shared/ini.h"
#include "shared/record.h"
#include "shared/results.h"
#include "shared/safename.h"
#include "shared/textfile.h"

#include "../support/bytes.h"
#include "../support/lockholder.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString kData = QStringLiteral(TEST_DATA_DIR "/results/");
const QString kDate = u"15.03.07"_s;
const QString kInfTest = u"Информатика&&Основы HTML(1).tst"_s;
const QString kMathTest = u"Математика&&Дроби(2).tst"_s;
// Receipt ids. Filing keeps them under the receipts key of the date section, which is how a repeat
// is recognised.
const QString kFirstId = u"20070315-094500-123-0a1b2c3d"_s;
const QString kSecondId = u"20070315-101000-456-4e5f6a7b"_s;

// Every file under the folder, relative to it.
QStringList filesUnder(const QString &folder)
{
    QStringList out;
    // Hidden files are included so dot-named leftovers such as ".part" writes count too.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(folder).relativeFilePath(it.next()));
    // Sorted so comparisons do not depend on the order the directory is walked.
    out.sort();
    return out;
}

// The receipts waiting in the spool; those of the same millisecond sort by the random part of
// their names, so only the set is known.
QSet<QString> waiting(const QString &root)
{
    const QStringList paths = server::spool::pending(root);
    // A set, so the tie between receipts of the same millisecond does not matter.
    return {paths.cbegin(), paths.cend()};
}

} // namespace

// Each test files into a fresh temporary store through server::fileReceipt or via the spool with
// server::fileSpooled, then checks the outcome fields, the spool and the files on disk, often byte
// for byte against fixtures under TEST_DATA_DIR.
class TstIntake : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets an empty Pupils folder and the two known tests; the spool and Unfiled folders
    // are not made here.
    void init();

    void topicText_data();
    void topicText();

    void workedExample();
    void marks_data();
    void marks();
    void sameTopicTwiceOnOneDate();
    void eachReceiptIsFiledOnce();
    void unfileableResultIsKeptAside_data();
    void unfileableResultIsKeptAside();
    void storeNotReadyKeepsTheReceipt_data();
    void storeNotReadyKeepsTheReceipt();
    void brokenSpoolFileIsSetAside();
    void batchFilesAsOneByOne();
    void batchLeavesALockedClassForLater();
    void batchKeepsReceiptsUntilAcknowledged();
    void acknowledgedListSurvivesACutLine();
    void namesStayInsidePupils_data();
    void namesStayInsidePupils();
    void longNamesOfTwoPupilsStayApart();

private:
    // Petrov's result of the fixture, as the spool holds it.
    server::Receipt receipt(const QString &fixture, const QString &testFile, const QString &variant,
                            const QString &id = kFirstId) const;
    // Every receipt() goes to this record unless the test changes the class or the name.
    QString record() const { return m_root + u"/Pupils/5А/Иван Петров.ppl"_s; }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
};

void TstIntake::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = m_dir->path();
    QVERIFY(QDir().mkpath(m_root + u"/Pupils"_s));
    QVERIFY(QDir().mkpath(m_root + u"/Tests"_s));
    for (const QString &test : {kInfTest, kMathTest})
        QVERIFY(QFile::copy(kData + u"Tests/"_s + test, m_root + u"/Tests/"_s + test));
}

// All fields are fixed, including the received time, so records can be compared with fixtures. Two
// receipts with the same id count as one result.
server::Receipt TstIntake::receipt(const QString &fixture, const QString &testFile, const QString &variant,
                                   const QString &id) const
{
    server::Receipt r;
    r.id = id;
    r.recordDate = kDate;
    r.firstName = u"Иван"_s;
    r.surname = u"Петров"_s;
    r.variant = variant;
    r.klass = u"5А"_s;
    r.testFileName = testFile;
    r.scale = MarkScale::defaultScale();
    r.label = u"Петров Иван.rst"_s;
    r.address = u"127.0.0.2"_s;
    r.received = QDateTime(QDate(2007, 3, 15), QTime(9, 45));
    r.result = testbytes::fileBytes(kData + fixture);
    return r;
}

void TstIntake::topicText_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("topic");
    QTest::newRow("category path and name") << kInfTest << u"Информатика->Основы HTML"_s;
    // The folder part goes, and each && between categories becomes ->.
    QTest::newRow("folder dropped") << u"/srv/Tests/Математика&&Алгебра&&Дроби(2).tst"_s
                                    << u"Математика->Алгебра->Дроби"_s;
    QTest::newRow("no variant") << u"Дроби.tst"_s << u"Дроби"_s;
    // The count is the position of ")", not the length of the variant: text after it goes too.
    QTest::newRow("text after the variant") << u"A(1)B.tst"_s << u"A"_s;
    QTest::newRow("variant first") << u"(1)Тест.tst"_s << u"Тест"_s;
    // With no ")" only the extension is removed.
    QTest::newRow("no closing parenthesis") << u"Тест(1.tst"_s << u"Тест(1"_s;
    // Parentheses inside a category stay; only the variant at the end goes.
    QTest::newRow("parentheses in a category stay")
        << u"Алгебра (7 класс)&&Дроби(1).tst"_s << u"Алгебра (7 класс)->Дроби"_s;
}

void TstIntake::topicText()
{
    QFETCH(QString, fileName);
    QFETCH(QString, topic);
    QCOMPARE(server::topicText(fileName), topic);
}

void TstIntake::workedExample()
{
    // 66 % gives mark 4 and the first entry of the day.
    const server::IntakeOutcome first =
        server::fileReceipt(m_root, receipt(u"result-66-three-questions.rst"_s, kInfTest, u"1"_s));
    QVERIFY2(first.error.isEmpty(), qPrintable(first.error));
    QVERIFY(first.filed);
    QCOMPARE(first.entry, 1);
    QCOMPARE(first.mark, u"4"_s);
    QVERIFY(first.keptAt.isEmpty());
    QVERIFY(!first.logLines.isEmpty());
    QCOMPARE(testbytes::fileBytes(record()), testbytes::fileBytes(kData + u"worked-example-first.ppl"_s));
    // The record and the class's date list must match the fixtures exactly.
    QCOMPARE(testbytes::fileBytes(m_root + u"/Pupils/5А/date.lst"_s),
             testbytes::fileBytes(kData + u"worked-example-date.lst"_s));

    // The second test of the day, typed with blanks around the class and the variant.
    server::Receipt second = receipt(u"result-40-two-questions.rst"_s, kMathTest, u" 2 "_s, kSecondId);
    second.klass = u"  5А "_s;
    const server::IntakeOutcome outcome = server::fileReceipt(m_root, second);
    QVERIFY2(outcome.filed, qPrintable(outcome.error));
    // It lands in the same record as entry 2, and 40 % gives mark 3.
    QCOMPARE(outcome.entry, 2);
    QCOMPARE(outcome.mark, u"3"_s);
    QCOMPARE(testbytes::fileBytes(record()), testbytes::fileBytes(kData + u"worked-example-second.ppl"_s));
    // The date list does not change: the date is already listed.
    QCOMPARE(testbytes::fileBytes(m_root + u"/Pupils/5А/date.lst"_s),
             testbytes::fileBytes(kData + u"worked-example-date.lst"_s));
    // "  5А " was trimmed; otherwise a second class folder would appear.
    QCOMPARE(QDir(m_root + u"/Pupils"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{u"5А"_s});
    // Nothing was set aside.
    QVERIFY(!QFileInfo::exists(m_root + u"/Unfiled"_s));
}

void TstIntake::marks_data()
{
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("mark");
    QTest::newRow("0 gives 1") << u"0"_s << u"1"_s;
    // 40 sits exactly on a bound and takes the mark above it.
    QTest::newRow("a shared bound gives the higher mark") << u"40"_s << u"3"_s;
    QTest::newRow("66") << u"66"_s << u"4"_s;
    QTest::newRow("100") << u"100"_s << u"5"_s;
}

void TstIntake::marks()
{
    QFETCH(QString, percent);
    QFETCH(QString, mark);
    server::Receipt r = receipt(u"result-66-three-questions.rst"_s, kInfTest, u"1"_s);
    QStringList lines = textfile::splitLines(cp1251::decode(r.result));
    // Only the first line, the percentage, is replaced; the answer lines stay those of the
    // fixture.
    lines[0] = percent;
    r.result = textfile::joinLines(lines, u"result"_s);
    const server::IntakeOutcome outcome = server::fileReceipt(m_root, r);
    QVERIFY2(outcome.filed, qPrintable(outcome.error));
    QCOMPARE(outcome.mark, mark);
    const IniSnapshot filed(record());
    // The record keeps the percentage as given and the mark computed from it.
    QCOMPARE(filed.value(kDate, u"true1"_s), percent);
    QCOMPARE(filed.value(kDate, u"ball1"_s), mark);
}

void TstIntake::sameTopicTwiceOnOneDate()
{
    QVERIFY(server::fileReceipt(m_root, receipt(u"result-66-three-questions.rst"_s, kInfTest, u"1"_s)).filed);
    // Same test, same variant and date, but a different id.
    server::Receipt later = receipt(u"result-66-three-questions.rst"_s, kInfTest, u"1"_s, kSecondId);
    QStringList lines = textfile::splitLines(cp1251::decode(later.result));
    lines[0] = u"33"_s;
    // A changed answer line, so the two blocks can be told apart.
    lines[4] = u"5;Рим - неправильно;Ответ отсутствует!;"_s;
    later.result = textfile::joinLines(lines, u"result"_s);
    const server::IntakeOutcome outcome = server::fileReceipt(m_root, later);
    QVERIFY(outcome.filed);
    // It becomes a second entry, not a replacement of the first.
    QCOMPARE(outcome.entry, 2);

    const QString topic = u"Информатика->Основы HTML"_s;
    const QString header = results::blockHeader(kDate, topic, u"1"_s);
    // Both blocks have the same header line.
    QCOMPARE(textfile::readLines(record()).count(header), 2);
    // The view shows the later block.
    const results::Record filed = results::Record::read(record());
    QCOMPARE(filed.entryForView(kDate, topic), 2);
    const std::optional<results::ResultBlock> view =
        filed.readBlock(header, std::nullopt, results::BlockSearch::LastContaining).whole();
    QVERIFY(view);
    QCOMPARE(view->answerRecords.first(), lines[4]);

    // Removing the first entry takes its own block, the earlier one.
    QVERIFY(results::removeEntry(record(), kDate, 1, topic));
    const IniSnapshot after(record());
    // Only one entry remains, and it is the later one renumbered: true1 is now 33.
    QCOMPARE(after.value(kDate, u"cntthm"_s), u"1"_s);
    QCOMPARE(after.value(kDate, u"true1"_s), u"33"_s);
    QVERIFY(!after.contains(kDate, u"thema2"_s));
    const QStringList left = textfile::readLines(record());
    QCOMPARE(left.count(header), 1);
    // The tail of the record is the later block's, unchanged.
    QCOMPARE(left.last(), u"9;ПРИМЕР"_s);
    // The first block's answer is gone and the later one's stays.
    QVERIFY(!left.contains(u"5;Париж - верно;"_s));
    QVERIFY(left.contains(lines[4]));
}

// A crash between writing the record and removing the spool file leaves both: the next start files
// the receipt again, and the record must not get it twice.
void TstIntake::eachReceiptIsFiledOnce()
{
    server::Receipt r = receipt(u"result-66-three-questions.rst"_s, kInfTest, u"1"_s);
    const QString spooled = server::spool::write(m_root, r);
    // A receipt read back from the spool equals the one written.
    QCOMPARE(server::spool::read(spooled), r);
    QCOMPARE(server::spool::pending(m_root), QStringList{spooled});
    // Kept to put the spool file back after filing, as a crash before its removal would have left
    // it.
    const QByteArray spoolBytes = testbytes::fileBytes(spooled);

    const server::IntakeOutcome first = server::fileSpooled(m_root, spooled);
    QVERIFY2(first.filed && !first.already, qPrintable(first.error));
    QVERIFY(server::spool::pending(m_root).isEmpty());
    const QByteArray filed = testbytes::fileBytes(record());
    // The record remembers the receipt's id, which is what lets a repeat be recognised.
    QCOMPARE(IniSnapshot(record()).value(kDate, results::kReceiptsKey), r.id);

    textfile::writeBytes(spooled, spoolBytes);
    const server::IntakeOutcome again = server::fileSpooled(m_root, spooled);
    QVERIFY(again.filed && again.already);
    // Entry 0: nothing new was appended.
    QCOMPARE(again.entry, 0);
    QCOMPARE(testbytes::fileBytes(record()), filed);
    // The repeat's spool file is removed anyway, so it is not filed again.
    QVERIFY(!QFileInfo::exists(spooled));

    // Another receipt of the same pupil and test is a second result, not a repeat.
    const server::IntakeOutcome other =
        server::fileReceipt(m_root, receipt(u"result-66-three-questions.rst"_s, kInfTest, u"1"_s, kSecondId));
    QVERIFY(other.filed && !other.already);
    QCOMPARE(other.entry, 2);
}

void TstIntake::unfileableResultIsKeptAside_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("testFile");
    QTest::addColumn<QString>("errorStart"); // of the outcome's error
    QTest::addColumn<QStringList>("record"); // lines, empty when no record may exist

    const QString rst = u"result-66-three-questions.rst"_s;
    // An empty test name finds no test, so no record is written at all.
    QTest::newRow("test not known") << rst << QString() << u"Тест этого варианта не известен"_s << QStringList();
    const QStringList entry = {u"[15.03.07]"_s, u"receipts="_s + kFirstId,
                               u"cntthm=1"_s,   u"thema1=Информатика->Основы HTML"_s,
                               u"var1=1"_s,     u"nftest1=Информатика&&Основы HTML(1).tst"_s};
    // The record gets the entry with the text percentage and no ball1 before the error.
    QTest::newRow("percentage not a whole number")
        << u"result-percent-not-a-number.rst"_s << kInfTest << u"Первая строка файла результата"_s
        << entry + QStringList{u"true1=шестьдесят"_s};
    // Here the mark is written and only the result block fails.
    QTest::newRow("result line that would open a section")
        << u"result-line-opens-section.rst"_s << kInfTest << u"Строки ответов в файле результата"_s
        << entry + QStringList{u"true1=66"_s, u"ball1=4"_s};
}

void TstIntake::unfileableResultIsKeptAside()
{
    QFETCH(QString, fixture);
    QFETCH(QString, testFile);
    QFETCH(QString, errorStart);
    QFETCH(QStringList, record);

    server::Receipt r = receipt(fixture, testFile, u"1"_s);
    const QString spooled = server::spool::write(m_root, r);
    const server::IntakeOutcome outcome = server::fileSpooled(m_root, spooled);
    QVERIFY(!outcome.filed);
    QVERIFY(!outcome.retry);
    QVERIFY2(outcome.error.startsWith(errorStart), qPrintable(outcome.error));
    // For example Unfiled/Петров Иван (20070315-094500-123-0a1b2c3d).rst when the receipt has
    // kFirstId.
    QCOMPARE(outcome.keptAt, m_root + u"/Unfiled/Петров Иван (%1).rst"_s.arg(r.id));
    QVERIFY(outcome.logLines.join(u'\n').contains(QDir::toNativeSeparators(outcome.keptAt)));
    // What is set aside is the pupil's result exactly as received.
    QCOMPARE(testbytes::fileBytes(outcome.keptAt), r.result);
    // The spool file is gone: a result that cannot be filed is not retried.
    QVERIFY(!QFileInfo::exists(spooled));
    if (record.isEmpty())
        QVERIFY(!QFileInfo::exists(this->record()));
    else
        QCOMPARE(testbytes::fileBytes(this->record()),
                 textfile::joinLines(record, u"expected"_s).replace(kFirstId.toLatin1(), r.id.toLatin1()));
}

void TstIntake::storeNotReadyKeepsTheReceipt_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("no Pupils folder") << u"no pupils"_s << u"Невозможно создать папку"_s;
    QTest::newRow("a file where the class folder goes") << u"file as class"_s << u"Невозможно создать папку"_s;
    QTest::newRow("record locked by the journal") << u"locked"_s << u"занят"_s;
}

void TstIntake::storeNotReadyKeepsTheReceipt()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, errorPart);
    QVERIFY(server::fileReceipt(m_root, receipt(u"result-66-three-questions.rst"_s, kInfTest, u"1"_s)).filed);
    const QByteArray before = testbytes::fileBytes(record());
    QProcess other;
    if (obstacle == u"no pupils"_s)
        QVERIFY(QDir().rename(m_root + u"/Pupils"_s, m_root + u"/Pupils.away"_s));
    if (obstacle == u"file as class"_s) {
        QVERIFY(QDir().rename(m_root + u"/Pupils/5А"_s, m_root + u"/5А.away"_s));
        textfile::writeLines(m_root + u"/Pupils/5А"_s, {u"не папка"_s});
    }
    if (obstacle == u"locked"_s) {
        // Runs this very test program as the lock holder, then waits for its "locked" line so the
        // lock is known to be held before filing.
        other.start(QCoreApplication::applicationFilePath(), {u"--hold-lock"_s, record()});
        QVERIFY(other.waitForReadyRead(10000));
        QVERIFY(other.readAll().startsWith("locked"));
    }

    server::Receipt r = receipt(u"result-40-two-questions.rst"_s, kMathTest, u"2"_s);
    const QString spooled = server::spool::write(m_root, r);
    const server::IntakeOutcome outcome = server::fileSpooled(m_root, spooled, 200);
    // retry with no file in Unfiled: the receipt is kept in the spool for a later attempt.
    QVERIFY(outcome.retry);
    QVERIFY(!outcome.filed);
    QCOMPARE(outcome.entry, 0);
    QVERIFY(outcome.keptAt.isEmpty());
    QVERIFY2(outcome.error.contains(errorPart), qPrintable(outcome.error));
    // The error reaches the log as well as the outcome.
    QVERIFY(outcome.logLines.join(u'\n').contains(outcome.error));
    QCOMPARE(server::spool::pending(m_root), QStringList{spooled});
    QVERIFY(!QFileInfo::exists(m_root + u"/Unfiled"_s));

    // Once the way is clear the waiting receipt is filed.
    if (obstacle == u"no pupils"_s)
        QVERIFY(QDir().rename(m_root + u"/Pupils.away"_s, m_root + u"/Pupils"_s));
    if (obstacle == u"file as class"_s) {
        QVERIFY(QFile::remove(m_root + u"/Pupils/5А"_s));
        QVERIFY(QDir().rename(m_root + u"/5А.away"_s, m_root + u"/Pupils/5А"_s));
    }
    if (obstacle == u"locked"_s) {
        // Closing its input is what ends the holder, which lets go of the lock.
        other.closeWriteChannel();
        QVERIFY(other.waitForFinished(10000));
    }
    // The failed attempt did not touch the record.
    QCOMPARE(testbytes::fileBytes(record()), before);
    const server::IntakeOutcome later = server::fileSpooled(m_root, spooled);
    QVERIFY2(later.filed, qPrintable(later.error));
    QCOMPARE(later.entry, 2);
    QVERIFY(server::spool::pending(m_root).isEmpty());
}

void TstIntake::brokenSpoolFileIsSetAside()
{
    server::Receipt r = receipt(u"result-66-three-questions.rst"_s, kInfTest, u"1"_s);
    const QString spooled = server::spool::write(m_root, r);
    QByteArray bytes = testbytes::fileBytes(spooled);
    // Cutting the end makes the spool file unreadable.
    bytes.chop(10);
    textfile::writeBytes(spooled, bytes);
    // A write a crash cut short never got its final name and is no receipt.
    textfile::writeBytes(server::spool::folder(m_root) + u"/.x.receipt.0000abcd.part"_s, "{");

    // The unfinished ".part" write is not listed as pending.
    QCOMPARE(server::spool::pending(m_root), QStringList{spooled});
    server::spool::removeLeftovers(m_root);
    // removeLeftovers removed only the ".part" file, not the broken receipt.
    QCOMPARE(filesUnder(server::spool::folder(m_root)), QStringList{QFileInfo(spooled).fileName()});
    const server::IntakeOutcome outcome = server::fileSpooled(m_root, spooled);
    QVERIFY(!outcome.filed && !outcome.retry);
    QVERIFY2(outcome.error.contains(u"повреждён"_s), qPrintable(outcome.error));
    // What is set aside here is the broken spool file itself, since no result could be read out of
    // it.
    QCOMPARE(testbytes::fileBytes(outcome.keptAt), bytes);
    QVERIFY(server::spool::pending(m_root).isEmpty());
}

// A class uploading at once is filed in one batch: the store ends up byte for byte as when each result
// is filed on its own, what cannot be read is set aside, and every filed result is acknowledged.
void TstIntake::batchFilesAsOneByOne()
{
    // Two pupils of 5А and one of 6Б. A function rather than a list, so every caller gets fresh
    // receipts.
    const auto receipts = [&] {
        QList<server::Receipt> out;
        const QList<std::tuple<QString, QString, QString>> pupils = {
            {u"5А"_s, u"Иван"_s, u"Петров"_s}, {u"5А"_s, u"Мария"_s, u"Сидорова"_s}, {u"6Б"_s, u"Олег"_s, u"Кузнецов"_s}};
        for (const auto &[klass, first, surname] : pupils) {
            server::Receipt r = receipt(u"result-66-three-questions.rst"_s, kInfTest, u"1"_s);
            r.klass = klass;
            r.firstName = first;
            r.surname = surname;
            out.append(r);
        }
        return out;
    };
    // A second store where each result is filed alone, as the reference for the batch.
    const QString single = m_root + u"/single"_s;
    QVERIFY(QDir().mkpath(single + u"/Pupils"_s));
    for (server::Receipt r : receipts()) {
        const QString spooled = server::spool::write(single, r);
        QVERIFY(server::fileSpooled(single, spooled).filed);
        // The same id in both stores, so the records can be compared byte for byte.
        server::Receipt again = r;
        const QString batchPath = server::spool::write(m_root, again);
        QVERIFY(QFile::rename(batchPath, server::spool::folder(m_root) + u'/' + r.id + u".receipt"_s));
    }
    QStringList paths = server::spool::pending(m_root);
    QCOMPARE(paths.size(), 3);
    server::Receipt broken = receipt(u"result-66-three-questions.rst"_s, kInfTest, u"1"_s);
    const QString brokenPath = server::spool::write(m_root, broken);
    textfile::writeBytes(brokenPath, "{ not a receipt");
    // A broken receipt in second place and, at the end, a path that was never written.
    paths.insert(1, brokenPath);
    paths.append(server::spool::folder(m_root) + u"/gone.receipt"_s);

    const QList<server::IntakeOutcome> outcomes = server::fileSpooled(m_root, paths);
    QCOMPARE(outcomes.size(), 5);
    for (int i : {0, 2, 3})
        QVERIFY2(outcomes[i].filed && !outcomes[i].already && !outcomes[i].retry, qPrintable(outcomes[i].error));
    QVERIFY(!outcomes[1].filed && !outcomes[1].retry && outcomes[1].keptAt.endsWith(QFileInfo(brokenPath).fileName()));
    // A receipt whose spool file is missing counts as already filed.
    QVERIFY(outcomes[4].already);
    QVERIFY(server::spool::pending(m_root).isEmpty());

    QStringList records = filesUnder(single + u"/Pupils"_s);
    // The same record files exist in both stores, with the same bytes.
    QCOMPARE(filesUnder(m_root + u"/Pupils"_s), records);
    for (const QString &file : records)
        QCOMPARE(testbytes::fileBytes(m_root + u"/Pupils/"_s + file), testbytes::fileBytes(single + u"/Pupils/"_s + file));
    // Every filed result of the batch is in the lesson's acknowledged list for that date.
    const server::spool::Acknowledged acknowledged(m_root, kDate);
    for (const server::Receipt &r : receipts())
        QVERIFY(acknowledged.contains(server::spool::Acknowledged::identity(r)));
}

// Another program holding one class's date list keeps that class's results in the spool for later;
// the rest of the batch is filed.
void TstIntake::batchLeavesALockedClassForLater()
{
    server::Receipt petrov = receipt(u"result-66-three-questions.rst"_s, kInfTest, u"1"_s);
    server::Receipt other = petrov;
    other.klass = u"6Б"_s;
    QVERIFY(server::fileReceipt(m_root, petrov).filed); // makes the class folder and its date list
    QProcess holder;
    holder.start(QCoreApplication::applicationFilePath(),
                 {u"--hold-lock"_s, results::dateListPath(m_root + u"/Pupils/5А"_s)});
    QVERIFY(holder.waitForReadyRead(10000));
    QVERIFY(holder.readAll().startsWith("locked"));

    server::Receipt second = receipt(u"result-40-two-questions.rst"_s, kMathTest, u"2"_s);
    server::Receipt sidorova = second;
    sidorova.firstName = u"Мария"_s;
    sidorova.surname = u"Сидорова"_s;
    // Two receipts for 5А and one for 6Б.
    const QStringList paths = {server::spool::write(m_root, second), server::spool::write(m_root, sidorova),
                               server::spool::write(m_root, other)};
    const QList<server::IntakeOutcome> outcomes = server::fileSpooled(m_root, paths, 200);
    // Both 5А receipts wait with a busy error; neither is set aside.
    for (int i : {0, 1}) {
        QVERIFY(outcomes[i].retry && !outcomes[i].filed);
        QVERIFY2(outcomes[i].error.contains(u"занят"_s), qPrintable(outcomes[i].error));
    }
    QVERIFY2(outcomes[2].filed, qPrintable(outcomes[2].error));
    // Only the two 5А receipts are left in the spool.
    QCOMPARE(waiting(m_root), QSet<QString>(paths.cbegin(), paths.cbegin() + 2));
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));

    const QList<server::IntakeOutcome> later = server::fileSpooled(m_root, paths.mid(0, 2));
    QVERIFY2(later[0].filed && later[1].filed, qPrintable(later[0].error + later[1].error));
    // Petrov's second result of the day becomes entry 2.
    QCOMPARE(later[0].entry, 2);
    QVERIFY(server::spool::pending(m_root).isEmpty());
}

// Receipts go only once the lesson's list knows them: when it cannot be written, the results are in
// the records and the receipts stay, and the next attempt finds them filed and removes them.
void TstIntake::batchKeepsReceiptsUntilAcknowledged()
{
    server::Receipt petrov = receipt(u"result-66-three-questions.rst"_s, kInfTest, u"1"_s);
    server::Receipt sidorova = petrov;
    sidorova.firstName = u"Мария"_s;
    sidorova.surname = u"Сидорова"_s;
    const QStringList paths = {server::spool::write(m_root, petrov), server::spool::write(m_root, sidorova)};
    const QString blocker = server::spool::folder(m_root) + u"/Acknowledged"_s;
    // A file where the Acknowledged folder goes, so the list cannot be written.
    textfile::writeBytes(blocker, "not a folder");

    const QList<server::IntakeOutcome> outcomes = server::fileSpooled(m_root, paths);
    for (const server::IntakeOutcome &outcome : outcomes) {
        // Filed but also to retry: the results are in the records, yet the receipts stay.
        QVERIFY(outcome.filed && outcome.retry);
        QVERIFY(!outcome.error.isEmpty());
    }
    QCOMPARE(waiting(m_root), QSet<QString>(paths.cbegin(), paths.cend()));
    QCOMPARE(IniSnapshot(record()).value(kDate, results::kReceiptsKey), petrov.id);

    QVERIFY(QFile::remove(blocker));
    const QList<server::IntakeOutcome> again = server::fileSpooled(m_root, paths);
    for (const server::IntakeOutcome &outcome : again)
        QVERIFY(outcome.filed && outcome.already && !outcome.retry);
    QVERIFY(server::spool::pending(m_root).isEmpty());
    const server::spool::Acknowledged acknowledged(m_root, kDate);
    QVERIFY(acknowledged.contains(server::spool::Acknowledged::identity(petrov)));
    QVERIFY(acknowledged.contains(server::spool::Acknowledged::identity(sidorova)));
}

// A crash or a failed write can leave the last line of a lesson's list cut short; the next results
// appended must still be known.
void TstIntake::acknowledgedListSurvivesACutLine()
{
    server::Receipt first = receipt(u"result-66-three-questions.rst"_s, kInfTest, u"1"_s);
    // The list for 15.03.07 is named 150307.lst.
    server::spool::Acknowledged::keep(m_root, {first});
    const QString list = server::spool::folder(m_root) + u"/Acknowledged/150307.lst"_s;
    QByteArray bytes = testbytes::fileBytes(list);
    // One receipt makes a 65-byte list; cutting 20 bytes leaves its line incomplete.
    QCOMPARE(bytes.size(), 65);
    bytes.chop(20);
    textfile::writeBytes(list, bytes);

    server::Receipt second = receipt(u"result-40-two-questions.rst"_s, kMathTest, u"2"_s);
    server::Receipt third = receipt(u"result-66-three-questions.rst"_s, kMathTest, u"2"_s);
    server::spool::Acknowledged::keep(m_root, {second, third});
    const server::spool::Acknowledged acknowledged(m_root, kDate);
    // The cut line no longer names the first receipt. The two appended after it must still each be
    // found, so the new lines do not run into the cut one.
    QVERIFY(!acknowledged.contains(server::spool::Acknowledged::identity(first)));
    QVERIFY(acknowledged.contains(server::spool::Acknowledged::identity(second)));
    QVERIFY(acknowledged.contains(server::spool::Acknowledged::identity(third)));
}

void TstIntake::namesStayInsidePupils_data()
{
    QTest::addColumn<QString>("klass");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("recordFile"); // relative to Pupils
    QTest::newRow("parent folders") << u"../.."_s << u"../Иван"_s << u"../../Петров"_s
                                    << u"_____/.._Иван .._.._Петров.ppl"_s;
    // ".." as a class becomes "_".
    QTest::newRow("the class is ..") << u".."_s << u"Иван"_s << u"Петров"_s << u"_/Иван Петров.ppl"_s;
    QTest::newRow("absolute paths") << u"/tmp"_s << u"/etc/passwd"_s << u"\\Петров"_s
                                    << u"_tmp/_etc_passwd _Петров.ppl"_s;
    // A folder with a dot is no class to the journal.
    QTest::newRow("a dot in the class") << u"10.А"_s << u"Иван"_s << u"Петров"_s << u"10_А/Иван Петров.ppl"_s;
}

void TstIntake::namesStayInsidePupils()
{
    QFETCH(QString, klass);
    QFETCH(QString, firstName);
    QFETCH(QString, surname);
    QFETCH(QString, recordFile);
    server::Receipt r = receipt(u"result-66-three-questions.rst"_s, kInfTest, u"1"_s);
    r.klass = klass;
    r.firstName = firstName;
    r.surname = surname;
    const server::IntakeOutcome outcome = server::fileReceipt(m_root, r);
    QVERIFY2(outcome.filed, qPrintable(outcome.error));
    const QString classFolder = QFileInfo(recordFile).path();
    QStringList inPupils = {classFolder + u"/date.lst"_s, recordFile};
    inPupils.sort();
    // Only the date list and the record are under Pupils.
    QCOMPARE(filesUnder(m_root + u"/Pupils"_s), inPupils);
    // The journal's class listing sees the folder as made.
    QCOMPARE(results::listClasses(m_root), QStringList{classFolder});
    QStringList inRoot = {u"Pupils/"_s + classFolder + u"/date.lst"_s, u"Pupils/"_s + recordFile,
                          u"Tests/"_s + kInfTest, u"Tests/"_s + kMathTest};
    inRoot.sort();
    // The whole root holds nothing else, so no file was written outside Pupils.
    QCOMPARE(filesUnder(m_root), inRoot);
}

// Names longer than a file name may be are cut, and what tells two such pupils apart is kept.
void TstIntake::longNamesOfTwoPupilsStayApart()
{
    const QString common = QString(120, u'Щ');
    // A class name of 300 characters and pupil names of 121, too long for one file name.
    const QString klass = QString(300, u'К');
    for (const QString &end : {u"а"_s, u"б"_s}) {
        // Different ids, so the two are separate results, not repeats.
        server::Receipt r = receipt(u"result-66-three-questions.rst"_s, kInfTest, u"1"_s, kFirstId + end);
        r.klass = klass;
        r.firstName = common + end;
        r.surname = common + end;
        const server::IntakeOutcome outcome = server::fileReceipt(m_root, r);
        QVERIFY2(outcome.filed, qPrintable(outcome.error));
    }
    const QStringList classes = results::listClasses(m_root);
    QCOMPARE(classes.size(), 1);
    // The cut class name fits the store's byte limit.
    QVERIFY(QFile::encodeName(classes.first()).size() <= safename::kMaxStoreNameBytes);
    const QStringList records = results::recordFiles(results::classFolder(m_root, klass));
    // Two records: the final "а" and "б" that tell the pupils apart survived the cut.
    QCOMPARE(records.size(), 2);
    for (const QString &file : records)
        QCOMPARE(results::entryCount(IniSnapshot(results::classFolder(m_root, klass) + u'/' + file), kDate), 1);
}

int main(int argc, char *argv[])
{
    // Tests start this same program with --hold-lock and wait for it to print "locked", so main
    // passes its arguments to lockholder::main instead of using a plain test main.
    return lockholder::main<TstIntake>(argc, argv);
}

#include "tst_intake.moc"
