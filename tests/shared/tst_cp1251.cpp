// Tests of the Windows-1251 codec and of its letter-case folding.
#include "shared/cp1251.h"
#include "shared/usererror.h"

#include <QtTest>

// Checks the cp1251 helpers that turn Windows-1251 bytes into text and back, and that change
// letter case without leaving that code page. decode gives exactly one UTF-16 character per byte.
// encode returns the bytes, or reports through an optional index pointer the position of the first
// character it cannot map, and encodeOrThrow turns that failure into a UserError. toUpper, toLower
// and equalsIgnoreCase fold only pairs whose two letters both lie in the page, so signs,
// single-case letters and characters outside the page pass through unchanged. Each test is driven
// by data rows or loops over all 256 bytes, and the class keeps no state.
class TstCp1251 : public QObject
{
    Q_OBJECT

private slots:
    void decodesByte_data();
    void decodesByte();
    void everyByteRoundTrips();
    void encodeReportsFirstCharacterOutsideCodePage_data();
    void encodeReportsFirstCharacterOutsideCodePage();
    void encodeOrThrowNamesCharacterAndPlace_data();
    void encodeOrThrowNamesCharacterAndPlace();
    void foldsLetterPair_data();
    void foldsLetterPair();
    void foldingAgreesWithUnicodeInsideCodePage();
    void leavesNonLettersUnchanged_data();
    void leavesNonLettersUnchanged();
    void equalsIgnoreCase_data();
    void equalsIgnoreCase();
};

void TstCp1251::decodesByte_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("unicode");

    QTest::newRow("NUL") << 0x00 << 0x0000;
    QTest::newRow("CR") << 0x0D << 0x000D;
    QTest::newRow("A") << 0x41 << 0x0041;
    QTest::newRow("DEL") << 0x7F << 0x007F;
    QTest::newRow("Ђ") << 0x80 << 0x0402;
    QTest::newRow("Ѓ") << 0x81 << 0x0403;
    QTest::newRow("low quote") << 0x84 << 0x201E;
    QTest::newRow("€") << 0x88 << 0x20AC;
    QTest::newRow("Џ") << 0x8F << 0x040F;
    QTest::newRow("en dash") << 0x96 << 0x2013;
    QTest::newRow("unassigned 0x98") << 0x98 << 0x0098;
    QTest::newRow("™") << 0x99 << 0x2122;
    QTest::newRow("џ") << 0x9F << 0x045F;
    QTest::newRow("NBSP") << 0xA0 << 0x00A0;
    QTest::newRow("Ґ") << 0xA5 << 0x0490;
    QTest::newRow("Ё") << 0xA8 << 0x0401;
    QTest::newRow("soft hyphen") << 0xAD << 0x00AD;
    QTest::newRow("ґ") << 0xB4 << 0x0491;
    QTest::newRow("µ") << 0xB5 << 0x00B5;
    QTest::newRow("ё") << 0xB8 << 0x0451;
    QTest::newRow("№") << 0xB9 << 0x2116;
    QTest::newRow("ї") << 0xBF << 0x0457;
    QTest::newRow("А") << 0xC0 << 0x0410;
    QTest::newRow("Я") << 0xDF << 0x042F;
    QTest::newRow("а") << 0xE0 << 0x0430;
    QTest::newRow("я") << 0xFF << 0x044F;
}

void TstCp1251::decodesByte()
{
    QFETCH(int, byte);
    QFETCH(int, unicode);

    // Each row is checked both ways. The single byte decodes to one character, canEncode accepts
    // that character, and encoding it gives the same byte back.
    const QByteArray bytes(1, char(byte));
    const QString text = cp1251::decode(bytes);
    QCOMPARE(text.size(), 1);
    QCOMPARE(int(text[0].unicode()), unicode);
    QVERIFY(cp1251::canEncode(text[0]));
    QCOMPARE(cp1251::encode(text), bytes);
}

void TstCp1251::everyByteRoundTrips()
{
    // Byte b sits at index b, so text[b] below is the character decoded from byte b.
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);

    const QString text = cp1251::decode(all);
    QCOMPARE(text.size(), 256);
    // А..Я and а..я are the contiguous upper quarter of the page.
    for (int b = 0xC0; b <= 0xFF; ++b)
        QCOMPARE(int(text[b].unicode()), 0x0410 + (b - 0xC0));

    // Every character is encodable here, so the standalone check and encode both report -1. bad
    // starts at 123, so a call that left it untouched would fail the check.
    QCOMPARE(cp1251::firstUnencodable(text), qsizetype(-1));
    qsizetype bad = 123;
    QCOMPARE(cp1251::encode(text, &bad), all);
    QCOMPARE(bad, qsizetype(-1));
}

void TstCp1251::encodeReportsFirstCharacterOutsideCodePage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("badIndex");
    QTest::addColumn<QByteArray>("bytes");

    // An empty string also encodes to an empty array. Only the reported index of -1 tells this
    // success apart from the failure rows, whose arrays are empty too.
    QTest::newRow("empty") << QString() << qsizetype(-1) << QByteArray();
    QTest::newRow("euro is in the page") << QStringLiteral("5 €") << qsizetype(-1) << QByteArray("5 \x88");
    QTest::newRow("Cyrillic and №") << QStringLiteral("Ёж №1") << qsizetype(-1) << QByteArray("\xA8\xE6 \xB9\x31");
    QTest::newRow("a-umlaut") << QStringLiteral("Käse") << qsizetype(1) << QByteArray();
    QTest::newRow("CJK after Cyrillic") << QStringLiteral("Тест中文") << qsizetype(4) << QByteArray();
    // Indices count UTF-16 units. "ok " is three units long, so the emoji's first surrogate is at
    // 3, and in "Тест中文" the first CJK character is at 4.
    QTest::newRow("emoji surrogate") << QStringLiteral("ok 😀") << qsizetype(3) << QByteArray();
    QTest::newRow("C1 control other than 0x98") << QStringLiteral("\u0081") << qsizetype(0) << QByteArray();
    QTest::newRow("Cyrillic letter not in page") << QStringLiteral("ѐ") << qsizetype(0) << QByteArray();
    QTest::newRow("only the first is reported") << QStringLiteral("aäö") << qsizetype(1) << QByteArray();
}

void TstCp1251::encodeReportsFirstCharacterOutsideCodePage()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, badIndex);
    QFETCH(QByteArray, bytes);

    // It is preset to 123 so that the comparison proves encode writes the index on success too.
    qsizetype reported = 123;
    const QByteArray encoded = cp1251::encode(text, &reported);
    QCOMPARE(reported, badIndex);
    QCOMPARE(cp1251::firstUnencodable(text), badIndex);
    QCOMPARE(encoded, bytes);
    if (badIndex >= 0) {
        // On failure encode returns no bytes at all, not even those before the bad character.
        QVERIFY(encoded.isEmpty());
        QVERIFY(!cp1251::canEncode(text[badIndex]));
        QVERIFY_THROWS_EXCEPTION(UserError, cp1251::encodeOrThrow(text, QStringLiteral("файл")));
    } else {
        QCOMPARE(cp1251::encodeOrThrow(text, QStringLiteral("файл")), bytes);
    }
}

void TstCp1251::encodeOrThrowNamesCharacterAndPlace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("code");

    QTest::newRow("a-umlaut") << QStringLiteral("Käse") << QStringLiteral("ä") << QStringLiteral("U+00e4");
    QTest::newRow("CJK") << QStringLiteral("Тест中") << QStringLiteral("中") << QStringLiteral("U+4e2d");
    // The emoji is two UTF-16 units long. The message must show the whole character and its full
    // code point, U+1f600, not its first surrogate alone.
    QTest::newRow("emoji shown whole") << QStringLiteral("ok 😀!") << QStringLiteral("😀") << QStringLiteral("U+1f600");
}

void TstCp1251::encodeOrThrowNamesCharacterAndPlace()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QString, code);

    // The place text goes into the message as given, next to the offending character in double
    // quotes and its code point.
    const QString where = QStringLiteral("файл \"Иван Петров.ppl\"");
    try {
        cp1251::encodeOrThrow(text, where);
        QFAIL("no UserError for a character outside the code page");
    } catch (const UserError &e) {
        QVERIFY2(e.message().contains(where), qPrintable(e.message()));
        QVERIFY2(e.message().contains(u'"' + shown + u'"'), qPrintable(e.message()));
        QVERIFY2(e.message().contains(code, Qt::CaseInsensitive), qPrintable(e.message()));
    }
}

void TstCp1251::foldsLetterPair_data()
{
    QTest::addColumn<QChar>("upper");
    QTest::addColumn<QChar>("lower");

    QTest::newRow("A/a") << QChar(u'A') << QChar(u'a');
    QTest::newRow("M/m") << QChar(u'M') << QChar(u'm');
    QTest::newRow("Z/z") << QChar(u'Z') << QChar(u'z');
    // А..Я and а..я are 0x20 apart in Unicode, so each capital u pairs with u + 0x20. For example,
    // А at U+0410 pairs with а at U+0430.
    for (char16_t u = u'А'; u <= u'Я'; ++u) {
        const QString name = QString(QChar(u)) + u'/' + QChar(char16_t(u + 0x20));
        QTest::newRow(qPrintable(name)) << QChar(u) << QChar(char16_t(u + 0x20));
    }
    // The cased letters outside the contiguous block are listed one by one, and both letters of
    // each pair must be in the page.
    QTest::newRow("Ё/ё") << QChar(u'Ё') << QChar(u'ё');
    QTest::newRow("Ў/ў") << QChar(u'Ў') << QChar(u'ў');
    QTest::newRow("Ї/ї") << QChar(u'Ї') << QChar(u'ї');
    QTest::newRow("Є/є") << QChar(u'Є') << QChar(u'є');
    QTest::newRow("І/і") << QChar(u'І') << QChar(u'і');
    QTest::newRow("Ґ/ґ") << QChar(u'Ґ') << QChar(u'ґ');
    QTest::newRow("Ј/ј") << QChar(u'Ј') << QChar(u'ј');
    QTest::newRow("Љ/љ") << QChar(u'Љ') << QChar(u'љ');
    QTest::newRow("Њ/њ") << QChar(u'Њ') << QChar(u'њ');
    QTest::newRow("Ћ/ћ") << QChar(u'Ћ') << QChar(u'ћ');
    QTest::newRow("Џ/џ") << QChar(u'Џ') << QChar(u'џ');
    QTest::newRow("Ѓ/ѓ") << QChar(u'Ѓ') << QChar(u'ѓ');
    QTest::newRow("Ќ/ќ") << QChar(u'Ќ') << QChar(u'ќ');
    QTest::newRow("Ђ/ђ") << QChar(u'Ђ') << QChar(u'ђ');
    QTest::newRow("Ѕ/ѕ") << QChar(u'Ѕ') << QChar(u'ѕ');
}

void TstCp1251::foldsLetterPair()
{
    QFETCH(QChar, upper);
    QFETCH(QChar, lower);

    // Both letters must be encodable, folding either one must be idempotent, and the digit in the
    // mixed string must stay as it is.
    QVERIFY(cp1251::canEncode(upper));
    QVERIFY(cp1251::canEncode(lower));
    QCOMPARE(cp1251::toUpper(lower), upper);
    QCOMPARE(cp1251::toUpper(upper), upper);
    QCOMPARE(cp1251::toLower(upper), lower);
    QCOMPARE(cp1251::toLower(lower), lower);

    const QString mixed = QString(upper) + u'1' + lower;
    QCOMPARE(cp1251::toUpper(mixed), QString(upper) + u'1' + upper);
    QCOMPARE(cp1251::toLower(mixed), QString(lower) + u'1' + lower);
    // equalsIgnoreCase is checked in both orders for every pair.
    QVERIFY(cp1251::equalsIgnoreCase(QString(upper), QString(lower)));
    QVERIFY(cp1251::equalsIgnoreCase(QString(lower), QString(upper)));
}

// Every cased character of the page folds to its Unicode counterpart when that counterpart is in the
// page too, and stays as it is otherwise (µ's capital is Greek).
void TstCp1251::foldingAgreesWithUnicodeInsideCodePage()
{
    for (int b = 0; b < 256; ++b) {
        const QChar c = cp1251::decode(QByteArray(1, char(b)))[0];
        // When Unicode's capital or small form lies outside the page, cp1251 folding must keep the
        // character unchanged, so folding never turns encodable text into unencodable text.
        const QChar up = cp1251::canEncode(c.toUpper()) ? c.toUpper() : c;
        const QChar low = cp1251::canEncode(c.toLower()) ? c.toLower() : c;
        QVERIFY2(cp1251::toUpper(c) == up, qPrintable(QStringLiteral("toUpper of byte 0x%1").arg(b, 2, 16)));
        QVERIFY2(cp1251::toLower(c) == low, qPrintable(QStringLiteral("toLower of byte 0x%1").arg(b, 2, 16)));
    }
}

void TstCp1251::leavesNonLettersUnchanged_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("digits and ASCII punctuation") << QStringLiteral("0129 @[`{~=&;.");
    // Signs of the page have no case, including the no-break space and the unassigned U+0098.
    QTest::newRow("signs of the page") << QStringLiteral("№€™«»§©°±\u00A0\u0098");
    QTest::newRow("µ has no capital in the page") << QStringLiteral("µ");
    // Characters outside the page are never folded, even when Unicode gives them a case pair.
    QTest::newRow("letters outside the page") << QStringLiteral("äÄѐЀ中");
}

void TstCp1251::leavesNonLettersUnchanged()
{
    QFETCH(QString, text);

    QCOMPARE(cp1251::toUpper(text), text);
    QCOMPARE(cp1251::toLower(text), text);
}

void TstCp1251::equalsIgnoreCase_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");

    QTest::newRow("both empty") << QString() << QString() << true;
    QTest::newRow("date section") << QStringLiteral("15.03.07") << QStringLiteral("15.03.07") << true;
    QTest::newRow("Latin key") << QStringLiteral("cntThm") << QStringLiteral("CNTTHM") << true;
    QTest::newRow("Cyrillic name") << QStringLiteral("Иван Петров") << QStringLiteral("иВАН пЕТРОВ") << true;
    QTest::newRow("ё and Ё") << QStringLiteral("Ёлка") << QStringLiteral("ёЛКА") << true;
    // е and ё are distinct letters, not case forms of each other, so they never compare equal.
    QTest::newRow("е is not ё") << QStringLiteral("елка") << QStringLiteral("ёлка") << false;
    QTest::newRow("prefix") << QStringLiteral("ключ") << QStringLiteral("ключи") << false;
    // Look-alike letters from different scripts stay unequal, because only real case pairs fold
    // together.
    QTest::newRow("Cyrillic С is not Latin C") << QStringLiteral("С") << QStringLiteral("C") << false;
    QTest::newRow("Ukrainian і is not Latin I") << QStringLiteral("і") << QStringLiteral("I") << false;
    QTest::newRow("different letters") << QStringLiteral("ball1") << QStringLiteral("ball2") << false;
}

void TstCp1251::equalsIgnoreCase()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);

    // Swapping the arguments must give the same answer, so the comparison is checked to be
    // symmetric.
    QCOMPARE(cp1251::equalsIgnoreCase(a, b), equal);
    QCOMPARE(cp1251::equalsIgnoreCase(b, a), equal);
}

QTEST_GUILESS_MAIN(TstCp1251)
#include "tst_cp1251.moc"
