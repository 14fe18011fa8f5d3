// Tests of the results store: paths, date lists, entries, blocks, removals, cards, the mean, result files, locks.
#include "shared/cp1251.h"
#include "shared/ini.h"
#include "shared/record.h"
#include "shared/results.h"
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include "../support/bytes.h"

#include "../support/lockholder.h"

#include <QtTest>

#include <cstdio>

using namespace Qt::StringLiterals;

using testbytes::crlf;
using testbytes::fileBytes;

namespace {

// TEST_DATA_DIR comes from the build; the trailing slash lets fixture names be appended directly.
const QString kData = QStringLiteral(TEST_DATA_DIR "/results/");

// Writes the lines joined with CRLF, replacing any earlier content. Returns true only when the
// file opened and every byte was written; nothing is written when opening fails.
bool putLines(const QString &path, const QStringList &lines)
{
    QFile file(path);
    const QByteArray bytes = crlf(lines);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The topic of the record fixtures' HTML entries; kInfTest is the test file of that topic, one of
// the files makeRoot copies to Tests.
const QString kTopic = u"Информатика->Основы HTML"_s;
const QString kInfTest = u"Информатика&&Основы HTML(1).tst"_s;
// The block filed for the first of the two HTML entries in record-same-topic-twice.ppl: three
// question lines of the form №n&result, then three answer records of the form question;answer.
// kLaterBlock is the second entry's block, in the same shape.
const QStringList kInfBlock = {u"№1&100% - верно"_s, u"№2&Правильный ответ отсутствует!"_s,
                               u"№3&100% - верно"_s, u"5;Париж - верно;"_s,
                               u"7;CSS;HTML;JS;"_s,  u"9;ПРИМЕР"_s};
const QStringList kLaterBlock = {u"№1&Правильный ответ отсутствует!"_s,
                                 u"№2&Правильный ответ отсутствует!"_s,
                                 u"№3&100% - верно"_s,
                                 u"5;Рим - неправильно;Ответ отсутствует!;"_s,
                                 u"7;JS;HTML;CSS;"_s,
                                 u"9;ПРИМЕР"_s};

// Takes a record lock in another process until its input is closed.
class LockHolder
{
public:
    explicit LockHolder(const QString &file)
    {
        // The child is this same executable, started with --hold-lock and the record path.
        m_process.start(QCoreApplication::applicationFilePath(), {u"--hold-lock"_s, file});
    }
    ~LockHolder() { release(); }
    // Waits up to ten seconds for the child's first output. Returns true only when it starts with
    // locked; a timeout or any other text gives false.
    bool waitLocked() { return m_process.waitForReadyRead(10000) && m_process.readAll().startsWith("locked"); }
    // Does nothing once the child has ended, so the destructor after release() or crash() is
    // harmless. Closing the child's input tells it to let go, and the wait makes the lock free
    // when this returns, as the zero-wait lock after it needs.
    void release()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        m_process.waitForFinished(10000);
    }
    // Kills the child so it never lets go; its lock file stays behind, which the crash cases rely
    // on.
    void crash()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
};

} // namespace

class TstResults : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void namesStayInsidePupils_data();
    void namesStayInsidePupils();
    void splitRecordName_data();
    void splitRecordName();

    void dateList();
    void emptyDateRemoval();

    void entryLookup_data();
    void entryLookup();
    void setMark_data();
    void setMark();
    void removeEntry_data();
    void removeEntry();
    void removalNeedsWholeCount();
    void recordChangeIsAllOrNothing();

    void blockLookup_data();
    void blockLookup();
    void blockAt_data();
    void blockAt();
    void questionCount_data();
    void questionCount();
    void readBlock_data();
    void readBlock();
    void readingShowsLaterBlock();
    void serverReviewTakesLastEntry();
    void unavailableBlocksAreNeverOtherLines();
    void lineCells();

    void listing();
    void removePupilKeepsCard();
    void removeClass();

    void cardRoundTrip();
    void overallMean_data();
    void overallMean();

    void resultFileRoundTrip();
    void malformedResultFile_data();
    void malformedResultFile();

    void lockIsTakenAndReleased();
    void lockHeldByAnotherProcess();

private:
    // A root with Pupils/5А and copies of the test files; the record fixture (if any) as Иван Петров.ppl.
    QString makeRoot(const QString &recordFixture = {});
    // Set afresh by init before each test function: the temporary root, its Pupils/5А class
    // folder, and the record Иван Петров.ppl in that folder.
    QString m_root;
    QString m_class;
    QString m_record;
    // Replaced in each init, which deletes the previous test's folder with it, so every test
    // starts from an empty root.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Only computes the paths. Folders and files are made by makeRoot or by the test itself, so a test
// that needs only a bare class folder makes it with mkpath.
void TstResults::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = m_dir->path();
    m_class = results::classFolder(m_root, u"5А"_s);
    m_record = results::recordPath(m_class, u"Иван"_s, u"Петров"_s);
}

// Files already in place are not replaced, since QFile::copy refuses an existing target.
// overallMean calls this twice, and there the fixture copy is the only new file.
QString TstResults::makeRoot(const QString &recordFixture)
{
    QDir().mkpath(m_class);
    QDir().mkpath(m_root + u"/Tests"_s);
    for (const QFileInfo &test : QDir(kData + u"Tests"_s).entryInfoList(QDir::Files))
        QFile::copy(test.filePath(), m_root + u"/Tests/"_s + test.fileName());
    if (!recordFixture.isEmpty()) {
        // A missing fixture stops the whole run, since every comparison after it would be against
        // no file.
        if (!QFile::copy(kData + recordFixture, m_record))
            qFatal("fixture missing: %s", qPrintable(recordFixture));
        // Gives the copy owner read and write rights, since the tests change records in place.
        QFile::setPermissions(m_record, QFile::ReadOwner | QFile::WriteOwner);
    }
    return m_record;
}

// Each row gives the typed class, first name and surname, the record path expected under Pupils,
// and the result file name. Blanks around are trimmed, and slashes, backslashes and empty names
// become underscores: class .. becomes _, first name ../../x becomes .._.._x, and surname ..\y
// becomes .._y. The record is named first name then surname; the result file is named surname then
// first name.
void TstResults::namesStayInsidePupils_data()
{
    QTest::addColumn<QString>("klass");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("record"); // relative to Pupils
    QTest::addColumn<QString>("result");

    QTest::newRow("as typed") << u"5А"_s << u"Иван"_s << u"Петров"_s << u"5А/Иван Петров.ppl"_s << u"Петров Иван.rst"_s;
    QTest::newRow("blanks around") << u" 5А "_s << u" Иван"_s << u"Петров "_s << u"5А/Иван Петров.ppl"_s
                                   << u"Петров Иван.rst"_s;
    QTest::newRow("parent folder") << u".."_s << u"../../x"_s << u"..\\y"_s << u"_/.._.._x .._y.ppl"_s
                                   << u".._y .._.._x.rst"_s;
    QTest::newRow("slashes") << u"/etc"_s << u"a/b"_s << u"/"_s << u"_etc/a_b _.ppl"_s << u"_ a_b.rst"_s;
    QTest::newRow("empty") << u""_s << u""_s << u""_s << u"_/_ _.ppl"_s << u"_ _.rst"_s;
}

void TstResults::namesStayInsidePupils()
{
    QFETCH(QString, klass);
    QFETCH(QString, firstName);
    QFETCH(QString, surname);
    QFETCH(QString, record);
    QFETCH(QString, result);
    const QString pupils = results::pupilsFolder(m_root);
    const QString path = results::recordPath(results::classFolder(m_root, klass), firstName, surname);
    QCOMPARE(path, pupils + u'/' + record);
    // The record's folder's folder must be Pupils itself, so the record sits exactly one class
    // folder deep however the names were typed.
    QCOMPARE(QFileInfo(QFileInfo(path).absolutePath()).absolutePath(), QFileInfo(pupils).absoluteFilePath());
    QCOMPARE(results::resultFileName(firstName, surname), result);
}

// The name splits at its first blank into first name and surname, and the extension, .ppl or .ipc,
// is dropped. With no blank, the whole name is the surname and the first name is empty.
void TstResults::splitRecordName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("surname");
    QTest::newRow("first name first") << u"Иван Петров.ppl"_s << u"Иван"_s << u"Петров"_s;
    QTest::newRow("split at the first blank") << u"Анна Мария Иванова.ppl"_s << u"Анна"_s << u"Мария Иванова"_s;
    QTest::newRow("a point in the name") << u"А.Б. Петров.ipc"_s << u"А.Б."_s << u"Петров"_s;
    QTest::newRow("no blank is all surname") << u"Петров.ppl"_s << u""_s << u"Петров"_s;
}

void TstResults::splitRecordName()
{
    QFETCH(QString, fileName);
    QFETCH(QString, firstName);
    QFETCH(QString, surname);
    QCOMPARE(results::splitRecordName(fileName), (results::PupilName{firstName, surname}));
}

// addDate appends and returns true only for a date not yet listed; readDates gives an empty list
// while the class has no date list.
void TstResults::dateList()
{
    QVERIFY(QDir().mkpath(m_class));
    QVERIFY(results::readDates(m_class).isEmpty());
    QVERIFY(results::addDate(m_class, u"15.03.08"_s));
    QVERIFY(!results::addDate(m_class, u"15.03.08"_s));
    QVERIFY(results::addDate(m_class, u"01.02.08"_s));
    // Compared as whole lines without letter case; the list is never sorted.
    QVERIFY(putLines(results::dateListPath(m_class), {u"15.03.08"_s, u"01.02.08"_s, u"2б.01.08"_s}));
    QVERIFY(!results::addDate(m_class, u"2Б.01.08"_s));
    // 15.03.0 is the start of 15.03.08 but a different whole line, so it is appended.
    QVERIFY(results::addDate(m_class, u"15.03.0"_s));
    QCOMPARE(fileBytes(results::dateListPath(m_class)),
             crlf({u"15.03.08"_s, u"01.02.08"_s, u"2б.01.08"_s, u"15.03.0"_s}));
}

// The fixture has two entries on 15.03.07 and none on 16.03.07. removeEmptyDate removes a listed
// date only when the record has no entries on it, and keeps the other dates in their order.
void TstResults::emptyDateRemoval()
{
    makeRoot(u"record-same-topic-twice.ppl"_s);
    QVERIFY(putLines(results::dateListPath(m_class), {u"14.03.07"_s, u"15.03.07"_s, u"16.03.07"_s}));
    QVERIFY(!results::removeEmptyDate(m_class, u"15.03.07"_s)); // still has entries
    QVERIFY(results::removeEmptyDate(m_class, u"16.03.07"_s));
    QVERIFY(!results::removeEmptyDate(m_class, u"17.03.07"_s)); // not listed
    QCOMPARE(results::readDates(m_class), (QStringList{u"14.03.07"_s, u"15.03.07"_s}));

    // The date becomes empty once its last entry is removed.
    QVERIFY(results::removeEntry(m_record, u"15.03.07"_s, 2, kTopic));
    // Entry 2 went first. Removing entry 1 first would have moved entry 2 down to number 1,
    // leaving no entry 2 for the second call.
    QVERIFY(results::removeEntry(m_record, u"15.03.07"_s, 1, kTopic));
    QVERIFY(results::removeEmptyDate(m_class, u"15.03.07"_s));
    QCOMPARE(results::readDates(m_class), QStringList{u"14.03.07"_s});
}

// forView is the entry number entryForView gives on 15.03.07. It is the later of two entries of
// the topic, the last entry when no entry has the topic, and the entry without a topic when
// kNoTopic is asked for.
void TstResults::entryLookup_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<int>("forView");

    QTest::newRow("same topic twice") << u"record-same-topic-twice.ppl"_s << kTopic << 2;
    QTest::newRow("no such topic: view falls back to the last entry")
        << u"record-same-topic-twice.ppl"_s << u"Математика->Дроби"_s << 2;
    QTest::newRow("first of two topics") << u"record-no-block.ppl"_s << u"Математика->Дроби"_s << 1;
    QTest::newRow("missing topic counts as the list's text")
        << u"record-mean-not-a-number.ppl"_s << results::kNoTopic << 2;
}

void TstResults::entryLookup()
{
    QFETCH(QString, fixture);
    QFETCH(QString, topic);
    QFETCH(int, forView);
    const IniSnapshot record(makeRoot(fixture));
    QCOMPARE(results::entryForView(record, u"15.03.07"_s, topic), forView);
    // A date without entries gives 0.
    QCOMPARE(results::entryForView(record, u"01.01.07"_s, topic), 0);
}

// entry is the number setMark returns and oldLine the mark line it replaces; 0 and no line mean
// nothing is written.
void TstResults::setMark_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("oldLine"); // of the mark replaced
    QTest::newRow("the later of two equal topics") << kTopic << u"15.03.07"_s << 2 << u"ball2=2"_s;
    QTest::newRow("no such topic: the last entry") << u"Физика"_s << u"15.03.07"_s << 2 << u"ball2=2"_s;
    QTest::newRow("a date without entries writes nothing") << kTopic << u"01.01.07"_s << 0 << QString();
}

void TstResults::setMark()
{
    QFETCH(QString, topic);
    QFETCH(QString, date);
    QFETCH(int, entry);
    QFETCH(QString, oldLine);
    makeRoot(u"record-same-topic-twice.ppl"_s);
    QByteArray expected = fileBytes(m_record);
    // Example: for entry 2, the line ball2=2 becomes ball2=отл, and every other byte stays as in
    // the fixture.
    if (!oldLine.isEmpty())
        expected.replace(crlf({oldLine}), crlf({u"ball%1=отл"_s.arg(entry)}));
    QCOMPARE(results::setMark(m_record, date, topic, u"отл"_s), entry);
    QCOMPARE(fileBytes(m_record), expected);

    // No record: nothing is created.
    const QString nobody = results::recordPath(m_class, u"Нет"_s, u"Никого"_s);
    // A record that does not exist gives 0 and is not created.
    QCOMPARE(results::setMark(nobody, date, topic, u"5"_s), 0);
    QVERIFY(!QFileInfo::exists(nobody));
}

// Each expected value is the whole record file after the removal, as CRLF lines.
void TstResults::removeEntry_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QByteArray>("expected"); // empty: the fixture unchanged

    // The HTML entry's keys once it is entry 1 of the date, as every row that keeps that entry
    // expects.
    const QStringList infKeys = {u"thema1=Информатика->Основы HTML"_s, u"var1=1"_s,
                                 u"nftest1=Информатика&&Основы HTML(1).tst"_s};
    const QString infHeader = u"[15.03.07&Информатика->Основы HTML&1]"_s;
    // Two tests of one topic and variant: each takes its own keys and its own block.
    QTest::newRow("first of two equal entries")
        << u"record-same-topic-twice.ppl"_s << 1 << kTopic << true
        << crlf(QStringList{u"[15.03.07]"_s, u"cntthm=1"_s} + infKeys +
                QStringList{u"true1=33"_s, u"ball1=2"_s, infHeader} + kLaterBlock);
    // Removing entry 1 of two leaves entry 2's values, true=33 and ball=2, renumbered to 1, with
    // cntthm down to 1 and only kLaterBlock under the header. Removing entry 2 instead keeps entry
    // 1's true=66, ball=4 and kInfBlock.
    QTest::newRow("second of two equal entries")
        << u"record-same-topic-twice.ppl"_s << 2 << kTopic << true
        << crlf(QStringList{u"[15.03.07]"_s, u"cntthm=1"_s} + infKeys +
                QStringList{u"true1=66"_s, u"ball1=4"_s, infHeader} + kInfBlock);
    // Entry 1 was filed without a result: no block goes, and entry 2 moves down with its values.
    QTest::newRow("entry without a result") << u"record-no-block.ppl"_s << 1 << u"Математика->Дроби"_s << true
                                            << crlf(QStringList{u"[15.03.07]"_s, u"cntthm=1"_s} + infKeys +
                                                    QStringList{u"true1=66"_s, u"ball1=4"_s, infHeader} + kInfBlock);
    // The last entry goes with its block; keys missing in the first stay missing.
    QTest::newRow("last entry") << u"record-no-block.ppl"_s << 2 << kTopic << true
                                << crlf({u"[15.03.07]"_s, u"cntthm=1"_s, u"thema1=Математика->Дроби"_s, u"var1=2"_s,
                                         u"nftest1=Математика&&Дроби(2).tst"_s});
    // Later entries move down in filing order, so entries and blocks of one header still pair up.
    QTest::newRow("first of three: the others keep their order") << u"record-three-entries.ppl"_s << 1 << kTopic << true
                                                                 << crlf({u"[15.03.07]"_s,
                                                                          u"cntthm=2"_s,
                                                                          u"thema1=Математика->Дроби"_s,
                                                                          u"var1=2"_s,
                                                                          u"nftest1=Математика&&Дроби(2).tst"_s,
                                                                          u"true1=20"_s,
                                                                          u"ball1=1"_s,
                                                                          u"thema2=Информатика->Основы HTML"_s,
                                                                          u"var2=1"_s,
                                                                          u"nftest2=Информатика&&Основы HTML(1).tst"_s,
                                                                          u"true2=30"_s,
                                                                          u"ball2=2"_s,
                                                                          u"[15.03.07&Математика->Дроби&2]"_s,
                                                                          u"№1&20"_s,
                                                                          u"№2&20"_s,
                                                                          u"1;b"_s,
                                                                          u"2;b"_s,
                                                                          infHeader,
                                                                          u"№1&30"_s,
                                                                          u"№2&30"_s,
                                                                          u"№3&30"_s,
                                                                          u"1;c"_s,
                                                                          u"2;c"_s,
                                                                          u"3;c"_s});
    // Entry 1 of this record is the Математика->Дроби one, so asking for it under kTopic is
    // refused and the file stays as it was.
    QTest::newRow("entry no longer of the topic") << u"record-no-block.ppl"_s << 1 << kTopic << false << QByteArray();
    // There is no entry 3, so this is refused too.
    QTest::newRow("no such entry") << u"record-no-block.ppl"_s << 3 << kTopic << false << QByteArray();
}

// An empty expected means the file must still match the fixture byte for byte.
void TstResults::removeEntry()
{
    QFETCH(QString, fixture);
    QFETCH(int, entry);
    QFETCH(QString, topic);
    QFETCH(bool, removed);
    QFETCH(QByteArray, expected);
    makeRoot(fixture);
    QCOMPARE(results::removeEntry(m_record, u"15.03.07"_s, entry, topic), removed);
    QCOMPARE(fileBytes(m_record), expected.isEmpty() ? fileBytes(kData + fixture) : expected);
}

// The fixture's count is not a number, so removal throws a UserError and the file keeps the bytes
// it was copied with.
void TstResults::removalNeedsWholeCount()
{
    makeRoot(u"record-count-not-a-number.ppl"_s);
    QVERIFY_THROWS_EXCEPTION(UserError, results::removeEntry(m_record, u"15.03.07"_s, 1, kTopic));
    QCOMPARE(fileBytes(m_record), fileBytes(kData + u"record-count-not-a-number.ppl"_s));
}

void TstResults::recordChangeIsAllOrNothing()
{
    makeRoot(u"record-same-topic-twice.ppl"_s);
    const QByteArray before = fileBytes(m_record);
    // A change that fails half-way leaves the file as it was: nothing is written until the end.
    QVERIFY_THROWS_EXCEPTION(UserError, results::changeRecord(m_record, [](results::Record &r) {
                                 r.addEntry(u"15.03.07"_s, {u"Физика"_s, u"1"_s, u"Физика(1).tst"_s, u"50"_s, u"3"_s});
                                 // The mark holds a line break followed by a section header, a
                                 // text the record refuses. The throw comes after addEntry has
                                 // already changed the record in memory, yet the file keeps its
                                 // old bytes.
                                 r.setMark(u"15.03.07"_s, 1, u"5\n[15.03.07]"_s);
                                 return true;
                             }));
    QCOMPARE(fileBytes(m_record), before);

    // A refused text leaves the record in memory as it was too.
    results::Record record = results::Record::read(m_record);
    const QStringList lines = record.lines();
    // A topic with a line break is refused the same way, and the lines read before stay exactly as
    // they were.
    QVERIFY_THROWS_EXCEPTION(UserError, record.addEntry(u"15.03.07"_s, {u"a\nb"_s, u"1"_s, {}, {}, {}}));
    QCOMPARE(record.lines(), lines);

    // No change, no file.
    const QString absent = results::recordPath(m_class, u"Нет"_s, u"Такого"_s);
    // The callback returns false, so changeRecord reports false and creates no file for a pupil
    // who has none.
    QVERIFY(!results::changeRecord(absent, [](results::Record &) { return false; }));
    QVERIFY(!QFileInfo::exists(absent));
}

// Both rules search record-three-headers.ppl for the header blockHeader builds,
// [15.03.07&Информатика->Основы HTML&1]; -1 means the header was not found.
void TstResults::blockLookup_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("line");
    const QString header = results::blockHeader(u"15.03.07"_s, kTopic, u"1"_s);
    QTest::newRow("view: last line containing it") << u"view"_s << header << 21;
    QTest::newRow("review: first line equal ignoring case") << u"review"_s << header << 7;
    QTest::newRow("view: none") << u"view"_s << u"[15.03.07&Физика&1]"_s << -1;
    QTest::newRow("review: none") << u"review"_s << u"[15.03.07&Информатика->Основы&1]"_s << -1;
}

void TstResults::blockLookup()
{
    QFETCH(QString, rule);
    QFETCH(QString, header);
    QFETCH(int, line);
    const QStringList lines = textfile::readLines(kData + u"record-three-headers.ppl"_s);
    // Both finders share one signature, so one function pointer serves either kind of row.
    const auto find = rule == u"view"_s ? results::findBlockForView : results::findBlockForReview;
    QCOMPARE(find(lines, header), qsizetype(line));
}

// n is the test's question count. A block is available only when n question lines and then n
// answer records follow its header before the next section or the end.
void TstResults::blockAt_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("available");
    QTest::addColumn<QStringList>("lines");
    const QStringList math = {u"№1&100% - верно"_s, u"№2&Правильный ответ отсутствует!"_s, u"3;3/4"_s,
                              u"1;Ответ отсутствует!;"_s};
    QTest::newRow("whole block") << u"[15.03.07&Математика->Дроби&2]"_s << 2 << true << math;
    QTest::newRow("fewer lines before the next block")
        << u"[15.03.07&Информатика->Основы HTML&1]"_s << 3 << false << QStringList();
    QTest::newRow("fewer lines before the end") << u"[16.03.07&Математика->Дроби&2]"_s << 2 << false << QStringList();
    QTest::newRow("no header") << u"[17.03.07&Математика->Дроби&2]"_s << 2 << false << QStringList();
    // The block under 16.03.07 holds two lines. With n=1 they read as one question line and one
    // answer record, so a block is split by count alone.
    QTest::newRow("a test of one question")
        << u"[16.03.07&Математика->Дроби&2]"_s << 1 << true << QStringList{u"№1&100% - верно"_s, u"3;3/4"_s};
}

void TstResults::blockAt()
{
    QFETCH(QString, header);
    QFETCH(int, n);
    QFETCH(bool, available);
    QFETCH(QStringList, lines);
    const QStringList record = textfile::readLines(kData + u"record-short-block.ppl"_s);
    const std::optional<results::ResultBlock> block =
        results::blockAt(record, results::findBlockForView(record, header), n);
    // An unavailable block gives no value at all, never a shorter list.
    QCOMPARE(block.has_value(), available);
    if (block)
        QCOMPARE(block->questionLines + block->answerRecords, lines);
}

void TstResults::questionCount_data()
{
    QTest::addColumn<QString>("test");
    QTest::addColumn<int>("count"); // -1: refused
    QTest::newRow("standard: cntV") << kInfTest << 3;
    QTest::newRow("dynamic: countView") << u"Физика&&Оптика(1).tst"_s << 2;
    QTest::newRow("not a number") << u"count-not-a-number.tst"_s << -1;
}

void TstResults::questionCount()
{
    QFETCH(QString, test);
    QFETCH(int, count);
    // Loads the test straight from the fixture folder; no root is needed.
    const TTest loaded = testfile::load(kData + u"Tests/"_s + test);
    if (count < 0)
        QVERIFY_THROWS_EXCEPTION(UserError, results::blockQuestionCount(loaded));
    else
        QCOMPARE(results::blockQuestionCount(loaded), count);
}

// Each row reads record-short-block.ppl under the header, then checks what the reading kept and
// how many lines it lacked or had over.
void TstResults::readBlock_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("count"); // -1: none known, the block's length tells it
    QTest::addColumn<bool>("found");
    QTest::addColumn<QStringList>("questionLines");
    QTest::addColumn<QStringList>("answerRecords");
    QTest::addColumn<int>("missing");
    QTest::addColumn<int>("extra");
    const QStringList math = {u"№1&100% - верно"_s, u"№2&Правильный ответ отсутствует!"_s};
    const QStringList mathAnswers = {u"3;3/4"_s, u"1;Ответ отсутствует!;"_s};
    QTest::newRow("whole block") << u"[15.03.07&Математика->Дроби&2]"_s << 2 << true << math << mathAnswers << 0 << 0;
    QTest::newRow("count from the block")
        << u"[15.03.07&Математика->Дроби&2]"_s << -1 << true << math << mathAnswers << 0 << 0;
    // Example: four lines with count 1 give the first line as the question line, the second
    // (itself a question line) as the answer record, and 4 − 2 = 2 extra lines.
    QTest::newRow("longer than the test") << u"[15.03.07&Математика->Дроби&2]"_s << 1 << true << math.mid(0, 1)
                                          << QStringList{u"№2&Правильный ответ отсутствует!"_s} << 0 << 2;
    // What a short block holds is kept, up to the next section; what it lacks is counted.
    QTest::newRow("short before the next block")
        << u"[15.03.07&Информатика->Основы HTML&1]"_s << 3 << true
        << QStringList{u"№1&100% - верно"_s, u"5;Париж - верно;"_s} << QStringList() << 4 << 0;
    // In the row before, two lines held against the six that count 3 needs leave 4 missing; here,
    // two lines held against the four that count 2 needs leave 2 missing.
    QTest::newRow("short before the end") << u"[16.03.07&Математика->Дроби&2]"_s << 2 << true
                                          << QStringList{u"№1&100% - верно"_s, u"3;3/4"_s} << QStringList() << 2 << 0;
    QTest::newRow("no header") << u"[17.03.07&Математика->Дроби&2]"_s << 2 << false << QStringList() << QStringList()
                               << 0 << 0;
}

// -1 becomes std::nullopt, and then the block's length gives the count: its four lines read as two
// questions.
void TstResults::readBlock()
{
    QFETCH(QString, header);
    QFETCH(int, count);
    QFETCH(bool, found);
    QFETCH(QStringList, questionLines);
    QFETCH(QStringList, answerRecords);
    QFETCH(int, missing);
    QFETCH(int, extra);
    const results::Record record(textfile::readLines(kData + u"record-short-block.ppl"_s));
    const results::BlockReading reading = record.readBlock(
        header, count >= 0 ? std::optional<int>(count) : std::nullopt, results::BlockSearch::LastContaining);
    QCOMPARE(reading.found, found);
    QCOMPARE(reading.questionLines, questionLines);
    QCOMPARE(reading.answerRecords, answerRecords);
    QCOMPARE(reading.missingLines(), qsizetype(missing));
    QCOMPARE(reading.extraLines(), qsizetype(extra));
    // A reader that needs every answer gets the block only when nothing is missing, and then the
    // same lines as blockAt.
    const std::optional<results::ResultBlock> whole = reading.whole();
    // Extra lines do not stop whole(), as the longer-than-the-test row shows; only a missing line
    // or a missing header does.
    QCOMPARE(whole.has_value(), found && missing == 0);
    // Only with a known count, since blockAt needs one; then whole() must equal blockAt's result
    // line for line.
    if (count >= 0)
        QCOMPARE(whole, results::blockAt(record.lines(), results::findBlockForView(record.lines(), header), count));
}

// Follows the viewer's path for one entry: pick the entry, read its values, find its test under
// Tests, take the question count from the test, then read the block with that count. Entry 2, the
// later one, has 33 percent, and its block is kLaterBlock, split 3 and 3.
void TstResults::readingShowsLaterBlock()
{
    makeRoot(u"record-same-topic-twice.ppl"_s);
    const results::Record record = results::Record::read(m_record);
    const int entry = record.entryForView(u"15.03.07"_s, kTopic);
    QCOMPARE(entry, 2);
    const results::Entry values = record.entry(u"15.03.07"_s, entry);
    QCOMPARE(values.percentOr0(), 33);
    // value_or(QString()) covers an entry that names no test file; here the entry names kInfTest.
    const QString testPath = results::testPath(m_root, values.testFile.value_or(QString()));
    QCOMPARE(testPath, m_root + u"/Tests/"_s + kInfTest);
    const int count = results::blockQuestionCount(testfile::load(testPath));
    QCOMPARE(count, 3);
    const results::BlockReading reading = record.readBlock(results::blockHeader(u"15.03.07"_s, kTopic, u"1"_s), count,
                                                           results::BlockSearch::LastContaining);
    QVERIFY(reading.complete());
    QCOMPARE(reading.questionLines, kLaterBlock.mid(0, 3));
    QCOMPARE(reading.answerRecords, kLaterBlock.mid(3));
}

// The variant is given as " 1 " with blanks and still matches; the review picks entry 1, with mark
// 4 and its block's three answer records.
void TstResults::serverReviewTakesLastEntry()
{
    makeRoot(u"record-three-headers.ppl"_s);
    const results::EntryResults review = results::serverReview(m_root, m_record, u"15.03.07"_s, u" 1 "_s);
    QCOMPARE(review.entry, 1);
    QCOMPARE(review.values.mark, std::optional<QString>(u"4"_s));
    QVERIFY(review.block);
    QCOMPARE(review.block->answerRecords, (QStringList{u"1;a"_s, u"2;b"_s, u"3;c"_s}));

    // No entries today: nothing to show and no test to read.
    const results::EntryResults none = results::serverReview(m_root, m_record, u"16.03.07"_s, u"1"_s);
    QCOMPARE(none.entry, 0);
    QVERIFY(!none.block);
}

void TstResults::unavailableBlocksAreNeverOtherLines()
{
    makeRoot(u"record-no-block.ppl"_s);
    // Reads the record afresh and reads the block under the 15.03.07 header of the given topic and
    // variant, with an explicit count.
    const auto reading = [&](const QString &topic, const QString &variant, int count) {
        return results::Record::read(m_record).readBlock(results::blockHeader(u"15.03.07"_s, topic, variant), count,
                                                         results::BlockSearch::LastContaining);
    };
    // Filed without a result: no header, so no lines at all, never the record's first lines.
    const results::Record record = results::Record::read(m_record);
    QCOMPARE(record.entryForView(u"15.03.07"_s, u"Математика->Дроби"_s), 1);
    // No percent on entry 1 is what shows it was filed without a result.
    QVERIFY(!record.entry(u"15.03.07"_s, 1).percent);
    const results::BlockReading noBlock = reading(u"Математика->Дроби"_s, u"2"_s, 2);
    QVERIFY(!noBlock.found);
    QVERIFY(noBlock.questionLines.isEmpty() && noBlock.answerRecords.isEmpty());
    QVERIFY(!noBlock.whole());

    // A test that now has more questions than the block holds.
    QVERIFY(putLines(m_root + u"/Tests/"_s + kInfTest, {u"<Conf>"_s, u"=:cntV"_s, u"7"_s, u"End <Conf>"_s}));
    const int seven = results::blockQuestionCount(testfile::load(m_root + u"/Tests/"_s + kInfTest));
    QCOMPARE(seven, 7);
    // Found but short: the block's six lines fall short of the 14 that 7 questions need, so
    // missingLines() is above zero and whole() gives nothing.
    const results::BlockReading shortBlock = reading(kTopic, u"1"_s, seven);
    QVERIFY(shortBlock.found);
    QVERIFY(shortBlock.missingLines() > 0);
    QVERIFY(!shortBlock.whole());

    // A deleted test file is a clear error; a name with a folder in it is refused.
    QVERIFY(QFile::remove(m_root + u"/Tests/"_s + kInfTest));
    // Once the file is deleted, loading the test throws a UserError.
    QVERIFY_THROWS_EXCEPTION(UserError, testfile::load(results::testPath(m_root, kInfTest)));
    // testPath itself refuses a name that leads out of Tests.
    QVERIFY_THROWS_EXCEPTION(UserError, results::testPath(m_root, u"../../secret.tst"_s));
}

// A question line splits at its first & only, so the result keeps any later &, and a line without
// & is all result. An answer record splits at its first ; into a question number and the rest, and
// gives nothing when the number part is not a number.
void TstResults::lineCells()
{
    const results::QuestionCells cells = results::splitQuestionLine(u"№2&50% - верно&x"_s);
    QCOMPARE(cells.number, u"№2"_s);
    QCOMPARE(cells.result, u"50% - верно&x"_s);
    QCOMPARE(results::splitQuestionLine(u"без разделителя"_s).result, u"без разделителя"_s);
    const std::optional<results::AnswerCells> answer = results::splitAnswerRecord(u"7;CSS;HTML;JS;"_s);
    QVERIFY(answer);
    QCOMPARE(answer->question, 7);
    QCOMPARE(answer->answer, u"CSS;HTML;JS;"_s);
    QVERIFY(!results::splitAnswerRecord(u"x;ответ"_s));
}

// Builds one class with two records, a card and a date list. Beside it are folders and a file that
// must not count as classes: a folder without a date list, a folder with a point in its name, and
// a plain file.
void TstResults::listing()
{
    makeRoot(u"record-same-topic-twice.ppl"_s);
    QVERIFY(QFile::copy(kData + u"record-no-block.ppl"_s, m_class + u"/Анна Сидорова.ppl"_s));
    QVERIFY(putLines(results::dateListPath(m_class), {u"15.03.07"_s}));
    QVERIFY(putLines(m_class + u"/Иван Петров.ipc"_s, {u"[info]"_s}));
    // Not classes: no date list, a point in the name, a file.
    QVERIFY(QDir().mkpath(results::pupilsFolder(m_root) + u"/6Б"_s));
    QVERIFY(QDir().mkpath(results::pupilsFolder(m_root) + u"/old.5"_s));
    QVERIFY(putLines(results::pupilsFolder(m_root) + u"/old.5/date.lst"_s, {u"15.03.07"_s}));
    QVERIFY(putLines(results::pupilsFolder(m_root) + u"/tmp.lst"_s, {u"5А"_s}));

    // Only 5А is a folder with a date list and no point in its name.
    QCOMPARE(results::listClasses(m_root), QStringList{u"5А"_s});
    // Only .ppl files are records, so the card Иван Петров.ipc is left out; the test expects
    // Анна's record before Иван's.
    QCOMPARE(results::recordFiles(m_class), (QStringList{u"Анна Сидорова.ppl"_s, u"Иван Петров.ppl"_s}));
    // The topics of all records on the date, each named once, although Иван's record holds the
    // HTML topic twice and Анна's holds it as well.
    QCOMPARE(results::topicsOnDate(m_class, u"15.03.07"_s), (QStringList{u"Математика->Дроби"_s, kTopic}));
    QVERIFY(results::topicsOnDate(m_class, u"16.03.07"_s).isEmpty());
    // The whole tree, each record read once: a date without topics stays a leaf.
    QVERIFY(putLines(results::dateListPath(m_class), {u"15.03.07"_s, u"16.03.07"_s}));
    // A listed date without any entry still appears, with an empty topic list.
    QCOMPARE(results::storeTree(m_root),
             (QList<results::TreeClass>{
                 {u"5А"_s, {{u"15.03.07"_s, {u"Математика->Дроби"_s, kTopic}}, {u"16.03.07"_s, {}}}}}));

    // The entries of a topic, record by record.
    struct Row
    {
        results::PupilName name;
        results::Entry entry;
    };
    // Collects every entry of the topic on 15.03.07, record by record in recordFiles order, with
    // the pupil's name split from the file name.
    const auto pupilsOnTopic = [&](const QString &topic) {
        QList<Row> rows;
        for (const QString &file : results::recordFiles(m_class))
            for (const results::Entry &entry :
                 results::Record::read(m_class + u'/' + file).entriesOfTopic(u"15.03.07"_s, topic))
                rows.append({results::splitRecordName(file), entry});
        return rows;
    };
    // Three rows: Анна's HTML entry (her entry 2), then Иван's two entries, with marks 4 and 2 in
    // filing order.
    const QList<Row> rows = pupilsOnTopic(kTopic);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].name, (results::PupilName{u"Анна"_s, u"Сидорова"_s}));
    QCOMPARE(rows[0].entry.number, 2);
    QCOMPARE(rows[1].name, (results::PupilName{u"Иван"_s, u"Петров"_s}));
    QCOMPARE(rows[1].entry.mark, std::optional<QString>(u"4"_s));
    QCOMPARE(rows[2].entry.mark, std::optional<QString>(u"2"_s));
    // Filed without a result: no mark to show.
    QVERIFY(!pupilsOnTopic(u"Математика->Дроби"_s).value(0).entry.mark);
}

// The card shares the record's base name, with .ipc. removeRecord deletes only the .ppl, and
// reports false once there is nothing left to delete.
void TstResults::removePupilKeepsCard()
{
    makeRoot(u"record-no-block.ppl"_s);
    const QString card = results::cardPathOf(m_record);
    QVERIFY(putLines(card, {u"[info]"_s, u"otch=Сергеевич"_s}));
    QVERIFY(results::removeRecord(m_record));
    QVERIFY(!QFileInfo::exists(m_record));
    QVERIFY(QFileInfo::exists(card));
    QVERIFY(!results::removeRecord(m_record));
}

// Sets up a class with nested folders and a file beside the class folders, then checks that
// removal takes the whole class tree and nothing else.
void TstResults::removeClass()
{
    makeRoot(u"record-no-block.ppl"_s);
    QVERIFY(QDir().mkpath(m_class + u"/вложенная/ещё"_s));
    QVERIFY(putLines(m_class + u"/вложенная/ещё/файл.txt"_s, {u"x"_s}));
    QVERIFY(putLines(results::pupilsFolder(m_root) + u"/6Б.ppl"_s, {u"соседний файл"_s}));
    // Nothing but one class folder of Pupils is ever removed.
    for (const QString &name : {u""_s, u".."_s, u"5А/.."_s, u"../Pupils"_s, u"8.Г"_s})
        QVERIFY_THROWS_EXCEPTION(UserError, results::removeClass(m_root, name));
    // After the refused names, Pupils itself still exists.
    QVERIFY(QFileInfo::exists(results::pupilsFolder(m_root)));
    // Removes 5А with everything nested in it; the sibling file 6Б.ppl stays.
    results::removeClass(m_root, u"5А"_s);
    QVERIFY(!QFileInfo::exists(m_class));
    QVERIFY(QFileInfo::exists(results::pupilsFolder(m_root) + u"/6Б.ppl"_s));

    try {
        results::removeClass(m_root, u"5А"_s);
        QFAIL("a missing class folder was removed");
    } catch (const UserError &e) {
        // The error names the missing folder by its native path, after Error -> Not dir: .
        QCOMPARE(e.message(), u"Error -> Not dir: "_s + QDir::toNativeSeparators(m_class));
    }
}

// The card sits beside the record as .ipc and the photo as .bmp, both with the record's base name.
void TstResults::cardRoundTrip()
{
    QVERIFY(QDir().mkpath(m_class));
    const QString cardFile = results::cardPathOf(m_record);
    QCOMPARE(cardFile, m_class + u"/Иван Петров.ipc"_s);
    QCOMPARE(results::photoPathOf(m_record), m_class + u"/Иван Петров.bmp"_s);

    // The expected file holds no first name or surname. It starts with otch under [info], keeps
    // its keys in a fixed order, and still writes the empty email as email=.
    results::TPupil card{u"Иван"_s,       u"Петров"_s, u"Сергеевич"_s,      u"5 А"_s, u""_s, u"ул. Садовая, 5"_s,
                         u"12.04.1996"_s, QString(),   u"староста класса"_s};
    results::writeCard(cardFile, card, u"/фото/Иван Петров.bmp"_s);
    const QByteArray expected =
        crlf({u"[info]"_s, u"otch=Сергеевич"_s, u"klass=5 А"_s, u"date=12.04.1996"_s, u"email="_s,
              u"adress=ул. Садовая, 5"_s, u"note=староста класса"_s, u"foto=/фото/Иван Петров.bmp"_s});
    QCOMPARE(fileBytes(cardFile), expected);

    // Read back: the names are the record's, the class the folder's; without a foto the earlier one stays.
    std::optional<results::TPupil> read = results::readCard(cardFile, {u"Иван"_s, u"Петров"_s}, u"5А"_s);
    QVERIFY(read);
    // On reading, the class comes from the folder, 5А, not from the written 5 А, and the photo
    // path comes from foto.
    card.klass = u"5А"_s;
    card.photoPath = u"/фото/Иван Петров.bmp"_s;
    QCOMPARE(*read, card);
    read->note = u"перевёлся"_s;
    // Writing with std::nullopt keeps the earlier foto line while the changed note is stored.
    results::writeCard(cardFile, *read, std::nullopt);
    QCOMPARE(IniSnapshot(cardFile).value(u"info"_s, u"foto"_s), u"/фото/Иван Петров.bmp"_s);
    QCOMPARE(IniSnapshot(cardFile).value(u"info"_s, u"note"_s), u"перевёлся"_s);
    // A card that does not exist reads as no value.
    QVERIFY(!results::readCard(m_class + u"/Анна Сидорова.ipc"_s, {u"Анна"_s, u"Сидорова"_s}, u"5А"_s));
}

// mean is what overallMean returns, compared as an int, with -1 where it returns none.
void TstResults::overallMean_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("mean"); // -1: none
    QTest::newRow("every date and topic once") << u"record-mean-two-dates.ppl"_s << 65;
    QTest::newRow("no percentages") << u"record-mean-none.ppl"_s << -1;
    QTest::newRow("no record") << QString() << -1;
    QTest::newRow("a percentage not a number is skipped") << u"record-mean-not-a-number.ppl"_s << 66;
}

void TstResults::overallMean()
{
    QFETCH(QString, fixture);
    QFETCH(int, mean);
    // Always makes the folders first, so the no-record row has a class folder but no record.
    makeRoot();
    // For record-mean-none.ppl, the record is written here: one date with one topic and no
    // percentage at all.
    if (fixture == u"record-mean-none.ppl"_s)
        QVERIFY(putLines(m_record, {u"[15.03.07]"_s, u"cntthm=1"_s, u"thema1=Математика->Дроби"_s}));
    else if (!fixture.isEmpty())
        makeRoot(fixture);
    // value_or(-1) turns no mean into -1 to match the data.
    QCOMPARE(results::overallMean(m_record).value_or(-1), mean);
}

// Writes a 66-percent result with three question lines and three answer records, checks the bytes
// against a fixture file, and reads it back equal. A result whose question lines and answer
// records differ in number is refused.
void TstResults::resultFileRoundTrip()
{
    const QString path = m_dir->filePath(results::resultFileName(u"Иван"_s, u"Петров"_s));
    const results::ResultFile result{
        66,
        {results::questionLine(1, u"100% - верно"_s), results::questionLine(2, u"Правильный ответ отсутствует!"_s),
         results::questionLine(3, u"100% - верно"_s)},
        {results::answerRecord(5, u"Париж - верно;"_s), results::answerRecord(7, u"CSS;HTML;JS;"_s),
         results::answerRecord(9, u"ПРИМЕР"_s)}};
    results::writeResultFile(path, result);
    QCOMPARE(fileBytes(path), fileBytes(kData + u"result-66-three-questions.rst"_s));
    QCOMPARE(results::readResultFile(path), result);
    // One question line and no answer record, so the write throws.
    QVERIFY_THROWS_EXCEPTION(UserError, results::writeResultFile(path, results::ResultFile{50, {u"№1&x"_s}, {}}));
}

// Each file must make readResultFile throw a UserError: an empty file, a percentage that is not a
// number or is 101, and a question line with no answer record after it.
void TstResults::malformedResultFile_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QStringList();
    QTest::newRow("percent not a number") << QStringList{u"шестьдесят"_s};
    QTest::newRow("percent above 100") << QStringList{u"101"_s};
    QTest::newRow("a question line without its answer") << QStringList{u"50"_s, u"№1&x"_s};
}

void TstResults::malformedResultFile()
{
    QFETCH(QStringList, lines);
    // Named the way resultFileName names Петров Иван's file, surname first.
    const QString path = m_dir->filePath(u"Петров Иван.rst"_s);
    QVERIFY(putLines(path, lines));
    QVERIFY_THROWS_EXCEPTION(UserError, results::readResultFile(path));
}

// The lock lives in a file beside the record, named as the record plus .lock, for as long as the
// RecordLock object lives.
void TstResults::lockIsTakenAndReleased()
{
    makeRoot(u"record-no-block.ppl"_s);
    const QString lockFile = results::RecordLock::lockFilePath(m_record);
    QCOMPARE(lockFile, m_record + u".lock"_s);
    {
        const results::RecordLock outer(m_record);
        QVERIFY(QFileInfo::exists(lockFile));
        {
            // The holder may call the store's own locked changes.
            const results::RecordLock inner(m_record, 0);
            // Locks taken again by the same holder, here the zero-wait inner lock and setMark's
            // own, do not block; setMark returns entry 2.
            QCOMPARE(results::setMark(m_record, u"15.03.07"_s, kTopic, u"3"_s), 2);
        }
        // Ending the inner lock leaves the file, since outer still holds the lock.
        QVERIFY(QFileInfo::exists(lockFile));
    }
    QVERIFY(!QFileInfo::exists(lockFile));
    // The lock file is no record.
    QCOMPARE(results::recordFiles(m_class), QStringList{u"Иван Петров.ppl"_s});
}

// While another process holds the lock, a lock with a 300 wait throws after at least 250 ms and
// the record stays as it was. Once the other process lets go, a zero-wait lock succeeds.
void TstResults::lockHeldByAnotherProcess()
{
    makeRoot(u"record-no-block.ppl"_s);
    const QByteArray before = fileBytes(m_record);
    {
        LockHolder other(m_record);
        QVERIFY(other.waitLocked());
        QElapsedTimer waited;
        waited.start();
        // The second argument is how long to wait; the elapsed check below shows it is taken in
        // milliseconds.
        QVERIFY_THROWS_EXCEPTION(UserError, results::RecordLock(m_record, 300));
        QVERIFY(waited.elapsed() >= 250);
        QCOMPARE(fileBytes(m_record), before);
        other.release();
        const results::RecordLock mine(m_record, 0);
    }
    {
        // A holder that died leaves its lock file behind; it is taken over, not waited for.
        LockHolder crashed(m_record);
        QVERIFY(crashed.waitLocked());
        crashed.crash();
        // The killed holder's lock file is still there, yet setMark, which locks the record, goes
        // through and reports entry 2.
        QVERIFY(QFileInfo::exists(results::RecordLock::lockFilePath(m_record)));
        QCOMPARE(results::setMark(m_record, u"15.03.07"_s, kTopic, u"5"_s), 2);
    }
    {
        // A program killed while it removed a dead holder's lock leaves that lock and an empty guard
        // file beside it: once the guard is clearly old (but long before Qt's own stale time), both
        // are taken over.
        LockHolder crashed(m_record);
        QVERIFY(crashed.waitLocked());
        crashed.crash();
        // The guard's name is the lock file's name plus .rmlock; it is left empty and dated five
        // seconds back.
        QFile guard(results::RecordLock::lockFilePath(m_record) + u".rmlock"_s);
        QVERIFY(guard.open(QIODevice::WriteOnly));
        QVERIFY(guard.setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime));
        guard.close();
        QCOMPARE(results::setMark(m_record, u"15.03.07"_s, kTopic, u"4"_s), 2);
        // Taking the lock over also removed the guard.
        QVERIFY(!guard.exists());
    }
}

// LockHolder starts this same executable with --hold-lock, so each child run enters here too; main
// hands everything to lockholder::main with this test class.
int main(int argc, char *argv[])
{
    return lockholder::main<TstResults>(argc, argv);
}

#include "tst_results.moc"
