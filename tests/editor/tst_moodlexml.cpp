// Moodle XML banks read into the questions a test holds: every kind of question, pictures that become
// files of the test, what could not come over listed for the teacher, and files that are no bank
// refused with a reason.
#include "editor/core/moodlexml.h"
#include "editor/core/testeditor.h"

#include "shared/lang.h"
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtTest>

using namespace editor;

namespace {

// Builds a path in the editor subfolder of the test-data folder. TEST_DATA_DIR is a string literal
// joined at compile time, so each fixture name is simply appended to it.
QString fixture(const QString &name)
{
    return QStringLiteral(TEST_DATA_DIR "/editor/") + name;
}

// Reads a fixture's bytes and parses them as one bank. A refusal from readMoodleXml is not caught
// here, so it reaches the calling test.
QuestionBank read(const QString &name)
{
    return readMoodleXml(textfile::readBytes(fixture(name)));
}

// Looks a question up by its number in the bank, not by its position. Skipped questions leave
// gaps: moodle-every-kind.xml sees 11 questions but keeps 8, so №11 is not at index 10. Returns
// null when no kept question has that number.
const BankQuestion *numbered(const QuestionBank &bank, int number)
{
    for (const BankQuestion &q : bank.questions)
        if (q.number == number)
            return &q;
    return nullptr;
}

// ReadQuestionText fills the list it is given, so the list starts empty and is returned as filled.
QStringList questionText(const TTest &test, int number)
{
    QStringList lines;
    test.ReadQuestionText(number, lines);
    return lines;
}

// The values of the src attributes of a page, in the forms the programs know links by.
QStringList sources(const QStringList &page)
{
    // Static, so the pattern is compiled once for all calls. It accepts only three letter cases of
    // src, each followed by a double-quoted value, and captures the text between the quotes.
    static const QRegularExpression src(QStringLiteral("\\b(?:src|SRC|Src)=\"([^\"]*)\""));
    QStringList out;
    // The lines are joined with newlines, so a value that runs past a line end still matches,
    // because [^"] also takes newlines.
    for (const QRegularExpressionMatch &m : src.globalMatch(page.join(u'\n')))
        out << m.captured(1);
    return out;
}

} // namespace

// QtTest runs initTestCase once before the first slot, then the other slots in the order they are
// declared. Data slots feed their rows to the slot of the same name without _data.
class TstMoodleXml : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyKind_data();
    void everyKind();
    void lossesAreListed();
    void picturesBecomeFilesOfTheTest();
    void oldPictureFieldComesOverOrIsListed();
    void refusedFiles_data();
    void refusedFiles();
    void pictureNamesStayBareInsideTheFolder();
    void answersTheTestFileCannotHoldAreChanged();
    void declaredCodePageIsRead();

private:
    // An empty temporary folder used as the language folder. Only the built-in language is then
    // current, and the expected Russian messages below are compared against it.
    QTemporaryDir m_languages;
};

void TstMoodleXml::initTestCase()
{
    // Set before any slot compares message texts, because every note and refusal checked below is
    // a translated text.
    lang::setLanguageFolder(m_languages.path());
    lang::setCurrentLanguage(lang::builtInLanguage());
}

// Each row names one question of moodle-every-kind.xml by its number and gives the fields expected
// after reading. In these rows kind 1 goes with choice questions, 2 with matching and 3 with typed
// answers.
void TstMoodleXml::everyKind_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("answers"); // choices, or left items
    QTest::addColumn<QList<bool>>("correct");
    QTest::addColumn<QStringList>("right");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("keyWords");
    QTest::addColumn<bool>("caseMatters");
    QTest::addColumn<QStringList>("category");

    // Every row but the last shares this category path. Question 11 sits in a later category,
    // which lossesAreListed expects as a note.
    const QStringList fractions{QStringLiteral("Математика"), QStringLiteral("Дроби")};
    QTest::newRow("single choice, HTML answers")
        << 1 << 1 << QStringList{QStringLiteral("Париж"), QStringLiteral("Лондон & Бирмингем"), QStringLiteral("Рим")}
        << QList<bool>{true, false, false} << QStringList{} << QString() << false << false << fractions;
    QTest::newRow("several right") << 2 << 1
                                   << QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}
                                   << QList<bool>{true, false, true} << QStringList{} << QString() << false << false
                                   << fractions;
    // The strings are answer texts, not marks. Each answer with a positive share of the mark comes
    // over as right, so two of the three are ticked.
    QTest::newRow("partial credit counts as right")
        << 3 << 1 << QStringList{QStringLiteral("0,33"), QStringLiteral("0,3"), QStringLiteral("0,5")}
        << QList<bool>{true, true, false} << QStringList{} << QString() << false << false << fractions;
    // True/false comes over as a two-choice question. The tick is on the second choice when false
    // is the right answer.
    QTest::newRow("true/false, false is right")
        << 4 << 1 << QStringList{QStringLiteral("Верно"), QStringLiteral("Неверно")} << QList<bool>{false, true}
        << QStringList{} << QString() << false << false << fractions;
    // left holds the three paired items and right their partners, in the same order. The bank's
    // extra answer without a pair is not carried.
    QTest::newRow("matching in order, the distractor left out")
        << 5 << 2 << QStringList{QStringLiteral("2+2"), QStringLiteral("3*3"), QStringLiteral("10/2")} << QList<bool>{}
        << QStringList{QStringLiteral("4"), QStringLiteral("9"), QStringLiteral("5")} << QString() << false << false
        << fractions;
    // expected holds only the first answer with full marks. Other accepted answers are dropped,
    // which is the note for №6.
    QTest::newRow("short answer: first of full marks, case matters")
        << 6 << 3 << QStringList{} << QList<bool>{} << QStringList{} << QStringLiteral("Москва") << false << true
        << fractions;
    // A pattern with «*» comes over as the key words "кошка дом", with keyWords set and case not
    // mattering.
    QTest::newRow("short answer pattern becomes key words")
        << 7 << 3 << QStringList{} << QList<bool>{} << QStringList{} << QStringLiteral("кошка дом") << true << false
        << fractions;
    // The second choice is an empty string because that answer was only a picture, and answer
    // pictures are not carried.
    QTest::newRow("a later category, a picture-only answer")
        << 11 << 1 << QStringList{QStringLiteral("Цепь"), QString()} << QList<bool>{true, false} << QStringList{}
        << QString() << false << false << QStringList{QStringLiteral("Физика")};
}

// Every row reads the bank anew and checks the totals first. 11 questions are seen and 8 kept;
// №8–10 are of kinds the tests lack.
void TstMoodleXml::everyKind()
{
    QFETCH(int, number);
    const QuestionBank bank = read(QStringLiteral("moodle-every-kind.xml"));
    QCOMPARE(bank.seen, 11);
    QCOMPARE(bank.questions.size(), 8);
    const BankQuestion *q = numbered(bank, number);
    QVERIFY(q);
    QTEST(int(q->kind), "kind");
    // For matching, the left items stand in the answers column; for other kinds, the choices do.
    QTEST(q->kind == AnswerKind::Matching ? q->left : q->choices, "answers");
    QTEST(q->correct, "correct");
    QTEST(q->right, "right");
    QTEST(q->expected, "expected");
    QTEST(q->keyWords, "keyWords");
    QTEST(q->caseMatters, "caseMatters");
    QTEST(q->category, "category");
}

// One note line is expected for each kind of loss, naming the questions it touches. Order is not
// checked, but the count is, so an extra or duplicated note fails the test.
void TstMoodleXml::lossesAreListed()
{
    QuestionBank bank = read(QStringLiteral("moodle-every-kind.xml"));
    // category() gives the first category even though №11 lies elsewhere. The last expected note
    // tells the teacher which one was chosen.
    QCOMPARE(bank.category(), (QStringList{QStringLiteral("Математика"), QStringLiteral("Дроби")}));
    const QStringList lines = bank.notes.lines();
    const QStringList expected{
        QStringLiteral("Не перенесены отзывы и подсказки: №1"),
        QStringLiteral("Не перенесены штрафы и баллы за вопрос: №1, №4"),
        QStringLiteral("Частичные баллы ответов не перенесены (верными стали все ответы с положительным баллом): №3"),
        QStringLiteral("Не перенесены лишние ответы без пары в вопросах на соответствие: №5"),
        QStringLiteral("Оставлен только первый ответ с полным баллом, другие допустимые ответы не перенесены: №6"),
        QStringLiteral("Шаблон «*» краткого ответа заменён ключевыми словами (их порядок не проверяется): №7"),
        QStringLiteral("Пропущены вопросы видов, которых нет в тестах: №8 «Введение» (описание), №9 «Эссе о лете» "
                       "(эссе), №10 «Пи» (числовой ответ)"),
        QStringLiteral("Не найдены рисунки: №11 «нет.png»"),
        QStringLiteral("Не перенесены рисунки в ответах (в ответах теста хранится только текст): №11"),
        QStringLiteral("Вопросы из нескольких категорий собраны в один тест; место в библиотеке выбрано по первой "
                       "категории: «Математика/Дроби»"),
    };
    for (const QString &line : expected)
        QVERIFY2(lines.contains(line), qPrintable(lines.join(u'\n')));
    // Checked after the contains loop, so a missing line is reported with the whole list before
    // the count mismatch.
    QCOMPARE(lines.size(), expected.size());
}

// moodle-old-picture.xml holds three questions using the old picture field. One picture is found,
// one is missing and one cannot be read; only the first becomes a link.
void TstMoodleXml::oldPictureFieldComesOverOrIsListed()
{
    QuestionBank bank = read(QStringLiteral("moodle-old-picture.xml"));
    QCOMPARE(bank.questions.size(), 3);
    // pictureLink gives the form in which a bank page links a picture. The missing and unreadable
    // pictures leave no <img> in their pages.
    QVERIFY(numbered(bank, 1)->html.contains(pictureLink(QStringLiteral("red.png"))));
    QVERIFY(!numbered(bank, 2)->html.contains(QStringLiteral("<img")));
    QVERIFY(!numbered(bank, 3)->html.contains(QStringLiteral("<img")));
    const QStringList notes = bank.notes.lines();
    QCOMPARE(notes.filter(QStringLiteral("Не найдены рисунки")),
             QStringList{QStringLiteral("Не найдены рисунки: №2 «map.gif»")});
    QCOMPARE(
        notes.filter(QStringLiteral("Не удалось прочитать рисунки")),
        QStringList{QStringLiteral("Не удалось прочитать рисунки (повреждены или больше 16 МБ): №3 «broken.png»")});

    QTemporaryDir dir;
    const QString folderName = QStringLiteral("Флаги(1).files");
    qint32 counter = 0;
    // The picture folder path and the folder name are passed separately. Links use the bare folder
    // name, files go to the full path.
    const TTest test = testFromBank(bank, dir.filePath(folderName), folderName, counter);
    // The link is relative: the folder name plus the picture's name.
    QCOMPARE(sources(questionText(test, 1)), QStringList{QStringLiteral("Флаги(1).files/red.png")});
    // The picture is written byte for byte as the fixture red.png.
    QCOMPARE(textfile::readBytes(dir.filePath(folderName + QStringLiteral("/red.png"))),
             textfile::readBytes(fixture(QStringLiteral("red.png"))));
    // Only the first line of the report is checked, and it must count one picture, the one that
    // came over.
    QVERIFY(conversionReport(bank, 3, 1).first().contains(QStringLiteral("рисунков: 1")));
}

void TstMoodleXml::picturesBecomeFilesOfTheTest()
{
    QTemporaryDir dir;
    const QString folderName = QStringLiteral("Банк(1).files");
    const QString folder = dir.filePath(folderName);
    QuestionBank bank = read(QStringLiteral("moodle-every-kind.xml"));
    // Starts at 5 to show that the counter is left alone while the pictures' own names are free.
    qint32 counter = 5;
    const TTest test = testFromBank(bank, folder, folderName, counter);

    QCOMPARE(counter, 5); // no name was taken
    // Only two files are written. нет.png was not found, yet the eighth question still links to it
    // (checked below).
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("карта.png"), QStringLiteral("схема 1.png")}));
    QCOMPARE(textfile::readBytes(folder + QStringLiteral("/карта.png")),
             textfile::readBytes(fixture(QStringLiteral("red.png"))));
    QCOMPARE(textfile::readBytes(folder + QStringLiteral("/схема 1.png")),
             textfile::readBytes(fixture(QStringLiteral("blue.png"))));
    // cntV holds the number of kept questions. Bank №11 becomes test question 8, because №8–10
    // were skipped.
    QCOMPARE(test.ReadIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntV")), 8);
    QCOMPARE(sources(questionText(test, 1)), QStringList{QStringLiteral("Банк(1).files/карта.png")});
    QCOMPARE(sources(questionText(test, 8)),
             (QStringList{QStringLiteral("Банк(1).files/схема 1.png"), QStringLiteral("Банк(1).files/нет.png")}));
    // A page with pictures is edited outside the rich text, as an imported page is; plain texts are not.
    QCOMPARE(test.ReadKey(TTest::QuestionSection(1), QStringLiteral("TEdt")), QStringLiteral("-1"));
    QCOMPARE(test.ReadKey(TTest::QuestionSection(2), QStringLiteral("TEdt")), QStringLiteral("0"));
    // Answers as the test stores them: numbered choices and right positions, typed answers in capitals
    // when case does not matter.
    QCOMPARE(test.ReadKey(TTest::QuestionSection(2), QStringLiteral("Otv3")), QStringLiteral("3. 4"));
    // Keys as the test file stores them. Question 2's choices and right positions come from the
    // row "several right".
    QCOMPARE(test.ReadKey(TTest::QuestionSection(2), QStringLiteral("tOtv2")), QStringLiteral("2"));
    // The right items are each followed by «#»: 4, 9 and 5 give "4#9#5#".
    QCOMPARE(test.ReadKey(TTest::QuestionSection(5), QStringLiteral("AnswR")), QStringLiteral("4#9#5#"));
    // Question 7 ignores case, so its key words are stored in capitals, "кошка дом" becoming
    // "КОШКА ДОМ", with Maska marking them as key words.
    QCOMPARE(test.ReadKey(TTest::QuestionSection(7), QStringLiteral("AStr")), QStringLiteral("КОШКА ДОМ"));
    QCOMPARE(test.ReadKey(TTest::QuestionSection(7), QStringLiteral("Maska")), QStringLiteral("true"));
    // Question 6 keeps case, so Registr is "true".
    QCOMPARE(test.ReadKey(TTest::QuestionSection(6), QStringLiteral("Registr")), QStringLiteral("true"));

    // Into the same folder again: the names are taken, the new pictures get the counter's names.
    QuestionBank again = read(QStringLiteral("moodle-every-kind.xml"));
    // Both pictures' names already exist in the folder, so each new picture takes a counter name.
    // counter goes from 5 to 7, one step per picture.
    const TTest second = testFromBank(again, folder, folderName, counter);
    QCOMPARE(counter, 7);
    // The first question's picture, карта.png the first time, is now f5.png, with the same bytes
    // as red.png.
    QCOMPARE(sources(questionText(second, 1)), QStringList{QStringLiteral("Банк(1).files/f5.png")});
    QCOMPARE(textfile::readBytes(folder + QStringLiteral("/f5.png")),
             textfile::readBytes(fixture(QStringLiteral("red.png"))));
}

void TstMoodleXml::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // Reads a fixture's raw bytes so each row hands readMoodleXml exactly what is on disk.
    const auto file = [](const char *name) { return textfile::readBytes(fixture(QString::fromLatin1(name))); };
    // Malformed XML is refused with the line where reading stopped.
    QTest::newRow("unclosed element") << file("moodle-unclosed.xml") << QStringLiteral("строка 5");
    // Any document that declares entities is refused outright, both the expansion bomb and the
    // external entity, so neither is expanded or fetched.
    QTest::newRow("entity expansion bomb") << file("moodle-entity-bomb.xml") << QStringLiteral("объявляет сущности");
    QTest::newRow("external entity") << file("moodle-external-entity.xml") << QStringLiteral("объявляет сущности");
    QTest::newRow("undeclared entity") << file("moodle-undeclared-entity.xml") << QStringLiteral("строка 2");
    QTest::newRow("not a quiz") << file("moodle-not-a-quiz.xml") << QStringLiteral("<quiz>");
    // Nesting deeper than any bank needs is refused with its own reason.
    QTest::newRow("nested past any bank") << file("moodle-deep-nesting.xml") << QStringLiteral("слишком глубоко");
    // An empty file and binary bytes get only the general heading, which names Moodle XML.
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("Moodle XML");
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11) << QStringLiteral("Moodle XML");
}

// readMoodleXml must throw a UserError whose message starts with the common heading and contains
// the row's reason. The whole attempt must take under 2000 ms, so the bomb and the deep nesting
// are refused before they cost time.
void TstMoodleXml::refusedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QElapsedTimer clock;
    clock.start();
    try {
        readMoodleXml(bytes);
        // Reached only when reading did not throw.
        QFAIL("read");
    } catch (const UserError &e) {
        QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        QVERIFY2(e.message().startsWith(QStringLiteral("Файл не является банком вопросов Moodle XML")),
                 qPrintable(e.message()));
    }
    QVERIFY(clock.elapsed() < 2000);
}

void TstMoodleXml::pictureNamesStayBareInsideTheFolder()
{
    QTemporaryDir dir;
    const QString tests = dir.filePath(QStringLiteral("Tests"));
    const QString folderName = QStringLiteral("Т(1).files");
    QuestionBank bank = read(QStringLiteral("moodle-picture-names.xml"));
    qint32 counter = 0;
    // The Tests folder does not exist yet. testFromBank creates it and the resource folder inside
    // it, as the list below shows.
    const TTest test = testFromBank(bank, tests + u'/' + folderName, folderName, counter);

    // Nothing but the resource folder and its pictures was made.
    QStringList made;
    // Walks every entry under the temporary folder, hidden ones and subfolders included. Any file
    // written outside the resource folder would appear in the list and fail the comparison.
    for (QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        made << QDir(dir.path()).relativeFilePath(it.next());
    // Sorted because QDirIterator gives no fixed order.
    made.sort();
    QCOMPARE(made, (QStringList{
                       QStringLiteral("Tests"), QStringLiteral("Tests/Т(1).files"),
                       QStringLiteral("Tests/Т(1).files/evil.png"), QStringLiteral("Tests/Т(1).files/picture (2).png"),
                       QStringLiteral("Tests/Т(1).files/picture.png"), QStringLiteral("Tests/Т(1).files/win.png")}));
    // Each link names its own picture; the unreadable one points into the folder at nothing.
    QCOMPARE(sources(questionText(test, 1)),
             (QStringList{folderName + QStringLiteral("/evil.png"), folderName + QStringLiteral("/win.png"),
                          folderName + QStringLiteral("/picture.png"), folderName + QStringLiteral("/picture (2).png"),
                          folderName + QStringLiteral("/broken.png")}));
    // Two pictures named picture.png clash. The second is written as picture (2).png and holds
    // blue.png's bytes.
    QCOMPARE(textfile::readBytes(tests + u'/' + folderName + QStringLiteral("/picture (2).png")),
             textfile::readBytes(fixture(QStringLiteral("blue.png"))));
    // The only note is the unreadable broken.png. Its link, checked above, still names a file in
    // the folder that was never written.
    QCOMPARE(bank.notes.lines(), QStringList{QStringLiteral(
                                     "Не удалось прочитать рисунки (повреждены или больше 16 МБ): №1 «broken.png»")});
}

void TstMoodleXml::answersTheTestFileCannotHoldAreChanged()
{
    QTemporaryDir dir;
    QuestionBank bank = read(QStringLiteral("moodle-answers-to-fix.xml"));
    qint32 counter = 0;
    const TTest test = testFromBank(bank, dir.filePath(QStringLiteral("x.files")), QStringLiteral("x.files"), counter);
    // The test file is written and read back as it is.
    const QString file = dir.filePath(QStringLiteral("x.tst"));
    // Saving and loading again makes the checks below see what the test file itself keeps, not
    // what testFromBank held in memory.
    testfile::save(file, test);
    const TTest back = testfile::load(file);
    TestEditor core;
    // The reloaded test is opened as the editor opens any test, and its screen shows the first
    // question.
    core.open(back);
    QCOMPARE(core.count(), 2);
    // An empty answer shows as «—». Answers starting with "=:" or "End <" gain a leading space,
    // which is why "2." and "3." are followed by two blanks.
    QCOMPARE(core.screen().choices, (QStringList{QStringLiteral("1. 2? ? 6,28"), QStringLiteral("2.  =:Otv1"),
                                                 QStringLiteral("3.  End <№1>"), QStringLiteral("4. —")}));
    QCOMPARE(core.screen().ticks, (QList<bool>{true, false, false, false}));
    const QStringList text = core.screen().text;
    // Inside the page, characters outside the code page stay as HTML character references, &#960;
    // and &#128512;, rather than «?».
    QVERIFY2(text.contains(QStringLiteral("<p>Сколько будет &#960;·2? &#128512;</p>")), qPrintable(text.join(u'\n')));
    // Page lines that would start with "End <" or "=:" also get a leading space.
    QVERIFY(text.contains(QStringLiteral(" End <b>жирный</b>")));
    QVERIFY(text.contains(QStringLiteral(" =:Vpr")));
    core.LoadQuestion(1);
    // The matching question's items come through the same round trip; «№» is kept as it stands.
    QCOMPARE(core.screen().left, (QStringList{QStringLiteral("C№"), QStringLiteral("№1")}));
    QCOMPARE(core.screen().right, (QStringList{QStringLiteral("язык программирования"), QStringLiteral("первый")}));
    // Exactly two notes. Questions 1 and 2 are written as the range «№1–2».
    QCOMPARE(bank.notes.lines(),
             (QStringList{QStringLiteral("Знаки, которых нет в кодировке тестов (Windows-1251), заменены на «?»: №1"),
                          QStringLiteral("Ответы изменены, чтобы тест мог их хранить (перевод строки, знак «#», "
                                         "пустой ответ, начало «=:» или «End <»): №1–2")}));
}

void TstMoodleXml::declaredCodePageIsRead()
{
    // The fixture declares the windows-1251 code page. The name and answer come back as Russian
    // text only if that declaration is honoured.
    const QuestionBank bank = read(QStringLiteral("moodle-windows-1251.xml"));
    QCOMPARE(bank.questions.size(), 1);
    QCOMPARE(bank.questions[0].name, QStringLiteral("Река"));
    QCOMPARE(bank.questions[0].expected, QStringLiteral("Лена"));
}

// Creates the application object and runs the slots, initTestCase first.
QTEST_MAIN(TstMoodleXml)
#include "tst_moodlexml.moc"
