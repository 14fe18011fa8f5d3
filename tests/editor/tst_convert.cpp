// Tests and banks converted into each other: a test through Moodle XML or GIFT and back keeps every
// question, answer, right mark and picture (GIFT: texts); the command line's exit codes and messages
// without any display; inputs that are too large or no files refused.
#include "editor/core/convert.h"
#include "editor/core/testeditor.h"

#include "shared/lang.h"
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QProcess>
#include <QtTest>

#include <sys/stat.h>

using namespace editor;

namespace {

// Ends in a slash, so fixture names are appended directly.
const QString kFixtures = QStringLiteral(TEST_DATA_DIR "/editor/");

// ticks run parallel to choices and mark which ones are right.
QuestionScreen choice(const QStringList &text, const QStringList &choices, const QList<bool> &ticks)
{
    QuestionScreen s;
    s.text = text;
    s.choices = choices;
    s.ticks = ticks;
    return s;
}

// Every typed question shares one page; only the answer, key-word and letter-case settings differ.
QuestionScreen typed(const QString &expected, bool keyWords, bool caseMatters)
{
    QuestionScreen s;
    s.text = {QStringLiteral("<HTML>"), QStringLiteral("<BODY>"), QStringLiteral("<P>Ответ?</P>"),
              QStringLiteral("</BODY>"), QStringLiteral("</HTML>")};
    s.kind = AnswerKind::Typed;
    s.expected = expected;
    s.keyWords = keyWords;
    s.caseMatters = caseMatters;
    return s;
}

// A test of every kind: a picture, a page laid out by the editor's own converter, several right
// choices, pairs, and typed answers exact, by key words and with letter case.
TTest everyKindOfTest()
{
    // The picture lies under Т(1).files, so the test must be saved as Т(1).tst for its resource
    // folder to match.
    QuestionScreen picture =
        choice({QStringLiteral("<HTML>"), QStringLiteral("<BODY>"), QStringLiteral("<P>Что на рисунке?</P>"),
                QStringLiteral("<IMG SRC=\"Т(1).files/q.png\">"), QStringLiteral("</BODY>"), QStringLiteral("</HTML>")},
               {QStringLiteral("1. Круг"), QStringLiteral("2. Квадрат")}, {true, false});
    picture.external = true;
    // The editor's laid-out page puts the text inside table and font wrappers, plus an &lt;
    // entity, which export must read through.
    const QStringList laidOut{
        QStringLiteral("<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1251\">"
                       "</HEAD>"),
        QStringLiteral("<BODY BGCOLOR=\"#FFFFFF\">"),
        QStringLiteral("<TABLE WIDTH=\"100%\" HEIGHT=\"100%\" BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"0\">"),
        QStringLiteral("<TR>"),
        QStringLiteral("<TD ALIGN=\"CENTER\" VALIGN=\"CENTER\" STYLE=\"vertical-align:middle\">"),
        QStringLiteral("<P><FONT FACE=\"Times New Roman\">Отметьте простые числа: 2 &lt; 3</FONT></P>"),
        QStringLiteral("</TD>"),
        QStringLiteral("</TR>"),
        QStringLiteral("</TABLE>"),
        QStringLiteral("</BODY>"),
        QStringLiteral("</HTML>")};
    // Choices 1, 3 and 5 are right. The last one carries & and <13>, which must survive escaping.
    QuestionScreen several = choice(laidOut,
                                    {QStringLiteral("1. 2"), QStringLiteral("2. 4"), QStringLiteral("3. 5"),
                                     QStringLiteral("4. 9"), QStringLiteral("5. 11 & <13>")},
                                    {true, false, true, false, true});
    QuestionScreen pairs;
    // The text and the pair items hold {, ~, =, #, -> and :, which are GIFT syntax, so export must
    // escape them and import must restore them.
    pairs.text = {QStringLiteral("<HTML>"), QStringLiteral("<BODY>"), QStringLiteral("Пары: {a} ~ b = c #"),
                  QStringLiteral("</BODY>"), QStringLiteral("</HTML>")};
    pairs.kind = AnswerKind::Matching;
    pairs.left = {QStringLiteral("2+2"), QStringLiteral("a->b"), QStringLiteral("x: y")};
    pairs.right = {QStringLiteral("4"), QStringLiteral("стрелка"), QStringLiteral("двоеточие")};

    // TestEditor starts with one question, so a question is added only before screens after the
    // first; six screens give six questions.
    TestEditor core;
    const QList<QuestionScreen> screens{picture,
                                        several,
                                        pairs,
                                        typed(QStringLiteral("МОСКВА"), false, false),
                                        typed(QStringLiteral("КОШКА СПИТ"), true, false),
                                        typed(QStringLiteral("Paris"), false, true)};
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (i > 0)
            core.addQuestion();
        core.setScreen(screens[i]);
    }
    return core.document(0);
}

// Reads a file through TestEditor question by question, so comparisons are made on what the editor
// shows and not on raw keys.
QList<QuestionScreen> screensOf(const QString &file)
{
    TestEditor core;
    core.open(testfile::load(file));
    QList<QuestionScreen> out;
    for (int i = 0; i < core.count(); ++i) {
        core.LoadQuestion(i);
        out << core.screen();
    }
    return out;
}

} // namespace

class TstConvert : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void commandLine_data();
    void commandLine();
    void refusedInputs_data();
    void refusedInputs();
    void testIsReadAsTheEditorReadsIt();

private:
    QTemporaryDir m_languages;
};

// The language folder is an empty temporary one, so no language file is read and the compared
// messages are those of the built-in language.
void TstConvert::initTestCase()
{
    lang::setLanguageFolder(m_languages.path());
    lang::setCurrentLanguage(lang::builtInLanguage());
}

// exportNotes holds the report of the export: the count line, a blank line, the header, then one
// line per question changed. XML keeps the picture; GIFT also loses it and the letter case of
// question 6.
void TstConvert::roundTrip_data()
{
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QStringList>("exportNotes");
    const QString header =
        QStringLiteral("Не перенесено или изменено (номера вопросов — по порядку в исходном файле):");
    QTest::newRow("Moodle XML") << QStringLiteral("bank.xml")
                                << QStringList{QStringLiteral("Перенесено вопросов: 6 из 6, рисунков: 1."), QString(),
                                               header,
                                               QStringLiteral("– Ключевые слова записаны шаблоном «*» (в нём важен "
                                                              "порядок слов): №5")};
    QTest::newRow("GIFT") << QStringLiteral("bank.gift")
                          << QStringList{QStringLiteral("Перенесено вопросов: 6 из 6, рисунков: 0."),
                                         QString(),
                                         header,
                                         QStringLiteral("– Рисунки не экспортированы (в формат GIFT переносится "
                                                        "только текст): №1 (q.png)"),
                                         QStringLiteral("– В формате GIFT краткий ответ проверяется без учёта "
                                                        "регистра букв: №6"),
                                         QStringLiteral("– Ключевые слова записаны шаблоном «*» (в нём важен порядок "
                                                        "слов): №5")};
}

void TstConvert::roundTrip()
{
    QFETCH(QString, bank);
    QFETCH(QStringList, exportNotes);
    const bool gift = bank.endsWith(QStringLiteral(".gift"));
    QTemporaryDir dir;
    // Naming the file Т(1).tst makes Т(1).files its resource folder, which the picture's link
    // points into.
    const QString original = dir.filePath(QStringLiteral("Т(1).tst"));
    testfile::save(original, everyKindOfTest());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Т(1).files")));
    QVERIFY(QFile::copy(kFixtures + QStringLiteral("red.png"), dir.filePath(QStringLiteral("Т(1).files/q.png"))));

    QCOMPARE(convertFile(original, dir.filePath(bank)), exportNotes);
    const QString back = dir.filePath(QStringLiteral("Back(1).tst"));
    const QStringList imported = convertFile(dir.filePath(bank), back);
    // Importing back reports all 6 questions, and a picture only after XML.
    QCOMPARE(imported.first(), QStringLiteral("Перенесено вопросов: 6 из 6, рисунков: %1.").arg(gift ? 0 : 1));

    const QList<QuestionScreen> before = screensOf(original);
    const QList<QuestionScreen> after = screensOf(back);
    QCOMPARE(after.size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const QuestionScreen &b = before[i];
        const QuestionScreen &a = after[i];
        QCOMPARE(a.kind, b.kind);
        QCOMPARE(a.choices, b.choices);
        QCOMPARE(a.ticks, b.ticks);
        QCOMPARE(a.left, b.left);
        QCOMPARE(a.right, b.right);
        QCOMPARE(a.keyWords, b.keyWords);
        // GIFT cannot make letter case count: the answer is kept as the pupil's capitals will match it.
        const bool caseLost = gift && b.kind == AnswerKind::Typed && b.caseMatters;
        QCOMPARE(a.caseMatters, caseLost ? false : b.caseMatters);
        QCOMPARE(a.expected, caseLost ? b.expected.toUpper() : b.expected);
        // The links are renamed to Back(1).files, the folder of the imported file. Under GIFT,
        // lines starting with <IMG are expected to be gone.
        QStringList body = textfile::splitLines(pageBody(b.text));
        for (QString &line : body)
            line.replace(QStringLiteral("Т(1).files/"), QStringLiteral("Back(1).files/"));
        if (gift)
            body.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("<IMG")); });
        QCOMPARE(textfile::splitLines(pageBody(a.text)), body);
        QCOMPARE(a.external, !gift && b.external);
    }
    // A GIFT import makes no resource folder; an XML import writes the picture byte for byte.
    if (gift)
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("Back(1).files"))));
    else
        QCOMPARE(textfile::readBytes(dir.filePath(QStringLiteral("Back(1).files/q.png"))),
                 textfile::readBytes(kFixtures + QStringLiteral("red.png")));
}

void TstConvert::commandLine_data()
{
    // "@" stands for the temporary folder, "%" for the fixtures.
    QTest::addColumn<QStringList>("arguments");
    // 0 means success, 2 means wrong arguments or format, and 1 means a failed conversion. out is
    // a prefix of stdout, and an empty err means stderr must be empty.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString usage = QStringLiteral("Использование: Quirnel --convert");
    const QString kinds = QStringLiteral("Формат файла определяется расширением");
    QTest::newRow("a bank into a test") << QStringList{QStringLiteral("%moodle-every-kind.xml"),
                                                       QStringLiteral("@Банк(1).tst")}
                                        << 0 << QStringLiteral("Перенесено вопросов: 8 из 11, рисунков: 2.\n")
                                        << QString();
    QTest::newRow("a GIFT bank into Moodle XML")
        << QStringList{QStringLiteral("%gift-cp1251.txt"), QStringLiteral("@bank.xml")} << 0
        << QStringLiteral("Перенесено вопросов: 2 из 2, рисунков: 0.\n") << QString();
    // No files, one file and three files all give exit code 2 and the usage text.
    QTest::newRow("no files") << QStringList{} << 2 << QString() << usage;
    QTest::newRow("one file") << QStringList{QStringLiteral("@a.xml")} << 2 << QString() << usage;
    QTest::newRow("three files") << QStringList{QStringLiteral("@a.xml"), QStringLiteral("@b.tst"),
                                                QStringLiteral("@c.tst")}
                                 << 2 << QString() << usage;
    QTest::newRow("unknown kind") << QStringList{QStringLiteral("@a.doc"), QStringLiteral("@b.tst")} << 2 << QString()
                                  << kinds;
    QTest::newRow("missing input") << QStringList{QStringLiteral("@none.xml"), QStringLiteral("@b.tst")} << 1
                                   << QString() << QStringLiteral("не найден");
    QTest::newRow("malformed bank") << QStringList{QStringLiteral("%moodle-unclosed.xml"), QStringLiteral("@b.tst")}
                                    << 1 << QString() << QStringLiteral("строка 5");
    // Converting a file into itself is refused before anything is written.
    QTest::newRow("into itself") << QStringList{QStringLiteral("@b.tst"), QStringLiteral("@b.tst")} << 1 << QString()
                                 << QStringLiteral("сам в себя");
    // A test name that contains a dot is refused.
    QTest::newRow("a dot in the test's name")
        << QStringList{QStringLiteral("%moodle-every-kind.xml"), QStringLiteral("@a.b.tst")} << 1 << QString()
        << QStringLiteral("не может содержать точку");
    QTest::newRow("no question a test holds")
        << QStringList{QStringLiteral("%moodle-not-a-quiz.xml"), QStringLiteral("@b.tst")} << 1 << QString()
        << QStringLiteral("<quiz>");
}

void TstConvert::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir dir;
    // Replaces the placeholders with real paths. arguments[1] is then the output file checked
    // below.
    for (QString &a : arguments) {
        if (a.startsWith(u'@'))
            a = dir.filePath(a.mid(1));
        else if (a.startsWith(u'%'))
            a = kFixtures + a.mid(1);
    }
    QProcess quirnel;
    // No display at all: a conversion that made a window would not start.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The xcb platform with both display variables removed cannot connect to any display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    quirnel.setProcessEnvironment(environment);
    quirnel.start(QStringLiteral(QUIRNEL_PATH), QStringList{QStringLiteral("--convert")} + arguments);
    // Allows 30 seconds; a process that hangs fails here.
    QVERIFY(quirnel.waitForFinished(30000));
    const QString stdOut = QString::fromUtf8(quirnel.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(quirnel.readAllStandardError());
    // NormalExit rules out a crash, so the exit code compared next is the program's own.
    QCOMPARE(quirnel.exitStatus(), QProcess::NormalExit);
    QVERIFY2(quirnel.exitCode() == exitCode, qPrintable(stdOut + stdErr));
    // An empty out is a prefix of any stdout, so the failure rows check only stderr.
    QVERIFY2(stdOut.startsWith(out), qPrintable(stdOut));
    QVERIFY2(err.isEmpty() ? stdErr.isEmpty() : stdErr.contains(err), qPrintable(stdErr));
    if (exitCode == 0) {
        QVERIFY(QFileInfo(arguments[1]).size() > 0);
    } else {
        // A failed conversion writes nothing.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
    }
}

void TstConvert::refusedInputs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    // One byte over kMaxBankBytes must be refused.
    QTest::newRow("larger than any bank") << QStringLiteral("big.xml") << QStringLiteral("больше 64 МБ");
    // A fifo never ends, so it must be refused before anything reads it.
    QTest::newRow("a fifo, never ending") << QStringLiteral("pipe.gift") << QStringLiteral("не является файлом");
    QTest::newRow("a folder") << QStringLiteral("folder.tst") << QStringLiteral("не является файлом");
    QTest::newRow("comments only") << QStringLiteral("comments.gift") << QStringLiteral("нет вопросов");
    // One question more than kMaxBankQuestions must be refused.
    QTest::newRow("more questions than a bank holds")
        << QStringLiteral("many.gift") << QStringLiteral("больше %1 вопросов").arg(kMaxBankQuestions);
}

void TstConvert::refusedInputs()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (name == u"big.xml") {
        QFile big(path);
        QVERIFY(big.open(QIODevice::WriteOnly));
        // resize extends the file without writing data, so the file is one byte over the limit.
        QVERIFY(big.resize(kMaxBankBytes + 1)); // sparse: costs no disk
    } else if (name == u"pipe.gift") {
        // mkfifo returns 0 on success; mode 0600 lets only the owner read and write.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (name == u"folder.tst") {
        QVERIFY(QDir().mkpath(path));
    } else if (name == u"many.gift") {
        QByteArray many;
        // The loop runs from 0 through kMaxBankQuestions inclusive, which writes one true/false
        // question more than the limit.
        for (int i = 0; i <= kMaxBankQuestions; ++i)
            many += "2+2=4? {T}\n\n";
        textfile::writeBytes(path, many);
    } else {
        // GIFT comment lines only, so the bank parses but holds no question.
        textfile::writeBytes(path, "// только комментарий\n\n// и ещё один\n");
    }
    // convertFile must throw UserError; reaching QFAIL means it converted the input.
    try {
        convertFile(path, dir.filePath(QStringLiteral("out(1).tst")));
        QFAIL("converted");
    } catch (const UserError &e) {
        QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
    }
    // A refused input leaves no output file behind.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out(1).tst"))));
}

void TstConvert::testIsReadAsTheEditorReadsIt()
{
    // Sections in any order, one of them with a kind no program knows: the others are taken as the
    // editor shows them, that one is left out and said so.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Т(1).tst"));
    // The sections come in the order <Conf>, 2, 3, 1. Question 3 has kind 9 and nothing else,
    // question 2 is typed "ДВА", and question 1 is a choice of "1. один" with a "=" in its text.
    textfile::writeLines(
        file, {QStringLiteral("<Conf>"),     QStringLiteral("=:cntV"),        QStringLiteral("3"),
               QStringLiteral("End <Conf>"), QStringLiteral("<№2>"),          QStringLiteral("=:AStr"),
               QStringLiteral("ДВА"),        QStringLiteral("=:TypAnsw"),     QStringLiteral("3"),
               QStringLiteral("=:Vpr"),      QStringLiteral("<P>второй</P>"), QStringLiteral("End <№2>"),
               QStringLiteral("<№3>"),       QStringLiteral("=:TypAnsw"),     QStringLiteral("9"),
               QStringLiteral("End <№3>"),   QStringLiteral("<№1>"),          QStringLiteral("=:tOtv1"),
               QStringLiteral("0"),          QStringLiteral("=:cntTO"),       QStringLiteral("1"),
               QStringLiteral("=:Otv1"),     QStringLiteral("1. один"),       QStringLiteral("=:cntO"),
               QStringLiteral("1"),          QStringLiteral("=:Vpr"),         QStringLiteral("<P>первый</P>"),
               QStringLiteral("<P>=</P>"),   QStringLiteral("End <№1>")});
    const QStringList report = convertFile(file, dir.filePath(QStringLiteral("bank.gift")));
    // Question 3 is left out, so 2 of 3 are converted and the report names it.
    QCOMPARE(report.first(), QStringLiteral("Перенесено вопросов: 2 из 3, рисунков: 0."));
    QVERIFY(report.contains(QStringLiteral("– Пропущены вопросы, записанные с ошибкой: №3")));
    // Questions come out in number order. The "1. " prefix is dropped, the = in the text is
    // escaped with a backslash, and each right answer is marked with =.
    QCOMPARE(QString::fromUtf8(textfile::readBytes(dir.filePath(QStringLiteral("bank.gift")))),
             QStringLiteral("::Вопрос №1::[html]<P>первый</P>\n<P>\\=</P> {\n\t=один\n}\n\n"
                            "::Вопрос №2::[html]<P>второй</P> {\n\t=ДВА\n}\n\n"));
}

// Needs a GUI application main, which the process set up here provides.
QTEST_MAIN(TstConvert)
#include "tst_convert.moc"
