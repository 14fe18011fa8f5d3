// Tests of results intake: filing into the store byte for byte, marks, and keeping what cannot be filed.
#include "server/intake.h"

#include "shared/cp1251.h"
#include "shared/ini.h"
#include "shared/results.h"
#include "shared/textfile.h"

#include "../support/bytes.h"
#include "../support/lockholder.h"

#include <QtTest>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString kData = QStringLiteral(TEST_DATA_DIR "/results/");
const QString kDate = u"15.03.07"_s;
const QString kInfTest = u"Информатика&&Основы HTML(1).tst"_s;
const QString kMathTest = u"Математика&&Дроби(2).tst"_s;

// Every file under the folder, relative to it.
QStringList filesUnder(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(folder).relativeFilePath(it.next()));
    out.sort();
    return out;
}

} // namespace

class TstIntake : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void topicText_data();
    void topicText();

    void workedExample();
    void marks_data();
    void marks();
    void sameTopicTwiceOnOneDate();
    void missingResultFileFilesTheEntryOnly();
    void unfiledResultIsKept_data();
    void unfiledResultIsKept();
    void keptUnderANumberedNameWhenTaken();
    void namesStayInsidePupils_data();
    void namesStayInsidePupils();
    void lockedRecordIsNotTouched();

private:
    // Petrov's upload of the fixture, as received into the root.
    server::IntakeRequest upload(const QString &fixture, const QString &testFile, const QString &variant);
    QString record() const { return m_root + u"/Pupils/5А/Иван Петров.ppl"_s; }
    QString received() const { return m_root + u"/Петров Иван.rst"_s; }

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

server::IntakeRequest TstIntake::upload(const QString &fixture, const QString &testFile, const QString &variant)
{
    if (!fixture.isEmpty()) {
        QFile::remove(received());
        if (!QFile::copy(kData + fixture, received()))
            qFatal("fixture missing: %s", qPrintable(fixture));
        QFile::setPermissions(received(), QFile::ReadOwner | QFile::WriteOwner);
    }
    server::IntakeRequest request;
    request.root = m_root;
    request.recordDate = kDate;
    request.firstName = u"Иван"_s;
    request.surname = u"Петров"_s;
    request.variant = variant;
    request.klass = u"5А"_s;
    request.testFileName = testFile;
    request.scale = MarkScale::defaultScale();
    request.receivedFile = received();
    return request;
}

void TstIntake::topicText_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("topic");
    QTest::newRow("category path and name") << kInfTest << u"Информатика->Основы HTML"_s;
    QTest::newRow("folder dropped") << u"/srv/Tests/Математика&&Алгебра&&Дроби(2).tst"_s
                                    << u"Математика->Алгебра->Дроби"_s;
    QTest::newRow("no variant") << u"Дроби.tst"_s << u"Дроби"_s;
    // The count is the position of ")", not the length of the variant: text after it goes too.
    QTest::newRow("text after the variant") << u"A(1)B.tst"_s << u"A"_s;
    QTest::newRow("variant first") << u"(1)Тест.tst"_s << u"Тест"_s;
    QTest::newRow("no closing parenthesis") << u"Тест(1.tst"_s << u"Тест(1"_s;
}

void TstIntake::topicText()
{
    QFETCH(QString, fileName);
    QFETCH(QString, topic);
    QCOMPARE(server::topicText(fileName), topic);
}

void TstIntake::workedExample()
{
    server::IntakeOutcome first = server::fileResult(upload(u"result-66-three-questions.rst"_s, kInfTest, u"1"_s));
    QVERIFY2(first.error.isEmpty(), qPrintable(first.error));
    QVERIFY(first.filed);
    QCOMPARE(first.entry, 1);
    QCOMPARE(first.mark, u"4"_s);
    QVERIFY(first.keptAt.isEmpty());
    QVERIFY(!first.logLines.isEmpty());
    QCOMPARE(testbytes::fileBytes(record()), testbytes::fileBytes(kData + u"worked-example-first.ppl"_s));
    QCOMPARE(testbytes::fileBytes(m_root + u"/Pupils/5А/date.lst"_s),
             testbytes::fileBytes(kData + u"worked-example-date.lst"_s));
    QVERIFY(!QFileInfo::exists(received()));

    // The second test of the day, typed with blanks around the class and the variant.
    server::IntakeRequest second = upload(u"result-40-two-questions.rst"_s, kMathTest, u" 2 "_s);
    second.klass = u"  5А "_s;
    const server::IntakeOutcome outcome = server::fileResult(second);
    QVERIFY2(outcome.filed, qPrintable(outcome.error));
    QCOMPARE(outcome.entry, 2);
    QCOMPARE(outcome.mark, u"3"_s);
    QCOMPARE(testbytes::fileBytes(record()), testbytes::fileBytes(kData + u"worked-example-second.ppl"_s));
    QCOMPARE(testbytes::fileBytes(m_root + u"/Pupils/5А/date.lst"_s),
             testbytes::fileBytes(kData + u"worked-example-date.lst"_s));
    QCOMPARE(QDir(m_root + u"/Pupils"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{u"5А"_s});
    QVERIFY(!QFileInfo::exists(m_root + u"/Unfiled"_s));
}

void TstIntake::marks_data()
{
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("mark");
    QTest::newRow("0 gives 1") << u"0"_s << u"1"_s;
    QTest::newRow("a shared bound gives the higher mark") << u"40"_s << u"3"_s;
    QTest::newRow("66") << u"66"_s << u"4"_s;
    QTest::newRow("100") << u"100"_s << u"5"_s;
}

void TstIntake::marks()
{
    QFETCH(QString, percent);
    QFETCH(QString, mark);
    QStringList lines = textfile::readLines(kData + u"result-66-three-questions.rst"_s);
    lines[0] = percent;
    textfile::writeLines(received(), lines);
    const server::IntakeOutcome outcome = server::fileResult(upload({}, kInfTest, u"1"_s));
    QVERIFY2(outcome.filed, qPrintable(outcome.error));
    QCOMPARE(outcome.mark, mark);
    const IniSnapshot filed(record());
    QCOMPARE(filed.value(kDate, u"true1"_s), percent);
    QCOMPARE(filed.value(kDate, u"ball1"_s), mark);
}

void TstIntake::sameTopicTwiceOnOneDate()
{
    QVERIFY(server::fileResult(upload(u"result-66-three-questions.rst"_s, kInfTest, u"1"_s)).filed);
    QStringList later = textfile::readLines(kData + u"result-66-three-questions.rst"_s);
    later[0] = u"33"_s;
    later[4] = u"5;Рим - неправильно;Ответ отсутствует!;"_s;
    textfile::writeLines(received(), later);
    const server::IntakeOutcome outcome = server::fileResult(upload({}, kInfTest, u"1"_s));
    QVERIFY(outcome.filed);
    QCOMPARE(outcome.entry, 2);

    const QString topic = u"Информатика->Основы HTML"_s;
    const QString header = results::blockHeader(kDate, topic, u"1"_s);
    QCOMPARE(textfile::readLines(record()).count(header), 2);
    // The view shows the later block.
    const results::EntryResults view = results::journalView(m_root, record(), kDate, topic, u"1"_s);
    QCOMPARE(view.entry, 2);
    QVERIFY(view.block);
    QCOMPARE(view.block->answerRecords.first(), later[4]);

    // Removal takes the first entry (the last moves into its place) and the later block.
    QVERIFY(results::removeEntry(record(), kDate, topic, u"1"_s));
    const IniSnapshot after(record());
    QCOMPARE(after.value(kDate, u"cntthm"_s), u"1"_s);
    QCOMPARE(after.value(kDate, u"true1"_s), u"33"_s);
    QVERIFY(!after.contains(kDate, u"thema2"_s));
    const QStringList lines = textfile::readLines(record());
    QCOMPARE(lines.count(header), 1);
    QCOMPARE(lines.last(), u"9;ПРИМЕР"_s);
    QVERIFY(lines.contains(u"5;Париж - верно;"_s));
    QVERIFY(!lines.contains(later[4]));
}

void TstIntake::missingResultFileFilesTheEntryOnly()
{
    const server::IntakeOutcome outcome = server::fileResult(upload({}, kInfTest, u"1"_s));
    QVERIFY(outcome.filed);
    QCOMPARE(outcome.entry, 1);
    QVERIFY(outcome.mark.isEmpty());
    QVERIFY(outcome.keptAt.isEmpty());
    QCOMPARE(testbytes::fileBytes(record()),
             textfile::joinLines({u"[15.03.07]"_s, u"cntthm=1"_s, u"thema1=Информатика->Основы HTML"_s, u"var1=1"_s,
                                  u"nftest1=Информатика&&Основы HTML(1).tst"_s},
                                 u"expected"_s));
    QCOMPARE(results::readDates(m_root + u"/Pupils/5А"_s), QStringList{kDate});
}

void TstIntake::unfiledResultIsKept_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("klass");
    QTest::addColumn<QString>("testFile");
    QTest::addColumn<QString>("setup");      // what stands in the way
    QTest::addColumn<QString>("errorStart"); // of the outcome's error
    QTest::addColumn<QStringList>("record"); // lines, empty when no record may exist

    const QString rst = u"result-66-three-questions.rst"_s;
    const QString noFolder = u"Невозможно создать папку "_s;
    QTest::newRow("no Pupils folder") << rst << u"5А"_s << kInfTest << u"no pupils"_s << noFolder << QStringList();
    QTest::newRow("a file where the class folder goes")
        << rst << u"5А"_s << kInfTest << u"file as class"_s << noFolder << QStringList();
    QTest::newRow("test no longer loaded")
        << rst << u"5А"_s << QString() << QString() << u"Тест этого варианта больше не загружен"_s << QStringList();
    const QStringList entry = {u"[15.03.07]"_s, u"cntthm=1"_s, u"thema1=Информатика->Основы HTML"_s, u"var1=1"_s,
                               u"nftest1=Информатика&&Основы HTML(1).tst"_s};
    QTest::newRow("percentage not a whole number")
        << u"result-percent-not-a-number.rst"_s << u"5А"_s << kInfTest << QString()
        << u"Первая строка файла результата"_s << entry + QStringList{u"true1=шестьдесят"_s};
    QTest::newRow("result line that would open a section")
        << u"result-line-opens-section.rst"_s << u"5А"_s << kInfTest << QString()
        << u"Строки ответов в файле результата"_s << entry + QStringList{u"true1=66"_s, u"ball1=4"_s};
}

void TstIntake::unfiledResultIsKept()
{
    QFETCH(QString, fixture);
    QFETCH(QString, klass);
    QFETCH(QString, testFile);
    QFETCH(QString, setup);
    QFETCH(QString, errorStart);
    QFETCH(QStringList, record);
    if (setup == u"no pupils"_s)
        QVERIFY(QDir(m_root + u"/Pupils"_s).removeRecursively());
    if (setup == u"file as class"_s)
        textfile::writeLines(m_root + u"/Pupils/5А"_s, {u"не папка"_s});

    server::IntakeRequest request = upload(fixture, testFile, u"1"_s);
    request.klass = klass;
    const QByteArray bytes = testbytes::fileBytes(received());
    const server::IntakeOutcome outcome = server::fileResult(request);
    QVERIFY(!outcome.filed);
    QVERIFY2(outcome.error.startsWith(errorStart), qPrintable(outcome.error));
    QCOMPARE(outcome.keptAt, m_root + u"/Unfiled/Петров Иван.rst"_s);
    QVERIFY(outcome.logLines.join(u'\n').contains(QDir::toNativeSeparators(outcome.keptAt)));
    QVERIFY(!QFileInfo::exists(received()));
    QCOMPARE(testbytes::fileBytes(outcome.keptAt), bytes);
    if (record.isEmpty())
        QVERIFY(!QFileInfo::exists(this->record()));
    else
        QCOMPARE(testbytes::fileBytes(this->record()), textfile::joinLines(record, u"expected"_s));
}

void TstIntake::keptUnderANumberedNameWhenTaken()
{
    QVERIFY(QDir(m_root + u"/Pupils"_s).removeRecursively());
    const server::IntakeOutcome first =
        server::fileResult(upload(u"result-66-three-questions.rst"_s, kInfTest, u"1"_s));
    const server::IntakeOutcome second =
        server::fileResult(upload(u"result-40-two-questions.rst"_s, kMathTest, u"2"_s));
    QCOMPARE(first.keptAt, m_root + u"/Unfiled/Петров Иван.rst"_s);
    QCOMPARE(second.keptAt, m_root + u"/Unfiled/Петров Иван (2).rst"_s);
    QCOMPARE(testbytes::fileBytes(first.keptAt), testbytes::fileBytes(kData + u"result-66-three-questions.rst"_s));
    QCOMPARE(testbytes::fileBytes(second.keptAt), testbytes::fileBytes(kData + u"result-40-two-questions.rst"_s));
}

void TstIntake::namesStayInsidePupils_data()
{
    QTest::addColumn<QString>("klass");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("recordFile"); // relative to Pupils
    QTest::newRow("parent folders") << u"../.."_s << u"../Иван"_s << u"../../Петров"_s
                                    << u".._../.._Иван .._.._Петров.ppl"_s;
    QTest::newRow("the class is ..") << u".."_s << u"Иван"_s << u"Петров"_s << u"_/Иван Петров.ppl"_s;
    QTest::newRow("absolute paths") << u"/tmp"_s << u"/etc/passwd"_s << u"\\Петров"_s
                                    << u"_tmp/_etc_passwd _Петров.ppl"_s;
}

void TstIntake::namesStayInsidePupils()
{
    QFETCH(QString, klass);
    QFETCH(QString, firstName);
    QFETCH(QString, surname);
    QFETCH(QString, recordFile);
    server::IntakeRequest request = upload(u"result-66-three-questions.rst"_s, kInfTest, u"1"_s);
    request.klass = klass;
    request.firstName = firstName;
    request.surname = surname;
    const server::IntakeOutcome outcome = server::fileResult(request);
    QVERIFY2(outcome.filed, qPrintable(outcome.error));
    const QString dateList = QFileInfo(recordFile).path() + u"/date.lst"_s;
    QStringList inPupils = {dateList, recordFile};
    inPupils.sort();
    QCOMPARE(filesUnder(m_root + u"/Pupils"_s), inPupils);
    QStringList inRoot = {u"Pupils/"_s + dateList, u"Pupils/"_s + recordFile, u"Tests/"_s + kInfTest,
                          u"Tests/"_s + kMathTest};
    inRoot.sort();
    QCOMPARE(filesUnder(m_root), inRoot);
}

void TstIntake::lockedRecordIsNotTouched()
{
    QVERIFY(server::fileResult(upload(u"result-66-three-questions.rst"_s, kInfTest, u"1"_s)).filed);
    const QByteArray before = testbytes::fileBytes(record());

    QProcess other;
    other.start(QCoreApplication::applicationFilePath(), {u"--hold-lock"_s, record()});
    QVERIFY(other.waitForReadyRead(10000));
    QVERIFY(other.readAll().startsWith("locked"));

    server::IntakeRequest request = upload(u"result-40-two-questions.rst"_s, kMathTest, u"2"_s);
    request.lockWaitMs = 200;
    const server::IntakeOutcome outcome = server::fileResult(request);
    QVERIFY(!outcome.filed);
    QCOMPARE(outcome.entry, 0);
    QVERIFY2(outcome.error.contains(u"занят"_s), qPrintable(outcome.error));
    QCOMPARE(testbytes::fileBytes(record()), before);
    QCOMPARE(testbytes::fileBytes(outcome.keptAt), testbytes::fileBytes(kData + u"result-40-two-questions.rst"_s));

    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(10000));
    QVERIFY(!QFileInfo::exists(results::RecordLock::lockFilePath(record())));
    QVERIFY(server::fileResult(upload(u"result-40-two-questions.rst"_s, kMathTest, u"2"_s)).filed);
    QCOMPARE(testbytes::fileBytes(record()), testbytes::fileBytes(kData + u"worked-example-second.ppl"_s));
}

int main(int argc, char *argv[])
{
    return lockholder::main<TstIntake>(argc, argv);
}

#include "tst_intake.moc"
