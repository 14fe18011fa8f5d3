// Tests of the pupil program's judges: choice, matching and typed answers, the clamps, strict marking
// and the texts they put into the result file.
#include "client/core/scoring.h"

#include "shared/cp1251.h"
#include "shared/lang.h"

#include <QtTest>

using namespace Qt::StringLiterals;

using Positions = QList<int>;

namespace {

// The built-in no-answer item with its closing ';'; the choice rows expect it at the end of the
// record whenever the final score is 0.
const QString kNoAnswer = u"Ответ отсутствует!;"_s;

// Options in the "n. text" form: 1. В1, 2. В2 and so on.
QStringList numbered(int count)
{
    QStringList options;
    for (int i = 1; i <= count; ++i)
        options.append(QString::number(i) + u". В"_s + QString::number(i));
    return options;
}

// Positions 0 to count − 1, used to tick or mark the first count options.
Positions range(int count)
{
    Positions positions;
    for (int i = 0; i < count; ++i)
        positions.append(i);
    return positions;
}

// Writes each line CP1251-encoded with a CRLF ending, truncating any older file; false only if the
// file cannot be opened.
bool writeLanguage(const QString &path, const QStringList &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const QString &line : lines)
        file.write(cp1251::encode(line) + "\r\n");
    return true;
}

} // namespace

class TstScoring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void clamps_data();
    void clamps();
    void choice_data();
    void choice();
    void matching_data();
    void matching();
    void typed_data();
    void typed();
    void questionResult_data();
    void questionResult();
    void languageFileTexts_data();
    void languageFileTexts();

private:
    QTemporaryDir m_languages;
};

// Languages are read from a temporary folder, so languageFileTexts can write its own file there.
void TstScoring::initTestCase()
{
    QVERIFY(m_languages.isValid());
    lang::setLanguageFolder(m_languages.path());
}

void TstScoring::cleanup()
{
    // Each test function ends back on the built-in language, so a language set by one row cannot
    // change the texts another expects.
    lang::setCurrentLanguage(lang::builtInLanguage());
}

void TstScoring::clamps_data()
{
    // The rows expect a score of 5 or less to drop to 0, 98 and 99 to round up to 100, and with
    // strict marking anything still under 100 to become 0.
    QTest::addColumn<int>("raw");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<int>("score");
    QTest::newRow("negative") << -25 << false << 0;
    QTest::newRow("5 is nothing") << 5 << false << 0;
    QTest::newRow("6 stands") << 6 << false << 6;
    QTest::newRow("97 stands") << 97 << false << 97;
    QTest::newRow("98 is full") << 98 << false << 100;
    QTest::newRow("99 is full") << 99 << false << 100;
    QTest::newRow("strict 96") << 96 << true << 0;
    // 99 becomes 100 before the strict rule looks at it.
    QTest::newRow("strict 99") << 99 << true << 100;
    QTest::newRow("strict 100") << 100 << true << 100;
    QTest::newRow("strict negative") << -50 << true << 0;
}

void TstScoring::clamps()
{
    QFETCH(int, raw);
    QFETCH(bool, strict);
    QFETCH(int, score);
    QCOMPARE(client::clampScore(raw, strict), score);
}

// The rows expect P = 100 / (number of right options) in integers, each right tick adding P and
// each wrong tick taking P / 2, then the clamps; two right of four gives P = 50, so ticks 0 and 1
// make 50 − 25 = 25.
void TstScoring::choice_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<Positions>("right");
    QTest::addColumn<Positions>("ticked");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<int>("raw");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("answer");

    const QStringList four = {u"1. Париж"_s, u"2. Лондон"_s, u"3. Рим"_s, u"4. Берлин"_s};
    const Positions twoRight = {0, 2};
    // Four options, right positions 0 and 2.
    QTest::newRow("both right ticked") << four << twoRight << Positions{0, 2} << false << 100 << 100
                                       << u"1. Париж - верно;3. Рим - верно;"_s;
    QTest::newRow("one right one wrong") << four << twoRight << Positions{0, 1} << false << 25 << 25
                                         << u"1. Париж - верно;2. Лондон - неправильно;"_s;
    // A raw −25 is clamped to 0, and the record gains the no-answer item after the wrong one.
    QTest::newRow("one wrong alone") << four << twoRight << Positions{1} << false << -25 << 0
                                     << u"2. Лондон - неправильно;"_s + kNoAnswer;
    QTest::newRow("all four") << four << twoRight << Positions{0, 1, 2, 3} << false << 50 << 50
                              << u"1. Париж - верно;2. Лондон - неправильно;3. Рим - верно;4. Берлин - неправильно;"_s;
    QTest::newRow("ticks listed in list order")
        << four << twoRight << Positions{3, 0} << false << 25 << 25 << u"1. Париж - верно;4. Берлин - неправильно;"_s;
    QTest::newRow("only wrong ticks") << four << twoRight << Positions{1, 3} << false << -50 << 0
                                      << u"2. Лондон - неправильно;4. Берлин - неправильно;"_s + kNoAnswer;
    QTest::newRow("nothing ticked") << four << twoRight << Positions{} << false << 0 << 0 << kNoAnswer;
    QTest::newRow("empty list") << QStringList{} << twoRight << Positions{0} << false << 0 << 0 << kNoAnswer;
    // Ticks with no option behind them are ignored, leaving nothing scored and only the no-answer
    // item.
    QTest::newRow("tick outside the list") << four << twoRight << Positions{7} << false << 0 << 0 << kNoAnswer;
    // With no right option a tick is only wrong, yet raw stays 0 rather than going negative.
    QTest::newRow("no right option") << four << Positions{} << Positions{0} << false << 0 << 0
                                     << u"1. Париж - неправильно;"_s + kNoAnswer;
    QTest::newRow("strict partial") << four << twoRight << Positions{0} << true << 50 << 0
                                    << u"1. Париж - верно;"_s + kNoAnswer;
    QTest::newRow("strict full") << four << twoRight << Positions{0, 2} << true << 100 << 100
                                 << u"1. Париж - верно;3. Рим - верно;"_s;

    // Three right options: P = 33.
    QTest::newRow("3 right all ticked") << numbered(4) << Positions{0, 1, 3} << Positions{0, 1, 3} << false << 99 << 100
                                        << u"1. В1 - верно;2. В2 - верно;4. В4 - верно;"_s;
    // A wrong tick takes 33 / 2 = 16, so 33 + 33 − 16 = 50.
    QTest::newRow("3 right two and a wrong") << numbered(4) << Positions{0, 1, 3} << Positions{0, 1, 2} << false << 50
                                             << 50 << u"1. В1 - верно;2. В2 - верно;3. В3 - неправильно;"_s;
    // Six right options: P = 16.
    QString sixRecord;
    for (int i = 1; i <= 6; ++i)
        sixRecord += QString::number(i) + u". В"_s + QString::number(i) + u" - верно;"_s;
    // 6 × 16 = 96 is below the 98 that would round up, so it stands, and strict marking turns it
    // into 0.
    QTest::newRow("6 right all ticked") << numbered(8) << range(6) << range(6) << false << 96 << 96 << sixRecord;
    QTest::newRow("6 right all ticked strict")
        << numbered(8) << range(6) << range(6) << true << 96 << 0 << sixRecord + kNoAnswer;
    // Twenty right options: P = 5.
    QTest::newRow("20 right one ticked") << numbered(20) << range(20) << Positions{4} << false << 5 << 0
                                         << u"5. В5 - верно;"_s + kNoAnswer;
    // One tick's 5 falls to 0 under the clamp; two ticks make 10, which stands.
    QTest::newRow("20 right two ticked") << numbered(20) << range(20) << Positions{4, 19} << false << 10 << 10
                                         << u"5. В5 - верно;20. В20 - верно;"_s;
    QString twentyRecord;
    for (int i = 1; i <= 20; ++i)
        twentyRecord += QString::number(i) + u". В"_s + QString::number(i) + u" - верно;"_s;
    // 20 × 5 = 100 exactly.
    QTest::newRow("20 right all ticked") << numbered(20) << range(20) << range(20) << false << 100 << 100
                                         << twentyRecord;
}

void TstScoring::choice()
{
    QFETCH(QStringList, options);
    QFETCH(Positions, right);
    QFETCH(Positions, ticked);
    QFETCH(bool, strict);
    QFETCH(int, raw);
    QFETCH(int, score);
    QFETCH(QString, answer);
    const client::Verdict v = client::ScoreChoice(options, right, ticked, strict);
    QCOMPARE(v.raw, raw);
    QCOMPARE(v.score, score);
    QCOMPARE(v.answer, answer);
}

void TstScoring::matching_data()
{
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("right");
    QTest::addColumn<QStringList>("pupil");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<int>("raw");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("answer");

    // The rows expect each position within the left column where the pupil's item equals the right
    // column's item exactly to add 100 / (left count), and the record to list the pupil's items
    // each closed by ';'; three pairs give 33 each, so all three make 99, clamped to 100.
    const QStringList left = {u"2+2"_s, u"3*3"_s, u"1+1"_s};
    const QStringList right = {u"4"_s, u"9"_s, u"2"_s};
    QTest::newRow("3 all right") << left << right << right << false << 99 << 100 << u"4;9;2;"_s;
    QTest::newRow("3 two right") << left << right << QStringList{u"4"_s, u"9"_s, u"5"_s} << false << 66 << 66
                                 << u"4;9;5;"_s;
    QTest::newRow("3 two right strict") << left << right << QStringList{u"4"_s, u"9"_s, u"5"_s} << true << 66 << 0
                                        << u"4;9;5;"_s;
    QTest::newRow("3 one right") << left << right << QStringList{u"4"_s, u"2"_s, u"9"_s} << false << 33 << 33
                                 << u"4;2;9;"_s;
    QTest::newRow("3 none right") << left << right << QStringList{u"9"_s, u"2"_s, u"4"_s} << false << 0 << 0
                                  << u"9;2;4;"_s;
    QTest::newRow("2 reversed") << QStringList{u"а"_s, u"б"_s} << QStringList{u"1"_s, u"2"_s}
                                << QStringList{u"2"_s, u"1"_s} << false << 0 << 0 << u"2;1;"_s;
    QTest::newRow("letter case counts") << QStringList{u"а"_s, u"б"_s} << QStringList{u"Да"_s, u"Нет"_s}
                                        << QStringList{u"Да"_s, u"НЕТ"_s} << false << 50 << 50 << u"Да;НЕТ;"_s;
    QTest::newRow("empty column") << left << right << QStringList{} << false << 0 << 0 << QString();
    // Without a left column nothing is scored, yet the record still lists the pupil's items.
    QTest::newRow("empty left column") << QStringList{} << right << right << false << 0 << 0 << u"4;9;2;"_s;
    // A right column longer than the left: the extra items pair with nothing, so the score stays within 100.
    QTest::newRow("right longer than left")
        << QStringList{u"а"_s, u"б"_s} << right << right << false << 100 << 100 << u"4;9;2;"_s;
}

void TstScoring::matching()
{
    QFETCH(QStringList, left);
    QFETCH(QStringList, right);
    QFETCH(QStringList, pupil);
    QFETCH(bool, strict);
    QFETCH(int, raw);
    QFETCH(int, score);
    QFETCH(QString, answer);
    const client::Verdict v = client::ScoreMatching(left, right, pupil, strict);
    QCOMPARE(v.raw, raw);
    QCOMPARE(v.score, score);
    QCOMPARE(v.answer, answer);
}

void TstScoring::typed_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("keywords");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("answer");

    // Exact mode compares the whole text, blanks included; two empty texts count as equal.
    QTest::newRow("exact") << u"МОСКВА"_s << false << false << u"МОСКВА"_s << 100 << u"МОСКВА"_s;
    QTest::newRow("exact trailing blank") << u"МОСКВА"_s << false << false << u"МОСКВА "_s << 0 << u"МОСКВА "_s;
    QTest::newRow("exact leading blank") << u"МОСКВА"_s << false << false << u" МОСКВА"_s << 0 << u" МОСКВА"_s;
    QTest::newRow("exact other word") << u"МОСКВА"_s << false << false << u"МИНСК"_s << 0 << u"МИНСК"_s;
    QTest::newRow("exact empty typed") << u"МОСКВА"_s << false << false << QString() << 0 << QString();
    QTest::newRow("exact both empty") << QString() << false << false << QString() << 100 << QString();
    // Without letter case the answer field types capitals: the record holds what the field shows.
    QTest::newRow("capitals typed for the pupil") << u"МОСКВА"_s << false << false << u"москва"_s << 100 << u"МОСКВА"_s;
    // Ё is capitalised too.
    QTest::newRow("capitals of yo") << u"ЁЖИК"_s << false << false << u"ёжик"_s << 100 << u"ЁЖИК"_s;
    // Without letter case both sides are compared in capitals, so a stored lower-case answer still
    // fits.
    QTest::newRow("stored in small letters") << u"москва"_s << false << false << u"Москва"_s << 100 << u"МОСКВА"_s;
    // With letter case the text is compared and recorded as typed.
    QTest::newRow("case counts") << u"Москва"_s << false << true << u"москва"_s << 0 << u"москва"_s;
    QTest::newRow("case counts and fits") << u"Москва"_s << false << true << u"Москва"_s << 100 << u"Москва"_s;

    // Key words: two words separated by one blank.
    const QString two = u"КРАСНЫЙ ЗЕЛЁНЫЙ"_s;
    // Each key word only has to occur somewhere in the typed text, in any order and even inside a
    // longer word.
    QTest::newRow("words in any order") << two << true << false << u"зелёный и красный"_s << 100
                                        << u"ЗЕЛЁНЫЙ И КРАСНЫЙ"_s;
    QTest::newRow("words inside longer words")
        << two << true << false << u"ТЕМНОКРАСНЫЙЗЕЛЁНЫЙЙ"_s << 100 << u"ТЕМНОКРАСНЫЙЗЕЛЁНЫЙЙ"_s;
    QTest::newRow("first word missing") << two << true << false << u"ЗЕЛЁНЫЙ"_s << 0 << u"ЗЕЛЁНЫЙ"_s;
    QTest::newRow("second word missing") << two << true << false << u"КРАСНЫЙ"_s << 0 << u"КРАСНЫЙ"_s;
    // Splitting at single blanks, a trailing blank leaves an empty last word that is skipped,
    // while a leading blank or two blanks in a row leave an empty word that never fits.
    QTest::newRow("trailing blank asks nothing")
        << u"КРАСНЫЙ "_s << true << false << u"КРАСНЫЙ"_s << 100 << u"КРАСНЫЙ"_s;
    QTest::newRow("leading blank never fits") << u" КРАСНЫЙ"_s << true << false << u" КРАСНЫЙ"_s << 0 << u" КРАСНЫЙ"_s;
    QTest::newRow("two blanks never fit") << u"А  Б"_s << true << false << u"А  Б"_s << 0 << u"А  Б"_s;
    // An empty stored text gives no word to look for and never fits, unlike exact mode, where two
    // empty texts fit.
    QTest::newRow("empty stored never fits") << QString() << true << false << QString() << 0 << QString();
    QTest::newRow("empty stored, text typed") << QString() << true << false << u"ЧТО-ТО"_s << 0 << u"ЧТО-ТО"_s;
    QTest::newRow("empty typed") << two << true << false << QString() << 0 << QString();
    QTest::newRow("key word case counts") << u"Вода"_s << true << true << u"вода чистая"_s << 0 << u"вода чистая"_s;
    QTest::newRow("key word case counts and fits")
        << u"Вода"_s << true << true << u"Вода чистая"_s << 100 << u"Вода чистая"_s;
}

void TstScoring::typed()
{
    QFETCH(QString, stored);
    QFETCH(bool, keywords);
    QFETCH(bool, caseSensitive);
    QFETCH(QString, typed);
    QFETCH(int, score);
    QFETCH(QString, answer);
    // The last argument is strict marking; raw and score coincide because a typed answer is 0 or
    // 100, so no clamp changes it.
    const client::Verdict v = client::ScoreTyped(stored, keywords, caseSensitive, typed, false);
    QCOMPARE(v.score, score);
    QCOMPARE(v.raw, score);
    QCOMPARE(v.answer, answer);
    // Strict marking changes nothing: a typed answer counts all or nothing.
    QCOMPARE(client::ScoreTyped(stored, keywords, caseSensitive, typed, true).score, score);
}

void TstScoring::questionResult_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("text");
    // A partial score shows its percent with the right-answer text; 0 shows the no-answer message
    // in place of a percent.
    QTest::newRow("full") << 100 << u"100% - верно"_s;
    QTest::newRow("partial") << 33 << u"33% - верно"_s;
    QTest::newRow("nothing") << 0 << u"Правильный ответ отсутствует!"_s;
}

void TstScoring::questionResult()
{
    QFETCH(int, score);
    QFETCH(QString, text);
    QCOMPARE(client::questionResult(score), text);
}

void TstScoring::languageFileTexts_data()
{
    QTest::addColumn<QString>("notansw");
    QTest::addColumn<QString>("recordItem");
    // One notansw text stands for both built-in texts; in the record it still closes its item with ";".
    QTest::newRow("text without ;") << u"Нет ответа"_s << u"Нет ответа;"_s;
    QTest::newRow("text with ;") << u"No answer;"_s << u"No answer;"_s;
}

// The file is written in the [lang] section form, and setCurrentLanguage takes its name without
// .lng.
void TstScoring::languageFileTexts()
{
    QFETCH(QString, notansw);
    QFETCH(QString, recordItem);
    QVERIFY(writeLanguage(m_languages.filePath(u"Test.lng"_s),
                          {u"[lang]"_s, u"ResTrue=right"_s, u"ResFalse=wrong"_s, u"notansw="_s + notansw}));
    lang::setCurrentLanguage(u"Test"_s);

    const QStringList options = {u"1. A"_s, u"2. B"_s, u"3. C"_s};
    // ResTrue and ResFalse replace верно and неправильно in the record items.
    QCOMPARE(client::ScoreChoice(options, {0}, {0}, false).answer, u"1. A - right;"_s);
    QCOMPARE(client::ScoreChoice(options, {0}, {1, 2}, false).answer, u"2. B - wrong;3. C - wrong;"_s + recordItem);
    // The record item always ends with exactly one ';', whether or not the file's text had one.
    QCOMPARE(client::ScoreChoice(options, {0}, {}, false).answer, recordItem);
    // questionResult(0) returns the notansw text as written, ';' included if the file has it.
    QCOMPARE(client::questionResult(0), notansw);
    QCOMPARE(client::questionResult(50), u"50% - right"_s);
}

// A core application is enough: the judges touch no widgets.
QTEST_GUILESS_MAIN(TstScoring)
#include "tst_scoring.moc"
