// The journal's core against a small fixture store (tests/data/journal/school): the tree, a loaded
// topic, a pupil's results and the changes the teacher makes.
#include "journal/core/browser.h"

#include "shared/ini.h"
#include "shared/record.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include "../support/journalstore.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Two topic names of the school fixture; "->" separates the subject from the topic.
const QString kHtml = u"Информатика->Столицы"_s;
const QString kCities = u"География->Города"_s;

// A copy of the fixture store that a test may change.
class School : public journaltest::StoreCopy
{
public:
    // Each test builds its own School, so files changed in one test never reach another.
    School() : StoreCopy(QStringLiteral(TEST_DATA_DIR "/journal/school")) {}
};

// Returns the first row with this record file and entry number. If none matches it returns a
// default row, whose empty recordFile then fails the caller's comparison.
journal::PupilRow rowOf(const journal::LoadedTopic &loaded, const QString &file, int entry)
{
    for (const journal::PupilRow &row : loaded.rows)
        if (row.recordFile == file && row.entry == entry)
            return row;
    return {};
}

} // namespace

class TstBrowser : public QObject
{
    Q_OBJECT

private slots:
    void markItems_data();
    void markItems();
    void paths();
    void treeShowsClassesDatesAndTopics();
    void loadedTopicListsEveryEntry();
    void switchingTopicKeepsRecordList();
    void pupilResults_data();
    void pupilResults();
    void markGoesToShownEntry();
    void refusedMarkWritesNothing_data();
    void refusedMarkWritesNothing();
    void emptyDateLeavesOtherClasses();
    void classContents();
    void removingTestTakesTheRowsOwnEntry();
    void removingPupilKeepsCard();
    void removingClassNeedsALoadedClass();
};

// markItems counts down from the setting to 1, and only the low byte counts: 258 is 0x102, so 2
// gives "2","1". A setting of 0 gives no items.
void TstBrowser::markItems_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("five") << 5 << QStringList{u"5"_s, u"4"_s, u"3"_s, u"2"_s, u"1"_s};
    QTest::newRow("none") << 0 << QStringList{};
    QTest::newRow("low byte of 258") << 258 << QStringList{u"2"_s, u"1"_s};
}

void TstBrowser::markItems()
{
    QFETCH(int, setting);
    QFETCH(QStringList, items);
    QCOMPARE(journal::markItems(setting), items);
}

void TstBrowser::paths()
{
    // The trailing slash is ignored. A folder named Pupils is taken as the program folder, and its
    // parent becomes the root.
    const journal::JournalPaths installed = journal::JournalPaths::forProgramFolder(u"/srv/school/Pupils/"_s);
    QCOMPARE(installed.root, u"/srv/school"_s);
    QCOMPARE(installed.journalFolder, u"/srv/school/Pupils"_s);
    // A "Pupils" higher up is not the program's folder.
    const journal::JournalPaths elsewhere = journal::JournalPaths::forProgramFolder(u"/home/Pupils/build"_s);
    QCOMPARE(elsewhere.root, QDir::currentPath());
    QCOMPARE(elsewhere.journalFolder, QDir::currentPath() + u"/Pupils"_s);
}

void TstBrowser::treeShowsClassesDatesAndTopics()
{
    const School school;
    const QList<results::TreeClass> tree = results::storeTree(school.root());
    // No 7В (no date list), no 8.Г (a dot); 9Д has lost all its dates; 12.03.25 has lost its topics.
    const QList<results::TreeClass> expected = {
        {u"5А"_s, {{u"10.03.25"_s, {kHtml, results::kNoTopic}}, {u"11.03.25"_s, {kCities}}, {u"12.03.25"_s, {}}}},
        {u"6Б"_s, {{u"10.03.25"_s, {kHtml}}}},
        {u"9Д"_s, {}},
    };
    // A date with no topics stays in the tree with an empty list, and a class with no dates stays
    // with no children. kNoTopic is listed after the named topic.
    QCOMPARE(tree, expected);
}

void TstBrowser::loadedTopicListsEveryEntry()
{
    const School school;
    const journal::LoadedTopic loaded = journal::loadTopic(school.root(), u"5А"_s, u"10.03.25"_s, kHtml);
    // Two entries of one topic give two rows; names with two blanks keep their record file.
    const QList<journal::PupilRow> expected = {
        {u"Анна Мария Сидорова.ppl"_s, u"Мария Сидорова"_s, u"Анна"_s, u"3"_s, u"3"_s, 1},
        {u"Иван Петров.ppl"_s, u"Петров"_s, u"Иван"_s, u"1"_s, u"4"_s, 1},
        {u"Иван Петров.ppl"_s, u"Петров"_s, u"Иван"_s, u"2"_s, u"5"_s, 2},
        {u"Олег Кузнецов.ppl"_s, u"Кузнецов"_s, u"Олег"_s, u"1"_s, u"4"_s, 1},
        {u"Ольга Смирнова.ppl"_s, u"Смирнова"_s, u"Ольга"_s, u"1"_s, u"3"_s, 1},
    };
    // Rows are ordered by record file. Иван Петров has one row per entry, numbered 1 and 2 in the
    // last field. For "Анна Мария Сидорова" the first word is the first name and the rest is the
    // surname.
    QCOMPARE(loaded.rows, expected);
    QCOMPARE(loaded.topicMenu, (QStringList{kHtml, results::kNoTopic}));
    QCOMPARE(loaded.recordFiles.size(), 5);

    // An entry without its topic: the whole base name without a blank is the surname.
    const journal::LoadedTopic untitled = journal::loadTopic(school.root(), u"5А"_s, u"10.03.25"_s, results::kNoTopic);
    QCOMPARE(untitled.rows, (QList<journal::PupilRow>{{u"Пётр.ppl"_s, u"Пётр"_s, QString(), u"1"_s, u"2"_s, 1}}));

    // An unknown class is reported as a UserError rather than as an empty topic.
    QVERIFY_THROWS_EXCEPTION(UserError, journal::loadTopic(school.root(), u"Нет"_s, u"10.03.25"_s, kHtml));
}

void TstBrowser::switchingTopicKeepsRecordList()
{
    const School school;
    journal::LoadedTopic loaded = journal::loadTopic(school.root(), u"5А"_s, u"11.03.25"_s, kCities);
    QCOMPARE(loaded.rows.size(), 1);
    // A pupil filed after the load is not in the kept list; one removed since is simply gone.
    textfile::writeLines(school.path(u"Pupils/5А/Новый Ученик.ppl"_s),
                         {u"[11.03.25]"_s, u"cntthm=1"_s, u"thema1="_s + kHtml});
    QVERIFY(QFile::remove(school.path(u"Pupils/5А/Иван Петров.ppl"_s)));
    // switchTopic works on the record files kept from the load rather than reading the folder
    // again. The new pupil is not seen, and the removed file is skipped without an error, so no
    // rows are left. The date is kept.
    journal::switchTopic(loaded, kHtml);
    QCOMPARE(loaded.topic, kHtml);
    QCOMPARE(loaded.rows.size(), 0);
    QCOMPARE(loaded.date, u"11.03.25"_s);
}

void TstBrowser::pupilResults_data()
{
    QTest::addColumn<QString>("klass");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("file");
    // rowEntry picks the row by its entry number. shown is the entry that pupilResults actually
    // displays, and percent is the entry's stored percentage.
    QTest::addColumn<int>("rowEntry");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QStringList>("results"); // the result column, row by row
    QTest::addColumn<QStringList>("answers"); // answer records
    QTest::addColumn<QString>("problem");     // part of the one problem line, empty for none
    QTest::addColumn<bool>("testMissing");

    const QStringList allRight = {u"100% - верно"_s, u"100% - верно"_s, u"100% - верно"_s};
    // Иван has two entries of this topic on the date; the row of entry 1 still shows entry 2.
    QTest::newRow("earlier of two entries shows the later")
        << u"5А"_s << u"10.03.25"_s << kHtml << u"Иван Петров.ppl"_s << 1 << 2 << 100 << allRight
        << QStringList{u"1;Париж - верно;"_s, u"2;4;9;"_s, u"3;МОСКВА"_s} << QString() << false;
    QTest::newRow("later of two entries")
        << u"5А"_s << u"10.03.25"_s << kHtml << u"Иван Петров.ppl"_s << 2 << 2 << 100 << allRight
        << QStringList{u"1;Париж - верно;"_s, u"2;4;9;"_s, u"3;МОСКВА"_s} << QString() << false;
    QTest::newRow("same name in another class, 0 %")
        << u"6Б"_s << u"10.03.25"_s << kHtml << u"Иван Петров.ppl"_s << 1 << 1 << 0
        << QStringList(3, u"Правильный ответ отсутствует!"_s)
        << QStringList{u"1;Рим - неправильно;Ответ отсутствует!;"_s, u"2;4;9;"_s, u"3;ПАРИЖ"_s} << QString() << false;
    // In the dynamic test the result table has as many rows as the pupil was shown questions: two
    // here.
    QTest::newRow("dynamic test counts the questions shown")
        << u"5А"_s << u"11.03.25"_s << kCities << u"Иван Петров.ppl"_s << 1 << 1 << 0
        << QStringList(2, u"Правильный ответ отсутствует!"_s)
        << QStringList{u"1;Лондон - неправильно;Ответ отсутствует!;"_s, u"2;4;4;"_s} << QString() << false;
    // Without the test file the row count comes from the answer block, one row per answer record:
    // three here. testMissing is set and one problem line names the missing file.
    QTest::newRow("missing test file: the block's length tells the count")
        << u"5А"_s << u"10.03.25"_s << kHtml << u"Анна Мария Сидорова.ppl"_s << 1 << 1 << 40
        << QStringList{u"100% - верно"_s, u"Правильный ответ отсутствует!"_s, u"100% - верно"_s}
        << QStringList{u"1;Париж - верно;"_s, u"2;9;4;"_s, u"3;МОСКВА"_s} << u"Файл теста не найден"_s << true;
    // No answer block: no rows and no records, but the percentage still comes from the entry (70).
    // The problem line says the answers were not found.
    QTest::newRow("no block") << u"5А"_s << u"10.03.25"_s << kHtml << u"Олег Кузнецов.ppl"_s << 1 << 1 << 70
                              << QStringList() << QStringList() << u"не найдены"_s << false;
    // The block is cut short by the next section: 4 of the 6 lines it should have. Only one answer
    // record is read, and the problem line gives both counts.
    QTest::newRow("short block stops at the next section")
        << u"5А"_s << u"10.03.25"_s << kHtml << u"Ольга Смирнова.ppl"_s << 1 << 1 << 50
        << QStringList{u"100% - верно"_s, u"Правильный ответ отсутствует!"_s, u"100% - верно"_s}
        << QStringList{u"1;Париж - верно;"_s} << u"4 строк из 6"_s << false;
    QTest::newRow("entry without a topic")
        << u"5А"_s << u"10.03.25"_s << results::kNoTopic << u"Пётр.ppl"_s << 1 << 1 << 33
        << QStringList{u"100% - верно"_s, u"Правильный ответ отсутствует!"_s, u"100% - верно"_s}
        << QStringList{u"1;Париж - верно;"_s, u"2;9;4;"_s, u"3;МОСКВА"_s} << QString() << false;
}

void TstBrowser::pupilResults()
{
    QFETCH(QString, klass);
    QFETCH(QString, date);
    QFETCH(QString, topic);
    QFETCH(QString, file);
    QFETCH(int, rowEntry);
    QFETCH(int, shown);
    QFETCH(int, percent);
    QFETCH(QStringList, results);
    QFETCH(QStringList, answers);
    QFETCH(QString, problem);
    QFETCH(bool, testMissing);

    const School school;
    const journal::LoadedTopic loaded = journal::loadTopic(school.root(), klass, date, topic);
    const journal::PupilRow row = rowOf(loaded, file, rowEntry);
    QCOMPARE(row.recordFile, file);
    const journal::PupilResults view = journal::pupilResults(school.root(), loaded, row);
    QCOMPARE(view.entry, shown);
    QCOMPARE(view.percent, percent);
    QStringList shownResults;
    for (qsizetype i = 0; i < view.rows.size(); ++i) {
        // Questions are labelled "№1", "№2" and so on, in row order.
        QCOMPARE(view.rows[i].question, u"№"_s + QString::number(i + 1));
        shownResults.append(view.rows[i].result);
    }
    QCOMPARE(shownResults, results);
    QCOMPARE(view.answerRecords, answers);
    QCOMPARE(view.testMissing, testMissing);
    // An empty problem means no problem lines at all. Otherwise exactly one line must contain the
    // expected text.
    if (problem.isEmpty()) {
        QCOMPARE(view.problems, QStringList());
    } else {
        QCOMPARE(view.problems.size(), 1);
        QVERIFY2(view.problems.first().contains(problem), qPrintable(view.problems.first()));
    }
}

void TstBrowser::markGoesToShownEntry()
{
    const School school;
    const QString record = school.path(u"Pupils/5А/Иван Петров.ppl"_s);
    const journal::LoadedTopic loaded = journal::loadTopic(school.root(), u"5А"_s, u"10.03.25"_s, kHtml);
    const journal::PupilRow first = rowOf(loaded, u"Иван Петров.ppl"_s, 1);
    const QStringList before = textfile::readLines(record);

    // Both rows show the later entry, and the mark goes there.
    const int shown = journal::pupilResults(school.root(), loaded, first).entry;
    // setMark is given the shown entry (2) and returns the entry it wrote. The file is compared
    // line by line, so only ball2 may change.
    QCOMPARE(journal::setMark(loaded, first, u"3+"_s, shown), 2);
    QStringList expected = before;
    expected[expected.indexOf(u"ball2=5"_s)] = u"ball2=3+"_s;
    QCOMPARE(textfile::readLines(record), expected);

    // A later entry of the topic filed meanwhile does not take the mark meant for the one shown.
    results::changeRecord(record, [](results::Record &r) {
        // Adds a third entry of the same topic on the date. Writing again with shown = 2 must
        // change ball2 and leave the new entry's ball3 at its value 1.
        r.addEntry(u"10.03.25"_s, {kHtml, u"1"_s, u"x.tst"_s, u"10"_s, u"1"_s});
        return true;
    });
    QCOMPARE(journal::setMark(loaded, first, u"2"_s, shown), 2);
    const IniSnapshot after(record);
    QCOMPARE(after.value(u"10.03.25"_s, u"ball2"_s), u"2"_s);
    QCOMPARE(after.value(u"10.03.25"_s, u"ball3"_s), u"1"_s);

    // A record removed since the load is reported, not created again.
    QVERIFY(QFile::remove(record));
    // Once the record file is gone, setMark throws a UserError and does not write a new file.
    QVERIFY_THROWS_EXCEPTION(UserError, journal::setMark(loaded, first, u"5"_s, shown));
    QVERIFY(!QFileInfo::exists(record));
}

void TstBrowser::refusedMarkWritesNothing_data()
{
    QTest::addColumn<QString>("mark");
    // Refused marks: whitespace only, a line break, a "[" that would start a section in the
    // record, a character outside the code page, and one character over kMaxMarkLength. Each is
    // refused with a UserError.
    QTest::newRow("empty") << u"  "_s;
    QTest::newRow("line break") << u"5\r\n[10.03.25]"_s;
    QTest::newRow("opens a section") << u" [x]"_s;
    QTest::newRow("outside the code page") << u"5 ✓"_s;
    QTest::newRow("too long") << QString(journal::kMaxMarkLength + 1, u'5');
}

void TstBrowser::refusedMarkWritesNothing()
{
    QFETCH(QString, mark);
    const School school;
    const QString record = school.path(u"Pupils/5А/Олег Кузнецов.ppl"_s);
    const QByteArray before = textfile::readBytes(record);
    const journal::LoadedTopic loaded = journal::loadTopic(school.root(), u"5А"_s, u"10.03.25"_s, kHtml);
    QVERIFY_THROWS_EXCEPTION(UserError, journal::setMark(loaded, rowOf(loaded, u"Олег Кузнецов.ppl"_s, 1), mark, 1));
    // The record is compared byte for byte, so even a rewrite with the same content is ruled out.
    QCOMPARE(textfile::readBytes(record), before);
}

void TstBrowser::emptyDateLeavesOtherClasses()
{
    const School school;
    // 6Б lists 12.03.25 too, with results of that date.
    textfile::writeLines(school.path(u"Pupils/6Б/date.lst"_s), {u"10.03.25"_s, u"12.03.25"_s});
    // Three outcomes: a date with results is kept, an empty listed date is removed, and a second
    // call finds it no longer listed.
    QCOMPARE(journal::removeEmptyDate(school.root(), u"5А"_s, u"10.03.25"_s), journal::DateRemoval::HasResults);
    QCOMPARE(journal::removeEmptyDate(school.root(), u"5А"_s, u"12.03.25"_s), journal::DateRemoval::Removed);
    QCOMPARE(journal::removeEmptyDate(school.root(), u"5А"_s, u"12.03.25"_s), journal::DateRemoval::NotListed);
    QCOMPARE(results::readDates(school.path(u"Pupils/5А"_s)), (QStringList{u"10.03.25"_s, u"11.03.25"_s}));
    QCOMPARE(results::readDates(school.path(u"Pupils/6Б"_s)), (QStringList{u"10.03.25"_s, u"12.03.25"_s}));
}

void TstBrowser::classContents()
{
    const School school;
    // 9Д has no dates but one card file, which is enough to make it not empty. Removing that card
    // makes it empty.
    const journal::ClassContents emptied = journal::classContents(school.root(), u"9Д"_s);
    QCOMPARE(emptied.dates, 0);
    QCOMPARE(emptied.cards, 1);
    QVERIFY(!emptied.empty());
    const journal::ClassContents full = journal::classContents(school.root(), u"5А"_s);
    QCOMPARE(full.dates, 3);
    QCOMPARE(full.records, 5);
    QVERIFY(QFile::remove(school.path(u"Pupils/9Д/Олег Иванов.ipc"_s)));
    QVERIFY(journal::classContents(school.root(), u"9Д"_s).empty());
}

void TstBrowser::removingTestTakesTheRowsOwnEntry()
{
    const School school;
    const QString record = school.path(u"Pupils/5А/Иван Петров.ppl"_s);
    journal::LoadedTopic loaded = journal::loadTopic(school.root(), u"5А"_s, u"10.03.25"_s, kHtml);
    const journal::PupilRow first = rowOf(loaded, u"Иван Петров.ppl"_s, 1);

    // Removes entry 1 of Иван's topic. Entry 2 becomes number 1 with its own percentage (100), and
    // its block header is renumbered to match.
    QVERIFY(journal::removeTest(loaded, first));
    // The later entry is now number 1 with its own percentage and block; its row follows.
    const results::Record after = results::Record::read(record);
    QCOMPARE(after.entryCount(u"10.03.25"_s), 1);
    QCOMPARE(after.entry(u"10.03.25"_s, 1).percent, u"100"_s);
    QCOMPARE(after.lines().count(results::blockHeader(u"10.03.25"_s, kHtml, u"1"_s)), 0);
    QCOMPARE(after.lines().count(results::blockHeader(u"10.03.25"_s, kHtml, u"2"_s)), 1);
    // The loaded rows shrink from 5 to 4 in place. Иван's remaining row now has entry 1 and
    // variant "2", which came from the old second entry.
    QCOMPARE(loaded.rows.size(), 4);
    const journal::PupilRow second = rowOf(loaded, u"Иван Петров.ppl"_s, 1);
    QCOMPARE(second.variant, u"2"_s);
    QCOMPARE(after.entries(u"11.03.25"_s).size(), 1); // another date is untouched

    // A record changed behind the list: nothing is removed.
    const QByteArray before = textfile::readBytes(record);
    // A row still claiming entry 2, which no longer exists, is refused: removeTest returns false,
    // and the record bytes and the row list are unchanged.
    journal::PupilRow stale = second;
    stale.entry = 2;
    QVERIFY(!journal::removeTest(loaded, stale));
    QCOMPARE(textfile::readBytes(record), before);
    QCOMPARE(loaded.rows.size(), 4);
}

void TstBrowser::removingPupilKeepsCard()
{
    const School school;
    journal::LoadedTopic loaded = journal::loadTopic(school.root(), u"5А"_s, u"10.03.25"_s, kHtml);
    textfile::writeLines(school.path(u"Pupils/5А/Иван Петров.ipc"_s), {u"[info]"_s, u"otch=Ильич"_s});
    // Removing through the row of entry 2 removes both of the pupil's rows (5 to 3) and the .ppl
    // file. The .ipc card and the namesake in 6Б stay.
    journal::removePupil(loaded, rowOf(loaded, u"Иван Петров.ppl"_s, 2));
    // Both rows of the pupil go; the card stays, and so does the namesake in 6Б.
    QCOMPARE(loaded.rows.size(), 3);
    QVERIFY(!QFileInfo::exists(school.path(u"Pupils/5А/Иван Петров.ppl"_s)));
    QVERIFY(QFileInfo::exists(school.path(u"Pupils/5А/Иван Петров.ipc"_s)));
    QVERIFY(QFileInfo::exists(school.path(u"Pupils/6Б/Иван Петров.ppl"_s)));
}

void TstBrowser::removingClassNeedsALoadedClass()
{
    const School school;
    // A default LoadedTopic names no class, so nothing is removed and false is returned.
    QVERIFY(!journal::removeLoadedClass(school.root(), journal::LoadedTopic{}));
    QVERIFY(QFileInfo::exists(school.path(u"Pupils"_s)));
    // A class can be loaded with an empty date and topic; removing it deletes only that class's
    // folder.
    const journal::LoadedTopic loaded = journal::loadTopic(school.root(), u"9Д"_s, QString(), QString());
    QVERIFY(journal::removeLoadedClass(school.root(), loaded));
    QVERIFY(!QFileInfo::exists(school.path(u"Pupils/9Д"_s)));
    QVERIFY(QFileInfo::exists(school.path(u"Pupils/5А/date.lst"_s)));
}

// Runs without widgets, since only the core functions are called.
QTEST_GUILESS_MAIN(TstBrowser)
#include "tst_browser.moc"
