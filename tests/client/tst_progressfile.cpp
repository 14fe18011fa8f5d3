// The progress file: what it keeps gives the same run again, it is the pupil's own, and a torn or
// foreign file is never taken for anyone's work.
#include "client/core/progressfile.h"

#include "shared/testfile.h"
#include "shared/textfile.h"

#include <QtTest>

using namespace client;
using namespace Qt::StringLiterals;

namespace {

// TEST_DATA_DIR comes from the build. Test files such as four-kinds.tst are read from its client
// subfolder.
const QString kData = QStringLiteral(TEST_DATA_DIR "/client/");

// Fills every field, including non-Latin text, a test name with && and brackets, and a typed
// answer with spaces, quotes and a newline. A round trip therefore has to keep all of them
// exactly.
SavedProgress sample()
{
    SavedProgress p;
    p.firstName = u"Иван"_s;
    p.surname = u"Петров"_s;
    p.klass = u"5А"_s;
    p.variant = u"1"_s;
    p.testName = u"Информатика&&Основы HTML(1).tst"_s;
    p.testHash = "0123456789abcdef";
    p.order = {4, 2};
    PupilAnswer a;
    a.ticked = {0, 2};
    PupilAnswer b;
    b.rightOrder = {u"рисунок"_s, u"абзац"_s};
    PupilAnswer c;
    c.typed = u"  HTML \"5\"\n"_s;
    p.answers = {a, b, c};
    // A value above the 32-bit range, so a round trip also checks it is stored without being cut.
    p.questionShownAtMs = 1781234567890;
    return p;
}

} // namespace

class TstProgressFile : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void writtenAndReadBack();
    void pupilsOfTheSameNameNeverShareAFile_data();
    void pupilsOfTheSameNameNeverShareAFile();
    void damagedOrForeignFilesAreRefused_data();
    void damagedOrForeignFilesAreRefused();
    void savedAnswersGiveTheSameRunAgain();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstProgressFile::writtenAndReadBack()
{
    const SavedProgress p = sample();
    const QString path = progressfile::pathFor(m_dir->path(), p.firstName, p.surname, p.klass, p.variant);
    progressfile::write(path, p);
    // Comparing optionals fails both when read refuses the file and when any field differs.
    QCOMPARE(progressfile::read(path), std::optional<SavedProgress>(p));
    QCOMPARE(progressfile::find(m_dir->path()), QStringList{path});
    // Written again after the next answer: the file is replaced whole, no temporary is left beside it.
    SavedProgress next = p;
    next.answers.append(PupilAnswer{});
    progressfile::write(path, next);
    QCOMPARE(progressfile::read(path), std::optional<SavedProgress>(next));
    // Hidden files are counted too, so a temporary left beside the file would raise the count
    // above 1.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TstProgressFile::pupilsOfTheSameNameNeverShareAFile_data()
{
    QTest::addColumn<QStringList>("other"); // first name, surname, class, variant
    QTest::newRow("another class") << QStringList{u"Иван"_s, u"Петров"_s, u"5Б"_s, u"1"_s};
    QTest::newRow("another variant") << QStringList{u"Иван"_s, u"Петров"_s, u"5А"_s, u"2"_s};
    QTest::newRow("a name that reduces to the same file name") << QStringList{u"Иван"_s, u"Петров/"_s, u"5А"_s, u"1"_s};
}

void TstProgressFile::pupilsOfTheSameNameNeverShareAFile()
{
    QFETCH(QStringList, other);
    const QString mine = progressfile::pathFor(m_dir->path(), u"Иван"_s, u"Петров"_s, u"5А"_s, u"1"_s);
    const QString theirs = progressfile::pathFor(m_dir->path(), other[0], other[1], other[2], other[3]);
    QVERIFY(mine != theirs);
    QCOMPARE(QFileInfo(theirs).absolutePath(), QFileInfo(mine).absolutePath());
}

void TstProgressFile::damagedOrForeignFilesAreRefused_data()
{
    QTest::addColumn<int>("damage");
    QTest::newRow("torn in the middle") << 0;
    QTest::newRow("empty") << 1;
    QTest::newRow("garbage") << 2;
    QTest::newRow("another pupil's file under this name") << 3;
    QTest::newRow("an answer that is no answer") << 4;
    QTest::newRow("another version") << 5;
}

void TstProgressFile::damagedOrForeignFilesAreRefused()
{
    QFETCH(int, damage);
    SavedProgress p = sample();
    const QString path = progressfile::pathFor(m_dir->path(), p.firstName, p.surname, p.klass, p.variant);
    progressfile::write(path, p);
    QByteArray bytes = textfile::readBytes(path);
    switch (damage) {
    case 0:
        // Half the bytes stand for a write cut off partway.
        bytes.truncate(bytes.size() / 2);
        break;
    case 1:
        bytes.clear();
        break;
    case 2:
        bytes = QByteArray("\x00\xff{[\"", 6).repeated(100);
        break;
    // The bytes are a whole, valid file, but one written for another class. It is placed under
    // this pupil's path, then the other file is removed.
    case 3: {
        SavedProgress other = p;
        other.klass = u"5Б"_s;
        const QString otherPath =
            progressfile::pathFor(m_dir->path(), other.firstName, other.surname, other.klass, other.variant);
        progressfile::write(otherPath, other);
        bytes = textfile::readBytes(otherPath);
        QFile::remove(otherPath);
        break;
    }
    case 4:
        // Turns the typed value into the number 7 and moves the old string under an unknown key.
        // This depends on the writer's exact spacing: if nothing matches, the bytes stay valid and
        // the test fails.
        bytes.replace("\"typed\": \"", "\"typed\": 7, \"x\": \"");
        break;
    case 5:
        // Depends on the same spacing to change the version number from 1 to 2.
        bytes.replace("\"version\": 1", "\"version\": 2");
        break;
    }
    textfile::writeBytes(path, bytes);
    QString why;
    QCOMPARE(progressfile::read(path, &why), std::nullopt);
    // read must also give a reason through its out parameter whenever it refuses.
    QVERIFY(!why.isEmpty());
}

// A dynamic test, killed after two answers: the saved order and answers, replayed into a new run,
// give the very run that was saved, and it goes on with questions not yet asked.
void TstProgressFile::savedAnswersGiveTheSameRunAgain()
{
    TTest test = testfile::load(kData + u"four-kinds.tst"_s);
    // The loaded test is switched to the dynamic kind, with countView set to 3, before either run
    // starts.
    test.WriteKey(u"<Conf>"_s, u"TypeTest"_s, u"Dynamic"_s);
    test.WriteIntKey(u"<Conf>"_s, u"countView"_s, 3);
    const wire::TestHeader header{{20, 40, 60, 80, 100}, false, u"Тест"_s, 2};
    TestRun first(test, header);
    PupilAnswer typed;
    typed.typed = u"водород"_s;
    PupilAnswer ticked;
    ticked.ticked = {1};
    // The first answer is chosen to match the question's kind. The second is given as ticked
    // whatever is shown.
    first.answer(first.question().kind == AnswerKind::Typed ? typed : ticked);
    first.answer(ticked);

    SavedProgress p = sample();
    p.order = first.usedQuestions();
    p.answers = first.givenAnswers();
    const QString path = progressfile::pathFor(m_dir->path(), p.firstName, p.surname, p.klass, p.variant);
    progressfile::write(path, p);
    const std::optional<SavedProgress> back = progressfile::read(path);
    QVERIFY(back);

    // The saved order is handed to the new run through replayedRandom, with systemRandom passed
    // alongside. Replaying the saved answers must then reproduce every record of the first run.
    TestRun again(test, header, replayedRandom(back->order, systemRandom()));
    for (const PupilAnswer &a : back->answers)
        again.answer(a);
    QCOMPARE(again.usedQuestions(), first.usedQuestions());
    QCOMPARE(again.answerRecords(), first.answerRecords());
    QCOMPARE(again.questionLines(), first.questionLines());
    QCOMPARE(again.runningSum(), first.runningSum());
    // Matching the current question means the resumed run shows the same next question.
    QCOMPARE(again.currentQuestion(), first.currentQuestion());
    QCOMPARE(again.answered(), 2);
}

QTEST_GUILESS_MAIN(TstProgressFile)
#include "tst_progressfile.moc"
