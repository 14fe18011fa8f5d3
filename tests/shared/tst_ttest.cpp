// The test document: key and question operations, their matching rules and the percentage rounding.
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/ttest.h"
#include "shared/usererror.h"

#include <QtTest>

namespace {

// Builds a TTest straight from raw lines, with no writer involved, so a test can start from shapes
// the writers never produce: lowercase headers, missing End lines, key lines after an End line.
TTest doc(const QStringList &lines)
{
    TTest t;
    t.Lines = lines;
    return t;
}

// Header line of the configuration section. Its closing line, as the expected lists show, is "End
// <Conf>": the word End, a blank and the header.
const QString Conf = QStringLiteral("<Conf>");

} // namespace

// Each private slot is one Qt Test case. A slot named X_data fills the rows that slot X then runs
// once per row, reading the columns with QFETCH.
class TstTTest : public QObject
{
    Q_OBJECT

private slots:
    void roundPercent_data();
    void roundPercent();
    void fixedRatioRoundsHalfToEven();

    void writeKeyBuildsSectionsInReverseOrder();
    void numberedKeysDoNotShadowEachOther();
    void keyLinesAfterEndLineAreIgnored();
    void headersIgnoreCaseKeysDoNot();
    void readIntKey();

    void questionTextStorage_data();
    void questionTextStorage();
    void questionTextIsReadPastValuesStartingWithAngle();
    void rewritingQuestionTextReplacesItWhole();
    void progressIsReportedPerLine();
    void lastValueLineStopsAtForeignHeader();

    void deleteQuestion();
    void moveQuestionsExchangesNumbersOnly();
    void moveOrDeleteOfMissingSectionChangesNothing();
};

// Units are Fixed4 raw units: 1000000 units is 100, so one unit is 0.0001. The rows expect each
// digit of 5 or more, from the fourth decimal upward, to lift the digit before it before that one
// is judged. For 4445 that gives 0.4445 → 0.445 → 0.45 → 0.5 → 1, where plain rounding would give
// 0. Likewise 24500 gives 3 rather than 2.
void TstTTest::roundPercent_data()
{
    QTest::addColumn<qint64>("units");
    QTest::addColumn<int>("expected");
    // Worked examples.
    QTest::newRow("33.3333") << qint64(333333) << 33;
    QTest::newRow("66.6666") << qint64(666666) << 67;
    QTest::newRow("14.2857") << qint64(142857) << 14;
    QTest::newRow("28.5714") << qint64(285714) << 29;
    QTest::newRow("2.45 rounds up through the cascade") << qint64(24500) << 3;
    QTest::newRow("0.4445 carries three places") << qint64(4445) << 1;
    QTest::newRow("100") << qint64(1000000) << 100;
    // Boundaries of the cascade.
    QTest::newRow("0") << qint64(0) << 0;
    QTest::newRow("0.4444 stays down") << qint64(4444) << 0;
    QTest::newRow("0.4440 stays down") << qint64(4440) << 0;
    QTest::newRow("0.4999: a 9 does not carry into a 9") << qint64(4999) << 1;
    QTest::newRow("0.5") << qint64(5000) << 1;
    QTest::newRow("0.0455 carries into d1 only up to 1") << qint64(455) << 0;
    // Traced by the row's rule: the 9 lifts the third digit from 4 to 5. That 5 passes its carry
    // up as well, so the first decimal becomes 5 and 1.45 rounds to 2.
    QTest::newRow("1.4549: d3 carries, d2=5 does not take it") << qint64(14549) << 2;
    QTest::newRow("1.4499") << qint64(14499) << 2;
    // Here the carry stops early: the 9 lifts the second decimal from 3 to 4, which is below 5.
    // The first decimal stays 4, and the result is 1.
    QTest::newRow("1.4399") << qint64(14399) << 1;
    QTest::newRow("99.9999 reaches 100") << qint64(999999) << 100;
    QTest::newRow("99.4999") << qint64(994999) << 100;
}

void TstTTest::roundPercent()
{
    QFETCH(qint64, units);
    QFETCH(int, expected);
    // RoundPercent gets a Fixed4 made from raw units, so each row sets all four decimals exactly,
    // with no division in between.
    QCOMPARE(TTest::RoundPercent(Fixed4::fromUnits(units)), expected);
}

void TstTTest::fixedRatioRoundsHalfToEven()
{
    // ratio keeps four decimals in units. 100/3 = 33.33333… lies below the middle and drops to
    // 333333. 100/6 = 16.66666… lies above it and rises to 166667. Only exact ties, as in the next
    // two lines, go to the even neighbour.
    QCOMPARE(Fixed4::ratio(100, 3).units, 333333);
    QCOMPARE(Fixed4::ratio(100, 6).units, 166667);
    QCOMPARE(Fixed4::ratio(1, 20000).units, 0); // 0.00005 -> 0.0000 (tie, even)
    QCOMPARE(Fixed4::ratio(3, 20000).units, 2); // 0.00015 -> 0.0002 (tie, even)
    QCOMPARE(Fixed4::ratio(100, 7).units, 142857);
}

// A missing section is appended at the end of the document with its header and End line. Each new
// key goes directly below the header, so the last key written stands first. Rewriting an existing
// key changes only its value line, which is why K2 keeps its place between K3 and K1. Integers are
// stored as decimal text, here "-7".
void TstTTest::writeKeyBuildsSectionsInReverseOrder()
{
    TTest t = doc({QStringLiteral("<№1>"), QStringLiteral("=:x"), QStringLiteral("1"), QStringLiteral("End <№1>")});
    t.WriteKey(Conf, QStringLiteral("K1"), QStringLiteral("v1"));
    t.WriteKey(Conf, QStringLiteral("K2"), QStringLiteral("v2"));
    t.WriteIntKey(Conf, QStringLiteral("K3"), -7);
    t.WriteKey(Conf, QStringLiteral("K2"), QStringLiteral("v2'")); // in place
    QCOMPARE(t.Lines, (QStringList{QStringLiteral("<№1>"), QStringLiteral("=:x"), QStringLiteral("1"),
                                   QStringLiteral("End <№1>"), Conf, QStringLiteral("=:K3"), QStringLiteral("-7"),
                                   QStringLiteral("=:K2"), QStringLiteral("v2'"), QStringLiteral("=:K1"),
                                   QStringLiteral("v1"), QStringLiteral("End <Conf>")}));
    QCOMPARE(t.ReadKey(Conf, QStringLiteral("K2")), QStringLiteral("v2'"));
    QCOMPARE(t.ReadIntKey(Conf, QStringLiteral("K3")), -7);
}

// Key names must match whole, never as a prefix. The writer puts every new key below the header,
// so Otv19 … Otv10 end up above Otv1, and a prefix match on "Otv1" would first meet "Otv19".
void TstTTest::numberedKeysDoNotShadowEachOther()
{
    const QString s = TTest::QuestionSection(1);
    TTest t;
    for (int i = 1; i <= 19; ++i)
        t.WriteKey(s, QStringLiteral("Otv%1").arg(i), QStringLiteral("answer %1").arg(i));
    QCOMPARE(t.ReadKey(s, QStringLiteral("Otv1")), QStringLiteral("answer 1"));
    QCOMPARE(t.ReadKey(s, QStringLiteral("Otv10")), QStringLiteral("answer 10"));
    QCOMPARE(t.ReadKey(s, QStringLiteral("Otv19")), QStringLiteral("answer 19"));

    // Rewriting "Otv1" must not overwrite "Otv10" .. "Otv19", whatever order they stand in.
    t.WriteKey(s, QStringLiteral("Otv1"), QStringLiteral("changed"));
    QCOMPARE(t.ReadKey(s, QStringLiteral("Otv1")), QStringLiteral("changed"));
    for (int i = 10; i <= 19; ++i)
        QCOMPARE(t.ReadKey(s, QStringLiteral("Otv%1").arg(i)), QStringLiteral("answer %1").arg(i));

    // Here Otv1 stands before Otv10, the reverse of the writer's order, so both orders are
    // covered.
    TTest handMade = doc({s, QStringLiteral("=:Otv1"), QStringLiteral("one"), QStringLiteral("=:Otv10"),
                          QStringLiteral("ten"), QStringLiteral("End <№1>")});
    QCOMPARE(handMade.ReadKey(s, QStringLiteral("Otv1")), QStringLiteral("one"));
}

// A key line below the section's End line does not belong to the section. Reading it finds
// nothing. Writing the key inserts a new pair below the header and leaves the stray lines as they
// are.
void TstTTest::keyLinesAfterEndLineAreIgnored()
{
    TTest t = doc({Conf, QStringLiteral("=:cntV"), QStringLiteral("3"), QStringLiteral("End <Conf>"),
                   QStringLiteral("=:cntF"), QStringLiteral("9")});
    QCOMPARE(t.ReadKey(Conf, QStringLiteral("cntF")), QString());
    t.WriteIntKey(Conf, QStringLiteral("cntF"), 4);
    QCOMPARE(t.Lines, (QStringList{Conf, QStringLiteral("=:cntF"), QStringLiteral("4"), QStringLiteral("=:cntV"),
                                   QStringLiteral("3"), QStringLiteral("End <Conf>"), QStringLiteral("=:cntF"),
                                   QStringLiteral("9")}));

    // A key line cut off at the end of the document reads as empty and gets its value back on write.
    TTest cut = doc({Conf, QStringLiteral("=:cntV")});
    QCOMPARE(cut.ReadKey(Conf, QStringLiteral("cntV")), QString());
    cut.WriteKey(Conf, QStringLiteral("cntV"), QStringLiteral("2"));
    // Only a value line is added. The document keeps having no End line.
    QCOMPARE(cut.Lines, (QStringList{Conf, QStringLiteral("=:cntV"), QStringLiteral("2")}));
}

// Section headers match regardless of case, Cyrillic letters included. Key names match exactly, so
// "cntV" does not find the "cntv" line.
void TstTTest::headersIgnoreCaseKeysDoNot()
{
    TTest t =
        doc({QStringLiteral("<conf>"), QStringLiteral("=:cntv"), QStringLiteral("5"), QStringLiteral("End <Conf>"),
             QStringLiteral("<тема>"), QStringLiteral("=:x"), QStringLiteral("ё"), QStringLiteral("End <ТЕМА>")});
    QCOMPARE(t.ReadKey(Conf, QStringLiteral("cntv")), QStringLiteral("5"));
    QCOMPARE(t.ReadKey(Conf, QStringLiteral("cntV")), QString());
    QCOMPARE(t.ReadKey(QStringLiteral("<ТЕМА>"), QStringLiteral("x")), QStringLiteral("ё"));

    // The new key goes below the existing "<conf>" header, and the header keeps its lowercase
    // spelling.
    t.WriteKey(Conf, QStringLiteral("cntV"), QStringLiteral("3")); // a new key, not the "cntv" line
    QCOMPARE(t.Lines.mid(0, 5), (QStringList{QStringLiteral("<conf>"), QStringLiteral("=:cntV"), QStringLiteral("3"),
                                             QStringLiteral("=:cntv"), QStringLiteral("5")}));
}

// An empty value, a missing key and a missing section all read as 0. Text that is not a number, or
// a number that does not fit in 32 bits (99999999999 is above 2147483647), throws UserError. The
// message of that error names the key.
void TstTTest::readIntKey()
{
    TTest t = doc({Conf, QStringLiteral("=:a"), QStringLiteral("12"), QStringLiteral("=:b"), QString(),
                   QStringLiteral("=:c"), QStringLiteral("abc"), QStringLiteral("=:d"), QStringLiteral("99999999999"),
                   QStringLiteral("End <Conf>")});
    QCOMPARE(t.ReadIntKey(Conf, QStringLiteral("a")), 12);
    QCOMPARE(t.ReadIntKey(Conf, QStringLiteral("b")), 0);
    QCOMPARE(t.ReadIntKey(Conf, QStringLiteral("absent")), 0);
    QCOMPARE(t.ReadIntKey(QStringLiteral("<none>"), QStringLiteral("a")), 0);
    for (const char *key : {"c", "d"}) {
        try {
            t.ReadIntKey(Conf, QString::fromLatin1(key));
            QFAIL("a value that is no 32-bit integer must be an error");
        } catch (const UserError &e) {
            QVERIFY2(e.message().contains(QString::fromLatin1(key)), qPrintable(e.message()));
        }
    }
}

// stored is what must stand between "<№2>" and "End <№2>": the "=:Vpr" key line, then the text. An
// empty text is stored as one empty line, so it reads back as one empty string rather than as
// nothing.
void TstTTest::questionTextStorage_data()
{
    QTest::addColumn<QStringList>("text");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("readBack");
    QTest::newRow("one line") << QStringList{QStringLiteral("<p>a</p>")}
                              << QStringList{QStringLiteral("=:Vpr"), QStringLiteral("<p>a</p>")}
                              << QStringList{QStringLiteral("<p>a</p>")};
    QTest::newRow("no lines: one empty line")
        << QStringList{} << QStringList{QStringLiteral("=:Vpr"), QString()} << QStringList{QString()};
    QTest::newRow("three lines") << QStringList{QStringLiteral("<HTML>"), QString(), QStringLiteral("</HTML>")}
                                 << QStringList{QStringLiteral("=:Vpr"), QStringLiteral("<HTML>"), QString(),
                                                QStringLiteral("</HTML>")}
                                 << QStringList{QStringLiteral("<HTML>"), QString(), QStringLiteral("</HTML>")};
    // Lines the readers would take for the file's own structure stay text behind a blank.
    const QStringList structure{QStringLiteral("=:TypAnsw"), QStringLiteral("End <№1>"), QStringLiteral("<Conf>"),
                                QStringLiteral("<№3>"), QStringLiteral("End of <B>text</B>"), QStringLiteral("<№>")};
    // Lines shaped like a key line, an End line or a section header get one leading blank. "End of
    // <B>text</B>" and "<№>" are left unchanged. The blank is kept on reading, as readBack equals
    // shielded.
    const QStringList shielded{QStringLiteral(" =:TypAnsw"), QStringLiteral(" End <№1>"), QStringLiteral(" <Conf>"),
                               QStringLiteral(" <№3>"), QStringLiteral("End of <B>text</B>"), QStringLiteral("<№>")};
    QTest::newRow("lines like keys, End lines and headers")
        << structure << QStringList{QStringLiteral("=:Vpr")} + shielded << shielded;
}

// The document starts empty, so the write creates the whole section.
void TstTTest::questionTextStorage()
{
    QFETCH(QStringList, text);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, readBack);
    TTest t;
    t.WriteQuestionText(2, text);
    QCOMPARE(t.Lines, QStringList{QStringLiteral("<№2>")} + stored + QStringList{QStringLiteral("End <№2>")});
    // ReadQuestionText appends to dest and does not clear it, so "kept" must stay first.
    QStringList dest{QStringLiteral("kept")};
    t.ReadQuestionText(2, dest);
    QCOMPARE(dest, QStringList{QStringLiteral("kept")} + readBack);
}

// Every HTML line, and the AStr value "<B>", begins with "<". None of them may be taken for a
// section header when the text or a key is read. The keys are written after the text, so they sit
// between the header and "=:Vpr".
void TstTTest::questionTextIsReadPastValuesStartingWithAngle()
{
    const QString s = TTest::QuestionSection(1);
    TTest t;
    const QStringList html{QStringLiteral("<HTML>"), QStringLiteral("<BODY>Тег?</BODY>"), QStringLiteral("</HTML>")};
    t.WriteQuestionText(1, html);
    t.WriteIntKey(s, QStringLiteral("TypAnsw"), 3);
    t.WriteKey(s, QStringLiteral("AStr"), QStringLiteral("<B>"));
    t.WriteKey(s, QStringLiteral("TEdt"), QStringLiteral("0"));
    t.WriteQuestionText(2, {QStringLiteral("<P>next</P>")});
    QStringList dest;
    t.ReadQuestionText(1, dest);
    QCOMPARE(dest, html);
    // LastValueLine returns the index of the last line of the key's value. For the question text
    // that is the line just above question 1's End line.
    QCOMPARE(t.LastValueLine(s, QStringLiteral("=:Vpr")), t.Lines.indexOf(QStringLiteral("End <№1>")) - 1);
    QCOMPARE(t.ReadKey(s, QStringLiteral("AStr")), QStringLiteral("<B>"));
}

// The new text replaces all old text lines: 3 lines become 2. The TypAnsw key of the same section
// survives the rewrite.
void TstTTest::rewritingQuestionTextReplacesItWhole()
{
    TTest t;
    t.WriteQuestionText(1, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    t.WriteKey(TTest::QuestionSection(1), QStringLiteral("TypAnsw"), QStringLiteral("1"));
    t.WriteQuestionText(1, {QStringLiteral("x"), QStringLiteral("y")});
    QStringList dest;
    t.ReadQuestionText(1, dest);
    QCOMPARE(dest, (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    QCOMPARE(t.ReadKey(TTest::QuestionSection(1), QStringLiteral("TypAnsw")), QStringLiteral("1"));

    // A section that has lost its End line: the next section's lines are never taken for its text.
    TTest broken = doc({QStringLiteral("<№1>"), QStringLiteral("=:Vpr"), QStringLiteral("a"), QStringLiteral("b"), Conf,
                        QStringLiteral("=:cntV"), QStringLiteral("1"), QStringLiteral("End <Conf>")});
    // The write must not run into the Conf section. Afterwards its header and its cntV value must
    // still be there.
    broken.WriteQuestionText(1, {QStringLiteral("x")});
    QCOMPARE(broken.ReadIntKey(Conf, QStringLiteral("cntV")), 1);
    QVERIFY(broken.Lines.contains(Conf));
}

// ProgressSink takes three callbacks: the first is only counted here, the second gets the percent
// as text, the third gets it as a number. For three lines, 1/3 and 2/3 give 33 and 67, in line
// with the roundPercent rows for 33.3333 and 66.6666.
void TstTTest::progressIsReportedPerLine()
{
    QStringList texts;
    QList<int> bar;
    int pumps = 0;
    ProgressSink sink{[&] { ++pumps; }, [&](const QString &s) { texts << s; }, [&](int p) { bar << p; }};

    TTest t;
    const QStringList three{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    t.WriteQuestionText(1, three, sink);
    QCOMPARE(texts, (QStringList{QStringLiteral("33%"), QStringLiteral("67%")}));
    QCOMPARE(bar, (QList<int>{33, 67}));
    QCOMPARE(pumps, 2);

    texts.clear();
    bar.clear();
    pumps = 0;
    QStringList dest;
    // Reading reports after every line, 100% included, so there are three calls each.
    t.ReadQuestionText(1, dest, sink);
    QCOMPARE(dest, three);
    QCOMPARE(texts, (QStringList{QStringLiteral("33%"), QStringLiteral("67%"), QStringLiteral("100%")}));
    QCOMPARE(bar, (QList<int>{33, 67, 100}));
    QCOMPARE(pumps, 3);

    // Partial sinks: only the bar, only the text.
    bar.clear();
    // Callbacks left empty in a sink are skipped and the others still fire. dest is not cleared,
    // so the read appends the text a second time, which does not matter here.
    t.ReadQuestionText(1, dest, ProgressSink{{}, {}, [&](int p) { bar << p; }});
    QCOMPARE(bar, (QList<int>{33, 67, 100}));
    texts.clear();
    t.ReadQuestionText(1, dest, ProgressSink{{}, [&](const QString &s) { texts << s; }, {}});
    QCOMPARE(texts.last(), QStringLiteral("100%"));
}

void TstTTest::lastValueLineStopsAtForeignHeader()
{
    // Question 1 has lost its End line. Its text runs on to the next key line: a text line may begin
    // with "<", so only key lines and the End line end a text.
    TTest t = doc({QStringLiteral("<№1>"), QStringLiteral("=:Vpr"), QStringLiteral("<HTML>"), QStringLiteral("</HTML>"),
                   QStringLiteral("<№2>"), QStringLiteral("=:Vpr"), QStringLiteral("x"), QStringLiteral("End <№2>")});
    QCOMPARE(t.LastValueLine(QStringLiteral("<№1>"), QStringLiteral("=:Vpr")), 4);
    QCOMPARE(t.LastValueLine(QStringLiteral("<№2>"), QStringLiteral("=:Vpr")), 6);
    // 0 is the result when the key or the section is missing. It cannot be a real value line,
    // since index 0 holds at least a header.
    QCOMPARE(t.LastValueLine(QStringLiteral("<№2>"), QStringLiteral("=:TypAnsw")), 0);
    QCOMPARE(t.LastValueLine(QStringLiteral("<№9>"), QStringLiteral("=:Vpr")), 0);

    // A key section without the key: the header of the next section stops the search.
    TTest noKey = doc({QStringLiteral("<№1>"), QStringLiteral("=:TypAnsw"), QStringLiteral("1"), QStringLiteral("<№2>"),
                       QStringLiteral("=:Vpr"), QStringLiteral("x"), QStringLiteral("End <№2>")});
    // The search for "=:Vpr" stops at "<№2>" (index 3). The key is not found, so ReadQuestionText
    // adds nothing.
    QCOMPARE(noKey.LastValueLine(QStringLiteral("<№1>"), QStringLiteral("=:Vpr")), 0);
    QStringList dest;
    noKey.ReadQuestionText(1, dest);
    QVERIFY(dest.isEmpty());

    // The text runs to the end of the document.
    TTest open = doc({QStringLiteral("<№1>"), QStringLiteral("=:Vpr"), QStringLiteral("a"), QStringLiteral("b")});
    // There is no End line and no later key, so the last line of the document (index 3, "b") ends
    // the text.
    QCOMPARE(open.LastValueLine(QStringLiteral("<№1>"), QStringLiteral("=:Vpr")), 3);
}

// The whole section is removed, from its header through its End line, and the sections around it
// stay in order.
void TstTTest::deleteQuestion()
{
    TTest t;
    for (int n = 1; n <= 3; ++n)
        t.WriteQuestionText(n, {QStringLiteral("q%1").arg(n)});
    t.DeleteQuestion(2);
    QCOMPARE(t.Lines, (QStringList{QStringLiteral("<№1>"), QStringLiteral("=:Vpr"), QStringLiteral("q1"),
                                   QStringLiteral("End <№1>"), QStringLiteral("<№3>"), QStringLiteral("=:Vpr"),
                                   QStringLiteral("q3"), QStringLiteral("End <№3>")}));
    // No End line: nothing changes.
    TTest broken = doc({QStringLiteral("<№1>"), QStringLiteral("=:Vpr"), QStringLiteral("q1")});
    // Without an End line the section's extent is unknown, and the three lines are left alone.
    broken.DeleteQuestion(1);
    QCOMPARE(broken.Lines.size(), 3);
}

// Only the numbers in the headers and End lines are exchanged. The sections never change places.
// MoveQuestionUp(k) exchanges questions k and k+1, and MoveQuestionDown(k) exchanges k+1 and k+2.
void TstTTest::moveQuestionsExchangesNumbersOnly()
{
    TTest t;
    for (int n = 1; n <= 3; ++n)
        t.WriteQuestionText(n, {QStringLiteral("q%1").arg(n)});
    t.MoveQuestionUp(1); // position 1 is question 2: it becomes question 1
    QStringList text;
    t.ReadQuestionText(1, text);
    QCOMPARE(text, QStringList{QStringLiteral("q2")});
    QCOMPARE(t.Lines.first(), QStringLiteral("<№2>")); // the sections keep their places
    QCOMPARE(t.Lines[3], QStringLiteral("End <№2>"));

    // Before this call, question 2 holds q1 and question 3 holds q3. After it, question 3 holds q1
    // and question 2 holds q3.
    t.MoveQuestionDown(1); // position 1 is question 2 (text q1): it becomes question 3
    text.clear();
    t.ReadQuestionText(3, text);
    QCOMPARE(text, QStringList{QStringLiteral("q1")});
    text.clear();
    t.ReadQuestionText(2, text);
    QCOMPARE(text, QStringList{QStringLiteral("q3")});
}

// Each call names a question that is not in the document, so the lines must match the copy taken
// before.
void TstTTest::moveOrDeleteOfMissingSectionChangesNothing()
{
    TTest t;
    t.WriteQuestionText(1, {QStringLiteral("q1")});
    t.WriteQuestionText(2, {QStringLiteral("q2")});
    const QStringList before = t.Lines;
    t.MoveQuestionUp(0);   // question 0 does not exist
    t.MoveQuestionDown(1); // question 3 does not exist
    t.DeleteQuestion(7);
    QCOMPARE(t.Lines, before);
}

// Runs the tests with a non-GUI application object. The .moc include provides the meta-object code
// for the Q_OBJECT class defined in this source file.
QTEST_GUILESS_MAIN(TstTTest)
#include "tst_ttest.moc"
