// Test files: byte-exact storage, names, the library index, answer lists and resource links.
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QtTest>

using namespace testfile;

namespace {

// This is the fixture folder that tst_testdoc.cpp uses; both files compare against the same
// three-kinds fixtures.
QString fixture(const QString &name)
{
    return QStringLiteral(TEST_DATA_DIR "/testfile/") + name;
}

// Raw bytes, so comparisons catch any difference in encoding or line breaks.
QByteArray bytesOf(const QString &path)
{
    return textfile::readBytes(path);
}

// A question as the editor holds it before storing it.
struct Question
{
    // Question text as lines of HTML, written as the question's text section.
    QStringList html;
    // Selects which fields storeQuestion writes: 1 the options, 2 the columns, and any other value
    // the typed answer.
    int kind = 1;
    QStringList options;      // kind 1, in display order
    QList<int> ticked;        // kind 1, 0-based
    QStringList left, right;  // kind 2
    QString expected;         // kind 3
    bool keyWords = false;    // kind 3
    bool caseMatters = false; // kind 3
};

// The editor's way of storing question n: remove the old section, then the text and the keys in this order.
void storeQuestion(TTest &t, int n, const Question &q)
{
    // Every key of the question goes into this one section.
    const QString s = TTest::QuestionSection(n);
    // Deleting first leaves no key of an older kind behind, such as AStr after a question turns
    // into a choice.
    t.DeleteQuestion(n);
    t.WriteQuestionText(n, q.html);
    // The order of writes sets the order of lines in the file, and the byte-exact fixtures depend
    // on it: text, TypAnsw, the answer keys, then TEdt.
    t.WriteIntKey(s, QStringLiteral("TypAnsw"), q.kind);
    if (q.kind == 1) {
        // m counts ticked options, and each ticked option gets the next tOtv key right after its
        // Otv key. Options Париж, Лондон, Рим with ticked {0} store Otv1 "1. Париж", tOtv1 0, Otv2
        // "2. Лондон", Otv3 "3. Рим", then cntO 3 and cntTO 1.
        int m = 0;
        for (int i = 1; i <= q.options.size(); ++i) {
            t.WriteKey(s, QStringLiteral("Otv%1").arg(i), QStringLiteral("%1. %2").arg(i).arg(q.options[i - 1]));
            if (q.ticked.contains(i - 1))
                t.WriteIntKey(s, QStringLiteral("tOtv%1").arg(++m), i - 1);
        }
        // The counts come after all options and ticks.
        t.WriteIntKey(s, QStringLiteral("cntO"), q.options.size());
        t.WriteIntKey(s, QStringLiteral("cntTO"), m);
    } else if (q.kind == 2) {
        // joinAnswerList closes each item with '#', as in "2+2#3*3#", and throws for an item that
        // holds '#' itself.
        t.WriteKey(s, QStringLiteral("AnswL"), joinAnswerList(q.left));
        t.WriteKey(s, QStringLiteral("AnswR"), joinAnswerList(q.right));
    } else {
        t.WriteKey(s, QStringLiteral("AStr"), q.expected);
        // The two flags are stored as the words true and false.
        t.WriteKey(s, QStringLiteral("Maska"), q.keyWords ? QStringLiteral("true") : QStringLiteral("false"));
        t.WriteKey(s, QStringLiteral("Registr"), q.caseMatters ? QStringLiteral("true") : QStringLiteral("false"));
    }
    // Every kind ends with TEdt "0"; resolveTEdt keeps a stored "0" as it is.
    t.WriteKey(s, QStringLiteral("TEdt"), QStringLiteral("0"));
}

// cntV is the number of questions and cntF the next resource file number, both in <Conf>.
void storeConf(TTest &t, int count, int nextFile)
{
    t.WriteIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntV"), count);
    t.WriteIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntF"), nextFile);
}

} // namespace

class TstTestFile : public QObject
{
    Q_OBJECT

private slots:
    void threeKindsTestIsWrittenByteForByte();
    void loadAndSaveAreByteExact();
    void unwritableCharacterStopsTheSaveAndKeepsTheFile();
    void cyrillicNamesRoundTripThroughTheFileSystem();
    void sectionOrderDoesNotMatter();

    void stems_data();
    void stems();
    void topicsOfPlainCategoriesStayAsFiled_data();
    void topicsOfPlainCategoriesStayAsFiled();
    void topicsKeepCategoriesWhole_data();
    void topicsKeepCategoriesWhole();

    void library_data();
    void library();
    void brokenLibrary_data();
    void brokenLibrary();
    void libraryIsWrittenWithTabs();

    void answerLists_data();
    void answerLists();

    void links();
    void resourceLinks_data();
    void resourceLinks();
    void tEdtFromText_data();
    void tEdtFromText();
};

// These are the three questions of tst_testdoc.cpp; here the options lack their number prefix
// because storeQuestion adds "N. ".
void TstTestFile::threeKindsTestIsWrittenByteForByte()
{
    Question q1;
    q1.html = {QStringLiteral("<HTML>"), QStringLiteral("<BODY>Столица Франции?</BODY>"), QStringLiteral("</HTML>")};
    q1.options = {QStringLiteral("Париж"), QStringLiteral("Лондон"), QStringLiteral("Рим")};
    q1.ticked = {0};
    Question q2;
    q2.html = {QStringLiteral("<HTML>"), QStringLiteral("<BODY>Сопоставьте выражения и значения</BODY>"),
               QStringLiteral("</HTML>")};
    q2.kind = 2;
    q2.left = {QStringLiteral("2+2"), QStringLiteral("3*3")};
    q2.right = {QStringLiteral("4"), QStringLiteral("9")};
    Question q3;
    q3.html = {QStringLiteral("<HTML>"), QStringLiteral("<BODY>Столица России?</BODY>"), QStringLiteral("</HTML>")};
    q3.kind = 3;
    q3.expected = QStringLiteral("МОСКВА");

    QTemporaryDir root;
    QVERIFY(root.isValid());
    // The Tests folder is created first, so testsFolder(root) names an existing folder to save
    // into.
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("Tests")));
    const QString path = QDir(testsFolder(root.path())).filePath(QStringLiteral("Математика&&Дроби(2).tst"));

    // Typed in order: each question is stored when the next one is started, the last one at saving.
    TTest t;
    storeQuestion(t, 1, q1);
    storeQuestion(t, 2, q2);
    storeQuestion(t, 3, q3);
    // <Conf> is written last, as at saving: 3 questions and next file 0.
    storeConf(t, 3, 0);
    save(path, t);
    QCOMPARE(bytesOf(path), bytesOf(fixture(QStringLiteral("three-kinds.tst"))));

    // Made dynamic with 2 questions in the properties, then saved again with question 3 open.
    t.WriteKey(QStringLiteral("<Conf>"), QStringLiteral("TypeTest"), QStringLiteral("Dynamic"));
    // After the type and the asked count go into <Conf>, question 3 and the counts are stored
    // again, as a save with question 3 open would do; the dynamic fixture holds the bytes of this
    // sequence.
    t.WriteIntKey(QStringLiteral("<Conf>"), QStringLiteral("countView"), 2);
    storeQuestion(t, 3, q3);
    storeConf(t, 3, 0);
    save(path, t);
    QCOMPARE(bytesOf(path), bytesOf(fixture(QStringLiteral("three-kinds-dynamic.tst"))));

    const TTest reread = load(path);
    // Loading the saved file gives back exactly the lines held in memory.
    QCOMPARE(reread.Lines, t.Lines);
    QCOMPARE(reread.ReadKey(QStringLiteral("<Conf>"), QStringLiteral("TypeTest")), QStringLiteral("Dynamic"));
    QCOMPARE(reread.ReadIntKey(QStringLiteral("<Conf>"), QStringLiteral("countView")), 2);
    // The left column, stored as "2+2#3*3#", splits back into its two items.
    QCOMPARE(splitAnswerList(reread.ReadKey(TTest::QuestionSection(2), QStringLiteral("AnswL"))), q2.left);
}

void TstTestFile::loadAndSaveAreByteExact()
{
    // Every byte but the line breaks, 0x98 (no character in the code page) included.
    QByteArray odd;
    // Bytes 1 to 255 except CR and LF; byte 0 is left out as well, since the loop starts at 1.
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            odd += char(b);
    // Six lines: <Conf>, a key, the odd bytes as its value, an empty line, a line of one blank,
    // and End <Conf>, each ended by CR LF.
    const QByteArray content = "<Conf>\r\n=:x\r\n" + odd + "\r\n\r\n \r\nEnd <Conf>\r\n";

    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.tst"));
    const QString out = dir.filePath(QStringLiteral("out.tst"));
    textfile::writeBytes(in, content);
    const TTest t = load(in);
    // The final CR LF ends the last line rather than starting a seventh, and the empty and blank
    // lines are kept.
    QCOMPARE(t.Lines.size(), 6);
    // Each byte becomes exactly one character: the 253 bytes give a line of 253 characters.
    QCOMPARE(t.Lines[2].size(), odd.size());
    save(out, t);
    // Saving writes every byte back unchanged.
    QCOMPARE(bytesOf(out), content);

    // A last line without its line break gets one; LF-only files come back with CR LF.
    textfile::writeBytes(in, "<Conf>\n=:cntV\n1");
    save(out, load(in));
    QCOMPARE(bytesOf(out), QByteArray("<Conf>\r\n=:cntV\r\n1\r\n"));
}

void TstTestFile::unwritableCharacterStopsTheSaveAndKeepsTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.tst"));
    const QByteArray before = bytesOf(fixture(QStringLiteral("three-kinds.tst")));
    textfile::writeBytes(path, before);
    TTest t = load(path);
    // "Grüße 漢字" holds characters that the single-byte code page cannot write.
    t.WriteKey(QStringLiteral("<Conf>"), QStringLiteral("note"), QStringLiteral("Grüße 漢字"));
    // The save must throw a UserError whose message names the file and the character ü.
    try {
        save(path, t);
        QFAIL("a character outside the code page must stop the save");
    } catch (const UserError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("t.tst")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("ü")), qPrintable(e.message()));
    }
    // In this case the file keeps its old bytes and no other file is left in the folder, so the
    // failed save changed nothing on disk.
    QCOMPARE(bytesOf(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("t.tst")});
}

void TstTestFile::cyrillicNamesRoundTripThroughTheFileSystem()
{
    // The name itself holds " && ", blanks and parentheses, and a category holds digits and a
    // hyphen.
    const TestName name{{QStringLiteral("Математика"), QStringLiteral("Алгебра 7-й класс")},
                        QStringLiteral("Контрольная (итог) && проверка"),
                        QStringLiteral("1")};
    // makeStem joins the categories and the name with "&&" and appends the variant in parentheses;
    // the " && " inside the name is left as it is.
    const QString stem = makeStem(name);
    QCOMPARE(stem, QStringLiteral("Математика&&Алгебра 7-й класс&&Контрольная (итог) && проверка(1)"));

    QTemporaryDir root;
    // The resource folder, named by resourceFolderName(stem), is created inside Tests next to
    // where the test file will be saved.
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("Tests/") + resourceFolderName(stem)));
    const QString path = QDir(testsFolder(root.path())).filePath(testFileName(stem));
    TTest t;
    t.WriteIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntV"), 0);
    save(path, t);

    // Listing only files shows the test file alone; the resource folder is a directory and does
    // not appear.
    const QStringList listed = QDir(testsFolder(root.path())).entryList(QDir::Files);
    QCOMPARE(listed, QStringList{testFileName(stem)});
    // The stem recovered from the name the file system lists equals the stem made, Cyrillic
    // included.
    QCOMPARE(stemOfFileName(listed.first()), stem);
    QVERIFY(QFileInfo(QDir(testsFolder(root.path())).filePath(resourceFolderName(stem))).isDir());
    QCOMPARE(load(path).ReadIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntV")), 0);
}

// Checks that keys and text are found by section header, wherever the section sits.
void TstTestFile::sectionOrderDoesNotMatter()
{
    TTest ordered, shuffled;
    ordered.Lines = textfile::readLines(fixture(QStringLiteral("three-kinds.tst")));
    // <Conf>, then question 2, then question 1 (question 3 left out of both).
    const auto section = [&](const QString &header) {
        // A section runs from its header line to the matching "End " line inclusive, hence the +
        // 1; indexOf matches whole lines.
        const qsizetype a = ordered.Lines.indexOf(header);
        return ordered.Lines.mid(a, ordered.Lines.indexOf(QStringLiteral("End ") + header) - a + 1);
    };
    shuffled.Lines =
        section(QStringLiteral("<Conf>")) + section(QStringLiteral("<№2>")) + section(QStringLiteral("<№1>"));
    // Question 1's option, tick and count read the same from both documents.
    for (const QString &key : {QStringLiteral("Otv1"), QStringLiteral("tOtv1"), QStringLiteral("cntO")})
        QCOMPARE(shuffled.ReadKey(QStringLiteral("<№1>"), key), ordered.ReadKey(QStringLiteral("<№1>"), key));
    // In the shuffled document question 2 comes before question 1, and its AnswR still reads
    // "4#9#".
    QCOMPARE(shuffled.ReadKey(QStringLiteral("<№2>"), QStringLiteral("AnswR")), QStringLiteral("4#9#"));
    QCOMPARE(shuffled.ReadIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntV")), 3);
    QStringList a, b;
    ordered.ReadQuestionText(1, a);
    shuffled.ReadQuestionText(1, b);
    QCOMPARE(b, a);
}

void TstTestFile::stems_data()
{
    // Each row gives a file name and the categories, name and variant that parseFileName should
    // give.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("variant");
    // The variant is the parenthesised group at the end, and categories are split at "&&".
    QTest::newRow("top level") << QStringLiteral("Дроби(2).tst") << QStringList{} << QStringLiteral("Дроби")
                               << QStringLiteral("2");
    QTest::newRow("two categories") << QStringLiteral("Математика&&Алгебра&&Контрольная(1).tst")
                                    << QStringList{QStringLiteral("Математика"), QStringLiteral("Алгебра")}
                                    << QStringLiteral("Контрольная") << QStringLiteral("1");
    QTest::newRow("blank in the name") << QStringLiteral("Информатика&&Основы HTML(1).tst")
                                       << QStringList{QStringLiteral("Информатика")} << QStringLiteral("Основы HTML")
                                       << QStringLiteral("1");
    QTest::newRow("text variant") << QStringLiteral("Тест(Б-2).tst") << QStringList{} << QStringLiteral("Тест")
                                  << QStringLiteral("Б-2");
    // A parenthesis inside a category does not start the variant.
    QTest::newRow("parenthesis in a category, no dot")
        << QStringLiteral("Физика (углубл)&&Оптика(3).tst") << QStringList{QStringLiteral("Физика (углубл)")}
        << QStringLiteral("Оптика") << QStringLiteral("3");
    QTest::newRow("no variant") << QStringLiteral("Черновик.tst") << QStringList{} << QStringLiteral("Черновик")
                                << QString();
    QTest::newRow("parentheses in a category")
        << QStringLiteral("Математика&&Алгебра (7 класс)&&Дроби(1).tst")
        << QStringList{QStringLiteral("Математика"), QStringLiteral("Алгебра (7 класс)")} << QStringLiteral("Дроби")
        << QStringLiteral("1");
    // With several groups at the end, the last one is the variant and the rest stays in the name.
    QTest::newRow("parentheses in the name: the last group is the variant")
        << QStringLiteral("Алгебра (7 класс)(2).tst") << QStringList{} << QStringLiteral("Алгебра (7 класс)")
        << QStringLiteral("2");
    // Dots stay in the name, and the suffix goes in any letter case, as ".TST" shows.
    QTest::newRow("dots stay in the name")
        << QStringLiteral("Глава 1.2&&Тема 3.1(1).TST") << QStringList{QStringLiteral("Глава 1.2")}
        << QStringLiteral("Тема 3.1") << QStringLiteral("1");
    // An unclosed '(' still opens the variant, which runs up to the suffix.
    QTest::newRow("unclosed parenthesis opens the variant")
        << QStringLiteral("Тест(1.tst") << QStringList{} << QStringLiteral("Тест") << QStringLiteral("1");
    // A folder in front is dropped, and "Г(Д)(Е)" keeps "(Д)" in the name, with Е as the variant.
    QTest::newRow("three levels, folder in front")
        << QStringLiteral("/srv/Tests/А&&Б (в)&&В&&Г(Д)(Е).tst")
        << QStringList{QStringLiteral("А"), QStringLiteral("Б (в)"), QStringLiteral("В")} << QStringLiteral("Г(Д)")
        << QStringLiteral("Е");
    // Other suffixes go too: "Алгебра (7 класс).xml" gives the name "Алгебра " with its trailing
    // blank and the variant "7 класс".
    QTest::newRow("a bank's file: its suffix goes") << QStringLiteral("Алгебра (7 класс).xml") << QStringList{}
                                                    << QStringLiteral("Алгебра ") << QStringLiteral("7 класс");
}

void TstTestFile::stems()
{
    QFETCH(QString, fileName);
    QFETCH(QStringList, categories);
    QFETCH(QString, name);
    QFETCH(QString, variant);
    // For rows with a variant, no '(' in the name and no folder, makeStem followed by parseStem
    // must give the parsed name back: "Дроби(2).tst" gives the stem "Дроби(2)", which parses to
    // the same name.
    const TestName parsed = parseFileName(fileName);
    QCOMPARE(parsed.categories, categories);
    QCOMPARE(parsed.name, name);
    QCOMPARE(parsed.variant, variant);
    // A name the editor writes reads back as it was made.
    if (!variant.isEmpty() && !name.contains(u'(') && !fileName.contains(u'/'))
        QCOMPARE(parseStem(makeStem(parsed)), parsed);
}

namespace {

// The topic as the server filed results before categories kept their parentheses, word for word.
QString topicAsFiledBefore(const QString &testFileName)
{
    // Keeps only the file name, so a folder such as "/srv/Tests/" is dropped.
    QString topic = QFileInfo(testFileName).fileName();
    // "&&" between categories becomes "->".
    topic.replace(QStringLiteral("&&"), QStringLiteral("->"));
    // The suffix goes in any letter case.
    if (topic.endsWith(QStringLiteral(".tst"), Qt::CaseInsensitive))
        topic.chop(4);
    // Removes, from the first '(', a run whose length is the index of the first ')' plus one,
    // counted from the start of the string. For "Информатика->Основы HTML(1)" '(' is at 24 and ')'
    // at 26, so 27 characters from 24 go, reaching the end and leaving "Информатика->Основы HTML".
    // With no ')' the length is 0 and nothing goes, so "Тест(1" stays.
    const qsizetype open = topic.indexOf(u'(');
    if (open >= 0)
        topic.remove(open, topic.indexOf(u')') + 1);
    return topic;
}

} // namespace

// For names whose categories hold no parentheses, topicOf must give exactly what
// topicAsFiledBefore gives, odd hand-made names and the empty name included.
void TstTestFile::topicsOfPlainCategoriesStayAsFiled_data()
{
    QTest::addColumn<QString>("fileName");
    // Every category plain; the names as the editor writes them and as hand-made files have them.
    const QStringList names{QStringLiteral("Дроби(2).tst"),
                            QStringLiteral("Информатика&&Основы HTML(1).tst"),
                            QStringLiteral("/srv/Tests/Математика&&Алгебра&&Дроби(2).tst"),
                            QStringLiteral("Дроби.tst"),
                            QStringLiteral("A(1)B.tst"),
                            QStringLiteral("(1)Тест.tst"),
                            QStringLiteral("Тест(1.tst"),
                            QStringLiteral("Тест)(1).tst"),
                            QStringLiteral("А)&&Б(1).tst"),
                            QStringLiteral("Глава 1.2&&Тема 3.1(1).TST"),
                            QStringLiteral("Имя (а)(1).tst"),
                            QStringLiteral("Имя(а)(б)(в).tst"),
                            QStringLiteral("Тест(Б-2).tst"),
                            QStringLiteral("A&&&&B(1).tst"),
                            QStringLiteral("Без суффикса(1)"),
                            QStringLiteral("Тест().tst"),
                            QString()};
    // QTest rows need a tag that is not empty, so the empty name is tagged "empty".
    for (const QString &name : names)
        QTest::newRow(qPrintable(name.isEmpty() ? QStringLiteral("empty") : name)) << name;
}

void TstTestFile::topicsOfPlainCategoriesStayAsFiled()
{
    QFETCH(QString, fileName);
    QCOMPARE(topicOf(fileName), topicAsFiledBefore(fileName));
}

// Where a category holds parentheses, topicOf keeps it whole and drops only the variant, whereas
// topicAsFiledBefore would cut at the category's own '('.
void TstTestFile::topicsKeepCategoriesWhole_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("topic");
    QTest::newRow("category of a bank") << QStringLiteral("Алгебра (7 класс)&&Дроби(1).tst")
                                        << QStringLiteral("Алгебра (7 класс)->Дроби");
    QTest::newRow("deeper, folder in front")
        << QStringLiteral("/x/Математика&&Алгебра (7 класс)&&Дроби (часть 2)(3).tst")
        << QStringLiteral("Математика->Алгебра (7 класс)->Дроби (часть 2)");
    // Two groups in one category both stay in it; only the trailing "(1)" goes.
    QTest::newRow("two groups in a category")
        << QStringLiteral("Физика (9) (углубл)&&Оптика(1).tst") << QStringLiteral("Физика (9) (углубл)->Оптика");
}

void TstTestFile::topicsKeepCategoriesWhole()
{
    QFETCH(QString, fileName);
    QFETCH(QString, topic);
    QCOMPARE(topicOf(fileName), topic);
}

void TstTestFile::library_data()
{
    // Each row names an index fixture, the stems of its tests in file order, and the number of
    // top-level nodes.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("stems");
    QTest::addColumn<int>("topLevel");
    // A stem is the path of categories above a test joined with "&&", then the test's entry
    // without ".tst", as the index written in libraryIsWrittenWithTabs shows.
    QTest::newRow("tabs") << QStringLiteral("library.lst")
                          << QStringList{QStringLiteral("Математика&&Алгебра&&Контрольная(1)"),
                                         QStringLiteral("Математика&&Алгебра&&Контрольная(2)"),
                                         QStringLiteral("Математика&&Дроби(1)"),
                                         QStringLiteral("Информатика&&Основы HTML(1)"), QStringLiteral("Дроби(3)")}
                          << 3;
    // Leading spaces count as levels just as tabs do, and line ends of LF alone are read.
    QTest::newRow("spaces count as levels, LF line ends")
        << QStringLiteral("library-space-levels-lf.lst")
        << QStringList{QStringLiteral("Математика&&Алгебра&&Контрольная(1)"), QStringLiteral("Математика&&Дроби(1)")}
        << 1;
    // The index with an end-of-file marker line still yields just the one stem shown.
    QTest::newRow("end-of-file marker line")
        << QStringLiteral("library-eof-marker.lst") << QStringList{QStringLiteral("Математика&&Дроби(1)")} << 1;
}

void TstTestFile::library()
{
    QFETCH(QString, file);
    QFETCH(QStringList, stems);
    QFETCH(int, topLevel);
    const QList<LibraryNode> nodes = readLibrary(fixture(file));
    QCOMPARE(nodes.size(), topLevel);
    QCOMPARE(libraryStems(nodes), stems);
    // The first top-level node is a category, not a test.
    QVERIFY(!nodes.first().isTest());
}

void TstTestFile::brokenLibrary_data()
{
    // Both fixtures break the indentation rules: one skips a level, the other indents its first
    // line.
    QTest::addColumn<QString>("file");
    QTest::newRow("level skipped") << QStringLiteral("broken-level-skip.lst");
    QTest::newRow("first line indented") << QStringLiteral("broken-first-line-indented.lst");
}

void TstTestFile::brokenLibrary()
{
    QFETCH(QString, file);
    try {
        readLibrary(fixture(file));
        QFAIL("the index must be refused");
    } catch (const UserError &e) {
        // The message must carry the fixed phrase and the index file's name.
        QVERIFY2(e.message().contains(QStringLiteral("Invalid item level assignment")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(file), qPrintable(e.message()));
    }
}

void TstTestFile::libraryIsWrittenWithTabs()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("tests.lst"));
    // Whatever indentation was read, writing uses one tab per level, so the space-indented fixture
    // comes out as the tab lines shown.
    writeLibrary(out, readLibrary(fixture(QStringLiteral("library-space-levels-lf.lst"))));
    QCOMPARE(bytesOf(out),
             textfile::joinLines({QStringLiteral("Математика"), QStringLiteral("\tАлгебра"),
                                  QStringLiteral("\t\tКонтрольная(1).tst"), QStringLiteral("\tДроби(1).tst")},
                                 {}));
    // Writing the tab fixture back reproduces its bytes exactly.
    writeLibrary(out, readLibrary(fixture(QStringLiteral("library.lst"))));
    QCOMPARE(bytesOf(out), bytesOf(fixture(QStringLiteral("library.lst"))));
    // libraryPath joins categories with "&&".
    QCOMPARE(libraryPath({QStringLiteral("Математика"), QStringLiteral("Алгебра")}),
             QStringLiteral("Математика&&Алгебра"));
    // The index path lies at a fixed relative path under the given root.
    QCOMPARE(libraryIndexPath(QStringLiteral("/r")), QStringLiteral("/r/Quirnel/tests.lst"));
}

void TstTestFile::answerLists_data()
{
    // Each row pairs a stored value with the items it splits into.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("closed") << QStringLiteral("2+2#3*3#") << QStringList{QStringLiteral("2+2"), QStringLiteral("3*3")};
    // Text after the last '#' is not an item and is dropped.
    QTest::newRow("last item unclosed is lost") << QStringLiteral("a#b") << QStringList{QStringLiteral("a")};
    QTest::newRow("empty") << QString() << QStringList{};
    // "##" holds two empty items, whereas an empty value holds none.
    QTest::newRow("empty items") << QStringLiteral("##") << QStringList{QString(), QString()};
    QTest::newRow("cyrillic and blanks") << QStringLiteral("Москва #Санкт-Петербург#")
                                         << QStringList{QStringLiteral("Москва "), QStringLiteral("Санкт-Петербург")};
}

void TstTestFile::answerLists()
{
    QFETCH(QString, value);
    QFETCH(QStringList, items);
    QCOMPARE(splitAnswerList(value), items);
    // Joining the items and splitting again gives them back, so every item, the last included,
    // gets a closing '#'.
    QCOMPARE(splitAnswerList(joinAnswerList(items)), items);
    // An item that holds '#' cannot be joined and throws.
    QVERIFY_THROWS_EXCEPTION(UserError, joinAnswerList({QStringLiteral("a#b")}));
}

void TstTestFile::links()
{
    // One line with links in many forms. Expected to be found are HREF, src, SRC and background
    // with quoted values right after "="; the spaced, the mixed-case "sRc", the unquoted and the
    // unclosed ones are not.
    const QString line = QStringLiteral(
        "<A HREF=\"x.files/a b.htm\"><IMG src=\"Т&&Д(1).files/f 3.gif\" SRC=\"y\"> <td background=\"b.files/c.png\">"
        " <a href = \"spaced\"> <img sRc=\"mixed\"> <img src=unquoted> <a Href=\"unclosed");
    const QList<Link> found = findLinks(line);
    QStringList seen;
    for (const Link &l : found) {
        seen << l.attribute + u'=' + l.value;
        // valueStart is the offset of the value in the line: the text found there equals the value
        // for every link.
        QCOMPARE(line.mid(l.valueStart, l.value.size()), l.value);
    }
    // Both src and SRC in one tag are reported, in the order they stand in the line.
    QCOMPARE(seen, (QStringList{QStringLiteral("HREF=x.files/a b.htm"), QStringLiteral("src=Т&&Д(1).files/f 3.gif"),
                                QStringLiteral("SRC=y"), QStringLiteral("background=b.files/c.png")}));
}

void TstTestFile::resourceLinks_data()
{
    // Each row gives a link value and whether it counts as a link to a test's resource file.
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("resource");
    // The shape is a stem, ".files/", then a file name; the stem may hold "&&" and parentheses,
    // and the file name may hold blanks.
    QTest::newRow("stem.files/name.ext") << QStringLiteral("Математика&&Алгебра&&Контрольная(1).files/f3.gif") << true;
    QTest::newRow("file name with a blank") << QStringLiteral("Т(1).files/my pic.jpeg") << true;
    QTest::newRow("five characters after the second dot") << QStringLiteral("a.files/b.html") << true;
    // Six characters after the last dot are too many, while "html" and "jpeg" are accepted.
    QTest::newRow("six characters") << QStringLiteral("a.files/b.abcdef") << false;
    // Web addresses, and values with one dot or none, are not resource links.
    QTest::newRow("web address") << QStringLiteral("http://www.example.com/pic.gif") << false;
    QTest::newRow("one dot") << QStringLiteral("pic.gif") << false;
    QTest::newRow("no dot") << QStringLiteral("#top") << false;
}

void TstTestFile::resourceLinks()
{
    QFETCH(QString, value);
    QFETCH(bool, resource);
    QCOMPARE(isResourceLink(value), resource);
}

void TstTestFile::tEdtFromText_data()
{
    // Each row gives the stored TEdt value, the question text and the value resolveTEdt returns.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("text");
    QTest::addColumn<QString>("expected");
    // With "#no#" stored, the value is derived from the text: a picture or a background attribute
    // gives "-1".
    QTest::newRow("picture") << QStringLiteral("#no#")
                             << QStringList{QStringLiteral("<p>"), QStringLiteral("<IMG SRC=\"a.files/b.gif\">")}
                             << QStringLiteral("-1");
    QTest::newRow("background") << QStringLiteral("#no#") << QStringList{QStringLiteral("<body Background=\"x\">")}
                                << QStringLiteral("-1");
    // A hyperlink alone, or a src spelled in mixed case, gives "0".
    QTest::newRow("only a hyperlink") << QStringLiteral("#no#")
                                      << QStringList{QStringLiteral("<a href=\"a.files/b.htm\">")}
                                      << QStringLiteral("0");
    QTest::newRow("other letter case") << QStringLiteral("#no#") << QStringList{QStringLiteral("<img sRc=\"a\">")}
                                       << QStringLiteral("0");
    // Any other stored value, here "0", stands even when the text holds a picture.
    QTest::newRow("stored value stands") << QStringLiteral("0") << QStringList{QStringLiteral("<img src=\"a\">")}
                                         << QStringLiteral("0");
}

void TstTestFile::tEdtFromText()
{
    QFETCH(QString, value);
    QFETCH(QStringList, text);
    QFETCH(QString, expected);
    QCOMPARE(resolveTEdt(value, text), expected);
}

QTEST_GUILESS_MAIN(TstTestFile)
#include "tst_testfile.moc"
