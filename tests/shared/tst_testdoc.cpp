// The test document as types: header and question written byte-exact, read back, and read from
// damaged files with each reader's tolerance.
#include "shared/testdoc.h"
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QtTest>

#include <optional>

using namespace testdoc;
using namespace Qt::StringLiterals;

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(TEST_DATA_DIR "/testfile/") + name;
}

// Wraps a body in the three-line HTML shape that every sample question uses as its text, so each
// sample has a text of several lines to round-trip.
QStringList page(const QString &body)
{
    return {QStringLiteral("<HTML>"), QStringLiteral("<BODY>") + body + QStringLiteral("</BODY>"),
            QStringLiteral("</HTML>")};
}

// Option texts already carry their "N. " prefix because writeQuestion stores them as given;
// rightPositions holds 0-based indexes into options, so {0} marks the first option as right.
StoredQuestion choice()
{
    StoredQuestion q;
    q.text = page(QStringLiteral("Столица Франции?"));
    q.kind = AnswerKind::Choice;
    q.options = {QStringLiteral("1. Париж"), QStringLiteral("2. Лондон"), QStringLiteral("3. Рим")};
    q.rightPositions = {0};
    return q;
}

// A matching question fills only the two columns; the choice and typed fields keep their defaults,
// which compareAnswers then expects to read back unchanged.
StoredQuestion matching()
{
    StoredQuestion q;
    q.text = page(QStringLiteral("Сопоставьте выражения и значения"));
    q.kind = AnswerKind::Matching;
    q.left = {QStringLiteral("2+2"), QStringLiteral("3*3")};
    q.right = {QStringLiteral("4"), QStringLiteral("9")};
    return q;
}

// A typed question fills only expected; keyWords and caseMatters keep their defaults, and the
// round-trip rows vary them.
StoredQuestion typed()
{
    StoredQuestion q;
    q.text = page(QStringLiteral("Столица России?"));
    q.kind = AnswerKind::Typed;
    q.expected = QStringLiteral("МОСКВА");
    return q;
}

// What a write gives back on reading; the fields only reading fills are left out.
void compareAnswers(const StoredQuestion &read, const StoredQuestion &written)
{
    QCOMPARE(read.text, written.text);
    QCOMPARE(read.kind, written.kind);
    QCOMPARE(read.external, written.external);
    QCOMPARE(read.options, written.options);
    QCOMPARE(read.rightPositions, written.rightPositions);
    QCOMPARE(read.left, written.left);
    QCOMPARE(read.right, written.right);
    QCOMPARE(read.expected, written.expected);
    QCOMPARE(read.keyWords, written.keyWords);
    QCOMPARE(read.caseMatters, written.caseMatters);
    // present and problem are set only by reading: a question read back without damage must be
    // marked present and carry an empty problem text.
    QVERIFY(read.present);
    QVERIFY(read.problem.isEmpty());
}

// Builds a document straight from lines, with no file involved, so reader tests can feed hand-made
// sections.
TTest doc(const QStringList &lines)
{
    TTest t;
    t.Lines = lines;
    return t;
}

// Each key takes two entries in keys: the "=:name" line, then its value line. The whole list sits
// between "<Conf>" and "End <Conf>".
TTest conf(const QStringList &keys)
{
    return doc(QStringList{QStringLiteral("<Conf>")} + keys + QStringList{QStringLiteral("End <Conf>")});
}

// Question 1 of a choice kind with the given keys (key line, value line, ...) after its text.
TTest choiceQuestion(const QStringList &keys)
{
    // The question is its header, the Vpr key, one text line, the given keys and the End line, so
    // k key lines make k + 4 lines; damagedNumbers relies on this count.
    return doc(QStringList{QStringLiteral("<№1>"), QStringLiteral("=:Vpr"), QStringLiteral("<P>?</P>")} + keys +
               QStringList{QStringLiteral("End <№1>")});
}

} // namespace

// QFETCH and addColumn move values through QVariant, so both types need metatype declarations
// before any data function uses them.
Q_DECLARE_METATYPE(std::optional<AnswerKind>)
Q_DECLARE_METATYPE(StoredQuestion)

class TstTestDoc : public QObject
{
    Q_OBJECT

private slots:
    void workedExampleIsWrittenByteForByte();
    void questionsRoundTrip_data();
    void questionsRoundTrip();
    void unstorableQuestionLeavesTheDocument_data();
    void unstorableQuestionLeavesTheDocument();

    void questionsAsked_data();
    void questionsAsked();

    void kindSpellings_data();
    void kindSpellings();
    void unknownKind_data();
    void unknownKind();
    void damagedNumbers_data();
    void damagedNumbers();

    void valueLines_data();
    void valueLines();
    void questionHeaders_data();
    void questionHeaders();
};

// Builds the three questions that tst_testfile.cpp stores through raw key writes and expects the
// same fixture bytes, so this writer and the editor's key order must agree line for line.
void TstTestDoc::workedExampleIsWrittenByteForByte()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // The stem puts "&&" between categories and "(2)" as the variant, the name shape that the file
    // tests parse.
    const QString path = QDir(root.path()).filePath(QStringLiteral("Математика&&Дроби(2).tst"));

    // Typed in order: each question is stored when the next one is started, the last one at saving.
    TTest t;
    writeQuestion(t, 1, choice());
    writeQuestion(t, 2, matching());
    writeQuestion(t, 3, typed());
    // The header goes in after the questions, with 3 and 0: the same values the file tests store
    // as cntV and cntF for this fixture.
    writeHeader(t, {.questionCount = 3, .resourceCounter = 0});
    testfile::save(path, t);
    QCOMPARE(textfile::readBytes(path), textfile::readBytes(fixture(QStringLiteral("three-kinds.tst"))));

    // Made dynamic with 2 questions, then saved again with question 3 open.
    writeTestType(t, TestType::Dynamic, 2);
    // Rewriting question 3 and the header after writeTestType repeats a second save with question
    // 3 open; the dynamic fixture holds the bytes of exactly this sequence, so a different order
    // gives a different file.
    writeQuestion(t, 3, typed());
    writeHeader(t, {.questionCount = 3, .resourceCounter = 0});
    testfile::save(path, t);
    QCOMPARE(textfile::readBytes(path), textfile::readBytes(fixture(QStringLiteral("three-kinds-dynamic.tst"))));

    const TTest reread = testfile::load(path);
    // TestHeader{3, 0, Dynamic, 2}: three questions, resource counter 0, the dynamic type and 2
    // questions asked, all read from the saved bytes rather than from memory.
    QCOMPARE(readHeader(reread), (TestHeader{3, 0, TestType::Dynamic, 2}));
    // compareAnswers looks only at the fields that writing sets, so each re-read question must
    // equal the written one in text, kind and answers.
    compareAnswers(readQuestion(reread, 1), choice());
    compareAnswers(readQuestion(reread, 2), matching());
    compareAnswers(readQuestion(reread, 3), typed());
}

void TstTestDoc::questionsRoundTrip_data()
{
    QTest::addColumn<StoredQuestion>("question");

    // Each row is one question written over an older question 1; the rows vary what the common
    // samples leave at their defaults.
    StoredQuestion several = choice();
    several.rightPositions = {0, 2};
    several.external = true;
    QTest::newRow("choice, two right, external") << several;
    StoredQuestion none = choice();
    none.options.clear();
    none.rightPositions.clear();
    // Text, options and right positions are all empty, yet the writer must still produce a
    // readable question, whose text comes back as one empty line.
    none.text.clear();
    QTest::newRow("choice without options or text") << none;
    StoredQuestion tenOptions = choice();
    tenOptions.options.clear();
    // Eleven options put keys Otv1, Otv10 and Otv11 side by side; right positions 0, 9 and 10
    // belong to Otv1, Otv10 and Otv11, so a lookup by key prefix would mix them up.
    for (int i = 1; i <= 11; ++i)
        tenOptions.options << QStringLiteral("%1. вариант").arg(i);
    tenOptions.rightPositions = {0, 9, 10}; // Otv1 and Otv10 must not be taken for each other
    QTest::newRow("choice with Otv10 and Otv11") << tenOptions;
    StoredQuestion pairs = matching();
    // An empty left item and a right item " End " with blanks on both sides must come back
    // exactly, blanks included.
    pairs.left << QString();
    pairs.right << QStringLiteral(" End ");
    QTest::newRow("matching with an empty item") << pairs;
    StoredQuestion words = typed();
    words.keyWords = true;
    words.caseMatters = true;
    words.expected = QStringLiteral("Москва столица");
    QTest::newRow("typed, key words, case matters") << words;
    StoredQuestion markup = typed();
    // These text lines are shaped like a key, an End line and the <Conf> header; they must be
    // stored so that reading neither ends the section nor starts a key early.
    markup.text = {QStringLiteral("=:TypAnsw"), QStringLiteral("End <№1>"), QStringLiteral("<Conf>")};
    QTest::newRow("typed, text lines that look like markup") << markup;
}

void TstTestDoc::questionsRoundTrip()
{
    QFETCH(StoredQuestion, question);
    TTest t;
    // Question 1 is first written as a typed question and then overwritten; any key of the old
    // kind left behind, such as its answer string, would show up in the fields compared below.
    writeQuestion(t, 1, typed()); // an older question 1 of another kind leaves nothing behind
    writeQuestion(t, 2, matching());
    writeQuestion(t, 1, question);
    // The expected read-back is derived from the input. An empty text becomes one empty line, and
    // each text line taken for markup, or equal to "<Conf>", gains one leading blank: "=:TypAnsw"
    // reads back as " =:TypAnsw" and "<Conf>" as " <Conf>".
    StoredQuestion expected = question;
    if (expected.text.isEmpty())
        expected.text = QStringList{QString()}; // an empty text is stored as one empty line
    for (QString &line : expected.text)
        if (testdoc::takenForMarkup(line) || line == QStringLiteral("<Conf>"))
            line.prepend(u' ');
    compareAnswers(readQuestion(t, 1), expected);
    // Question 2, written between the two writes of question 1, must be untouched by the rewrite.
    compareAnswers(readQuestion(t, 2), matching());
}

// Each row pairs a question that cannot be stored with a fragment that the error message must
// contain, usually the offending value itself.
void TstTestDoc::unstorableQuestionLeavesTheDocument_data()
{
    QTest::addColumn<StoredQuestion>("question");
    QTest::addColumn<QString>("message");

    StoredQuestion key = choice();
    // An option value "=:cntO" would stand on its own value line and read back as a key line.
    key.options[1] = QStringLiteral("=:cntO");
    QTest::newRow("option taken for a key") << key << QStringLiteral("=:cntO");
    StoredQuestion end = typed();
    end.expected = QStringLiteral("End <№1>");
    QTest::newRow("answer taken for the End line") << end << QStringLiteral("End <№1>");
    StoredQuestion twoLines = typed();
    // A key value occupies one line, so an answer with CR LF inside cannot be stored; here the
    // fragment is text of the message, not the value.
    twoLines.expected = QStringLiteral("МОСКВА\r\nРИМ");
    QTest::newRow("answer on two lines") << twoLines << QStringLiteral("несколько строк");
    StoredQuestion hash = matching();
    hash.right[0] = QStringLiteral("4#5");
    // Column items are closed by '#', so "4#5" would read back as two items.
    QTest::newRow("column item with #") << hash << QStringLiteral("4#5");
    StoredQuestion firstItem = matching();
    // Only the first item starts the joined value line, so "=:x" there would make the line look
    // like a key; the same text further along the list sits mid-line and is not taken for one.
    firstItem.left[0] = QStringLiteral("=:x");
    QTest::newRow("column starting with a key") << firstItem << QStringLiteral("=:x");
    StoredQuestion noKind = choice();
    // A question with no kind cannot be stored; the message names the answer kind.
    noKind.kind.reset();
    QTest::newRow("no kind") << noKind << QStringLiteral("вид ответа");
}

void TstTestDoc::unstorableQuestionLeavesTheDocument()
{
    QFETCH(StoredQuestion, question);
    QFETCH(QString, message);
    TTest t;
    writeQuestion(t, 1, choice());
    // The document is copied before the failing write; equality after the throw shows the checks
    // run before any line of the old question 1 is removed.
    const QStringList before = t.Lines;
    try {
        writeQuestion(t, 1, question);
        QFAIL("stored");
    } catch (const UserError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    QCOMPARE(t.Lines, before);
}

void TstTestDoc::questionsAsked_data()
{
    // Each row lists the <Conf> keys and the count expected under each of the three AskedCount
    // rules; kThrows marks a rule that must throw.
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("clamped"); // -99: throws
    QTest::addColumn<int>("asStored");
    QTest::addColumn<int>("strict");
    constexpr int kThrows = -99;

    // For a standard test every rule returns cntV, whatever countView holds.
    QTest::newRow("standard") << QStringList{u"=:cntV"_s, u"5"_s} << 5 << 5 << 5;
    QTest::newRow("standard ignores countView")
        << QStringList{u"=:countView"_s, u"x"_s, u"=:cntV"_s, u"5"_s} << 5 << 5 << 5;
    // "Standart" counts as standard, just as an absent TypeTest does.
    QTest::newRow("Standart written") << QStringList{u"=:TypeTest"_s, u"Standart"_s, u"=:cntV"_s, u"5"_s} << 5 << 5
                                      << 5;
    // Only "Dynamic" spelled this way makes the test dynamic; "dynamic" in lower case leaves it
    // standard, so countView 2 is ignored and 5 comes back.
    QTest::newRow("other type is standard")
        << QStringList{u"=:TypeTest"_s, u"dynamic"_s, u"=:countView"_s, u"2"_s, u"=:cntV"_s, u"5"_s} << 5 << 5 << 5;
    // A dynamic test asks countView questions: 3 of 5 under every rule, and 5 of 5 in the next
    // row.
    QTest::newRow("dynamic") << QStringList{u"=:countView"_s, u"3"_s,      u"=:TypeTest"_s,
                                            u"Dynamic"_s,     u"=:cntV"_s, u"5"_s}
                             << 3 << 3 << 3;
    QTest::newRow("dynamic shows all") << QStringList{u"=:countView"_s, u"5"_s,      u"=:TypeTest"_s,
                                                      u"Dynamic"_s,     u"=:cntV"_s, u"5"_s}
                                       << 5 << 5 << 5;
    // A countView of 0, or none at all, gives 0 under Clamped and AsStored, while Strict refuses a
    // test that asks nothing.
    QTest::newRow("countView 0") << QStringList{u"=:countView"_s, u"0"_s,      u"=:TypeTest"_s,
                                                u"Dynamic"_s,     u"=:cntV"_s, u"5"_s}
                                 << 0 << 0 << kThrows;
    QTest::newRow("countView absent") << QStringList{u"=:TypeTest"_s, u"Dynamic"_s, u"=:cntV"_s, u"5"_s} << 0 << 0
                                      << kThrows;
    // countView 7 with cntV 5: Clamped gives min(7, 5) = 5, AsStored keeps 7, Strict throws.
    QTest::newRow("countView > cntV") << QStringList{u"=:countView"_s, u"7"_s,      u"=:TypeTest"_s,
                                                     u"Dynamic"_s,     u"=:cntV"_s, u"5"_s}
                                      << 5 << 7 << kThrows;
    // A negative countView comes back as -2 under Clamped but makes AsStored and Strict throw; a
    // negative cntV in a standard test behaves the same way.
    QTest::newRow("countView negative") << QStringList{u"=:countView"_s, u"-2"_s,     u"=:TypeTest"_s,
                                                       u"Dynamic"_s,     u"=:cntV"_s, u"5"_s}
                                        << -2 << kThrows << kThrows;
    // A test without questions yields 0 except under Strict, which throws; a missing cntV counts
    // as 0.
    QTest::newRow("no questions") << QStringList{u"=:cntV"_s, u"0"_s} << 0 << 0 << kThrows;
    QTest::newRow("no header keys") << QStringList{} << 0 << 0 << kThrows;
    QTest::newRow("cntV negative") << QStringList{u"=:cntV"_s, u"-1"_s} << -1 << kThrows << kThrows;
    // A cntV that is not a number throws under every rule in a standard test.
    QTest::newRow("text in cntV") << QStringList{u"=:cntV"_s, u"пять"_s} << kThrows << kThrows << kThrows;
    // In a dynamic test AsStored returns countView 2 without needing cntV, while Clamped needs
    // cntV for its upper bound and throws.
    QTest::newRow("text in cntV of a dynamic test")
        << QStringList{u"=:countView"_s, u"2"_s, u"=:TypeTest"_s, u"Dynamic"_s, u"=:cntV"_s, u"пять"_s} << kThrows << 2
        << kThrows;
    QTest::newRow("text in countView") << QStringList{u"=:countView"_s, u"три"_s,    u"=:TypeTest"_s,
                                                      u"Dynamic"_s,     u"=:cntV"_s, u"5"_s}
                                       << kThrows << kThrows << kThrows;
    // Blanks around numbers are trimmed before parsing, so " 2 " and "5 " read as 2 and 5.
    QTest::newRow("blanks around numbers")
        << QStringList{u"=:countView"_s, u" 2 "_s, u"=:TypeTest"_s, u"Dynamic"_s, u"=:cntV"_s, u"5 "_s} << 2 << 2 << 2;
}

void TstTestDoc::questionsAsked()
{
    QFETCH(QStringList, keys);
    const TTest test = conf(keys);
    QFETCH(int, clamped);
    QFETCH(int, asStored);
    QFETCH(int, strict);
    const QList<std::pair<AskedCount, int>> rules = {
        {AskedCount::Clamped, clamped}, {AskedCount::AsStored, asStored}, {AskedCount::Strict, strict}};
    // Each rule runs on the same document; a throw leaves got empty, and value_or turns that into
    // -99, the marker the rows use for kThrows.
    for (const auto &[rule, expected] : rules) {
        std::optional<int> got;
        try {
            got = testdoc::questionsAsked(test, rule);
        } catch (const UserError &e) {
            // A thrown error must carry a message to show the user.
            QVERIFY(!e.message().isEmpty());
        }
        QCOMPARE(got.value_or(-99), expected);
    }
}

void TstTestDoc::kindSpellings_data()
{
    // Each row gives the kind text and the kind expected under the four spellings, as the integer
    // value of the AnswerKind, or 0 when no kind results.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("digit"); // 0: unknown
    QTest::addColumn<int>("trimmedDigit");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("trimmedNumber");

    // An absent kind text reads as 1 under every spelling.
    QTest::newRow("absent") << QString() << 1 << 1 << 1 << 1;
    QTest::newRow("1") << u"1"_s << 1 << 1 << 1 << 1;
    QTest::newRow("2") << u"2"_s << 2 << 2 << 2 << 2;
    QTest::newRow("3") << u"3"_s << 3 << 3 << 3 << 3;
    // A lone blank is unknown to the untrimmed spellings; trimmed, it is empty and gives 1, like
    // an absent text.
    QTest::newRow("blank") << u" "_s << 0 << 1 << 0 << 1;
    // " 2 " is rejected by Digit but read as 2 by Number, which tolerates the blanks; "03" is
    // accepted only by the Number spellings.
    QTest::newRow("blank around") << u" 2 "_s << 0 << 2 << 2 << 2;
    QTest::newRow("leading zero") << u"03"_s << 0 << 0 << 3 << 3;
    // Values outside 1 to 3, such as 4 and 0, and words are unknown under every spelling.
    QTest::newRow("out of range") << u"4"_s << 0 << 0 << 0 << 0;
    QTest::newRow("zero") << u"0"_s << 0 << 0 << 0 << 0;
    QTest::newRow("text") << u"два"_s << 0 << 0 << 0 << 0;
}

void TstTestDoc::kindSpellings()
{
    QFETCH(QString, text);
    QFETCH(int, digit);
    QFETCH(int, trimmedDigit);
    QFETCH(int, number);
    QFETCH(int, trimmedNumber);
    const QList<std::pair<KindSpelling, int>> spellings = {{KindSpelling::Digit, digit},
                                                           {KindSpelling::TrimmedDigit, trimmedDigit},
                                                           {KindSpelling::Number, number},
                                                           {KindSpelling::TrimmedNumber, trimmedNumber}};
    for (const auto &[spelling, expected] : spellings) {
        const std::optional<AnswerKind> kind = answerKindOf(text, spelling);
        QCOMPARE(kind ? int(*kind) : 0, expected);
    }
}

void TstTestDoc::unknownKind_data()
{
    // rule holds the UnknownKind value as an int; kind, options and expected describe what reading
    // gives for the kind text "7".
    QTest::addColumn<int>("rule");
    QTest::addColumn<std::optional<AnswerKind>>("kind");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("expected");

    // Keep leaves the kind unset and fills neither options nor expected; AsChoice reads the Otv
    // keys, AsTyped reads AStr, and Refuse throws.
    QTest::newRow("keep") << int(UnknownKind::Keep) << std::optional<AnswerKind>() << QStringList() << QString();
    QTest::newRow("as choice") << int(UnknownKind::AsChoice) << std::optional(AnswerKind::Choice)
                               << QStringList{QStringLiteral("1. да")} << QString();
    QTest::newRow("as typed") << int(UnknownKind::AsTyped) << std::optional(AnswerKind::Typed) << QStringList()
                              << QStringLiteral("ДА");
    QTest::newRow("refuse") << int(UnknownKind::Refuse) << std::optional<AnswerKind>() << QStringList() << QString();
}

void TstTestDoc::unknownKind()
{
    QFETCH(int, rule);
    QFETCH(std::optional<AnswerKind>, kind);
    QFETCH(QStringList, options);
    QFETCH(QString, expected);
    // The question carries both choice keys and an AStr value, so each fallback rule has data of
    // its own kind to read; TypAnsw is "7", outside the known kinds.
    const TTest test =
        choiceQuestion({u"=:AStr"_s, u"ДА"_s, u"=:Otv1"_s, u"1. да"_s, u"=:cntO"_s, u"1"_s, u"=:TypAnsw"_s, u"7"_s});
    QuestionReading how;
    how.unknown = UnknownKind(rule);
    if (how.unknown == UnknownKind::Refuse) {
        try {
            readQuestion(test, 1, how);
            QFAIL("read");
        } catch (const UserError &e) {
            // The refusal message quotes the kind text, here "7".
            QVERIFY2(e.message().contains(QStringLiteral("\"7\"")), qPrintable(e.message()));
        }
        return;
    }
    const StoredQuestion q = readQuestion(test, 1, how);
    // The raw kind text is kept, whichever rule decided the kind.
    QCOMPARE(q.kindText, QStringLiteral("7"));
    QCOMPARE(q.kind, kind);
    // The text is read the same way under every rule.
    QCOMPARE(q.text, QStringList{QStringLiteral("<P>?</P>")});
    QCOMPARE(q.options, options);
    QCOMPARE(q.expected, expected);
}

void TstTestDoc::damagedNumbers_data()
{
    // Each row gives the answer keys, the BadNumber and LongCount rules, and whether reading
    // throws; when it does not, the row also gives the options, right positions and problem flag
    // expected.
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("badNumber");
    QTest::addColumn<int>("longCount");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<bool>("problem");

    // The keys stand in reverse order, so the reader must find them by name: tOtv1 is 1, tOtv2 is
    // the non-number "x", with two options and cntTO 2.
    const QStringList badRight{u"=:tOtv2"_s, u"x"_s,    u"=:tOtv1"_s, u"1"_s, u"=:Otv2"_s, u"2. б"_s,
                               u"=:Otv1"_s,  u"1. а"_s, u"=:cntTO"_s, u"2"_s, u"=:cntO"_s, u"2"_s};
    const QStringList ab{QStringLiteral("1. а"), QStringLiteral("2. б")};
    const int refuse = int(BadNumber::Refuse), zero = int(BadNumber::Zero), stop = int(BadNumber::Stop);
    const int clamp = int(LongCount::Clamp), longRefuse = int(LongCount::Refuse);
    // Refuse throws at the bad position; Zero reads it as 0, giving {1, 0}; Stop keeps the
    // positions read before it, {1}, and records a problem.
    QTest::newRow("bad position, refuse")
        << badRight << refuse << clamp << true << QStringList() << QList<int>() << false;
    QTest::newRow("bad position, zero") << badRight << zero << clamp << false << ab << QList<int>{1, 0} << false;
    QTest::newRow("bad position, stop") << badRight << stop << clamp << false << ab << QList<int>{1} << true;

    // When cntTO is not a number, the options are still read and no right positions result; only
    // Stop records a problem.
    const QStringList badCount{u"=:Otv1"_s, u"1. а"_s, u"=:cntTO"_s, u"один"_s, u"=:cntO"_s, u"1"_s};
    QTest::newRow("bad right count, stop keeps the options")
        << badCount << stop << clamp << false << QStringList{QStringLiteral("1. а")} << QList<int>() << true;
    QTest::newRow("bad right count, zero")
        << badCount << zero << clamp << false << QStringList{QStringLiteral("1. а")} << QList<int>() << false;

    // cntO 100000 on an eight-line question: Clamp walks eight options, the one stored plus seven
    // missing ones read as empty; Refuse throws, and Refuse with Stop records a problem with no
    // options instead of throwing.
    const QStringList huge{u"=:Otv1"_s, u"1. а"_s, u"=:cntO"_s, u"100000"_s};
    QTest::newRow("long count, clamp") << huge << refuse << clamp << false
                                       << (QStringList{QStringLiteral("1. а")} + QStringList(7, QString()))
                                       << QList<int>() << false;
    QTest::newRow("long count, refuse") << huge << refuse << longRefuse << true << QStringList() << QList<int>()
                                        << false;
    QTest::newRow("long count, refuse, stop")
        << huge << stop << longRefuse << false << QStringList() << QList<int>() << true;
    // The question has eight lines: a count of eight can still be walked, nine cannot.
    QTest::newRow("count of the line count")
        << QStringList{u"=:Otv1"_s, u"1. а"_s, u"=:cntO"_s, u"8"_s} << refuse << longRefuse << false
        << (QStringList{QStringLiteral("1. а")} + QStringList(7, QString())) << QList<int>() << false;
    // Nine exceeds the question's eight lines and is refused.
    QTest::newRow("count one past the line count") << QStringList{u"=:Otv1"_s, u"1. а"_s, u"=:cntO"_s, u"9"_s} << refuse
                                                   << longRefuse << true << QStringList() << QList<int>() << false;
    // A negative cntO reads as no options, with neither a throw nor a problem.
    QTest::newRow("negative count") << QStringList{u"=:Otv1"_s, u"1. а"_s, u"=:cntO"_s, u"-3"_s} << refuse << longRefuse
                                    << false << QStringList() << QList<int>() << false;
}

void TstTestDoc::damagedNumbers()
{
    QFETCH(QStringList, keys);
    QFETCH(int, badNumber);
    QFETCH(int, longCount);
    QFETCH(bool, throws);
    QFETCH(QStringList, options);
    QFETCH(QList<int>, rights);
    QFETCH(bool, problem);
    const TTest test = choiceQuestion(keys);
    QuestionReading how;
    how.badNumber = BadNumber(badNumber);
    how.longCount = LongCount(longCount);
    // Rows that throw end here; no partial question is compared.
    if (throws) {
        QVERIFY_THROWS_EXCEPTION(UserError, readQuestion(test, 1, how));
        return;
    }
    const StoredQuestion q = readQuestion(test, 1, how);
    QCOMPARE(q.options, options);
    QCOMPARE(q.rightPositions, rights);
    QCOMPARE(!q.problem.isEmpty(), problem);
    // However the numbers are damaged, the text line before the keys reads back whole.
    QCOMPARE(q.text, QStringList{QStringLiteral("<P>?</P>")});
}

void TstTestDoc::valueLines_data()
{
    // Each row gives a value line and its stored form: lines that start with "=:" or form an End
    // line such as "End <№3>" gain one leading blank, and all other lines are stored as they are.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("escaped");

    QTest::newRow("plain") << u"Париж"_s << u"Париж"_s;
    QTest::newRow("key") << u"=:Vpr"_s << u" =:Vpr"_s;
    QTest::newRow("bare key prefix") << u"=:"_s << u" =:"_s;
    QTest::newRow("End line") << u"End <№3>"_s << u" End <№3>"_s;
    // Only the start of the line counts, and case matters: "End of it", "a =:b" and "end <x>" are
    // left alone.
    QTest::newRow("End without <") << u"End of it"_s << u"End of it"_s;
    QTest::newRow("key inside") << u"a =:b"_s << u"a =:b"_s;
    QTest::newRow("lower case end") << u"end <x>"_s << u"end <x>"_s;
}

void TstTestDoc::valueLines()
{
    QFETCH(QString, line);
    QFETCH(QString, escaped);
    // For each row, escaping changes a line exactly when takenForMarkup holds, and the escaped
    // form is not taken for markup, so one blank is enough.
    QCOMPARE(escapedLine(line), escaped);
    QCOMPARE(takenForMarkup(line), escaped != line);
    QCOMPARE(takenForMarkup(escaped), false);
}

void TstTestDoc::questionHeaders_data()
{
    // Each row gives a line and the question number it heads, or 0 when it is no question header.
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("number"); // 0: not a header

    QTest::newRow("one") << u"<№1>"_s << 1;
    QTest::newRow("twelve") << u"<№12>"_s << 12;
    // A leading zero is accepted: "<№07>" heads question 7.
    QTest::newRow("leading zero") << u"<№07>"_s << 7;
    QTest::newRow("nine digits") << u"<№123456789>"_s << 123456789;
    // The number is limited to nine digits, which always fit in an int; ten digits are refused
    // even though 1234567890 would fit.
    QTest::newRow("ten digits") << u"<№1234567890>"_s << 0;
    QTest::newRow("conf") << u"<Conf>"_s << 0;
    // The header must match exactly: a blank inside it, or after the closing '>', makes the line
    // no header.
    QTest::newRow("blank inside") << u"<№ 1>"_s << 0;
    QTest::newRow("text after") << u"<№1> "_s << 0;
}

void TstTestDoc::questionHeaders()
{
    QFETCH(QString, line);
    QFETCH(int, number);
    // value_or(0) maps the lack of a header to the 0 used in the rows.
    QCOMPARE(questionNumberOf(line).value_or(0), number);
}

QTEST_GUILESS_MAIN(TstTestDoc)
#include "tst_testdoc.moc"
