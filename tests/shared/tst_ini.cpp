// Tests of the INI rules the programs share: reads, in-place writes, deletions and what a write refuses.
#include "shared/cp1251.h"
#include "shared/ini.h"
#include "shared/usererror.h"

#include "../support/bytes.h"

#include <QtTest>

using namespace Qt::StringLiterals;

using testbytes::crlf;
using testbytes::fileBytes;

namespace {

// Truncate drops any earlier contents. The result is true only when the file opens and every byte
// is written. It stands in for another program writing the file and creates the empty record.
bool putBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

class TstIni : public QObject
{
    Q_OBJECT

private slots:
    // Qt calls init before every test function and every data row, so each row works in a new
    // folder, and the old one is removed when the pointer is replaced.
    void init();

    void change_data();
    void change();
    void read_data();
    void read();
    void listsSectionsAndKeys();
    void refusedWriteLeavesFileAsItWas_data();
    void refusedWriteLeavesFileAsItWas();
    void seesChangesMadeByOthers();
    void recordFiledByIntake();

private:
    // A writable copy of the fixture in a fresh folder; a missing-file path when fixture is empty.
    QString copyOf(const QString &fixture);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstIni::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TstIni::copyOf(const QString &fixture)
{
    // The returned path is never created, which is how rows check reads and writes on a missing
    // file.
    if (fixture.isEmpty())
        return m_dir->filePath(u"Иван Петров.ppl"_s);
    const QString path = m_dir->filePath(fixture);
    // qFatal stops the whole run, since every later row would use the same missing fixture.
    if (!QFile::copy(QStringLiteral(TEST_DATA_DIR "/ini/") + fixture, path))
        qFatal("fixture missing: %s", qPrintable(fixture));
    // QFile::copy keeps the source's permissions. Owner read and write are set so the file system
    // does not refuse the writes under test.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

void TstIni::change_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");

    // The record has two dates. Each has a date section followed by a block section named
    // date&topic&variant, which holds result lines without '='.
    const QString record = u"record-two-dates.ppl"_s;
    const QStringList head14 = {u"[14.03.07]"_s, u"cntthm=1"_s, u"thema1=Информатика->Основы HTML"_s, u"var1=1"_s};
    const QStringList block14 = {u"[14.03.07&Информатика->Основы HTML&1]"_s, u"№1&100% - верно"_s,
                                 u"5;Париж - верно;"_s};
    const QStringList head15 = {u"[15.03.07]"_s, u"cntthm=1"_s, u"thema1=Математика->Дроби"_s};
    const QStringList block15 = {u"[15.03.07&Математика->Дроби&2]"_s, u"№1&Правильный ответ отсутствует!"_s,
                                 u"7;CSS;HTML;JS;"_s};

    // Each expected value is the whole file, built by crlf from line lists, so a change anywhere
    // else in the file also fails the row.
    QTest::newRow("write replaces in place")
        << record << u"write"_s << u"14.03.07"_s << u"cntthm"_s << u"2"_s
        << crlf(QStringList{u"[14.03.07]"_s, u"cntthm=2"_s} + head14.mid(2) + block14 + head15 + block15);
    // The new key follows the date section's last key, ahead of the block section that comes next
    // in the file.
    QTest::newRow("new key goes before the block of its date")
        << record << u"write"_s << u"14.03.07"_s << u"ball1"_s << u"4"_s
        << crlf(head14 + QStringList{u"ball1=4"_s} + block14 + head15 + block15);
    QTest::newRow("new key in the second date") << record << u"write"_s << u"15.03.07"_s << u"var1"_s << u"2"_s
                                                << crlf(head14 + block14 + head15 + QStringList{u"var1=2"_s} + block15);
    QTest::newRow("new section goes to the end of the file")
        << record << u"write"_s << u"16.03.07"_s << u"cntthm"_s << u"1"_s
        << crlf(head14 + block14 + head15 + block15 + QStringList{u"[16.03.07]"_s, u"cntthm=1"_s});
    QTest::newRow("value may hold = and &")
        << record << u"write"_s << u"15.03.07"_s << u"thema1"_s << u"a=b&c"_s
        << crlf(head14 + block14 + QStringList{u"[15.03.07]"_s, u"cntthm=1"_s, u"thema1=a=b&c"_s} + block15);
    // head14.mid(0, 3) keeps the lines up to thema1, and "var1=" takes the place of "var1=1".
    QTest::newRow("empty value") << record << u"write"_s << u"14.03.07"_s << u"var1"_s << u""_s
                                 << crlf(head14.mid(0, 3) + QStringList{u"var1="_s} + block14 + head15 + block15);
    QTest::newRow("deleteKey touches only its section")
        << record << u"deleteKey"_s << u"14.03.07"_s << u"thema1"_s << u""_s
        << crlf(QStringList{u"[14.03.07]"_s, u"cntthm=1"_s, u"var1=1"_s} + block14 + head15 + block15);
    // The block's section name differs from the date, so deleting [14.03.07] leaves the block in
    // place.
    QTest::newRow("deleteSection leaves the block")
        << record << u"deleteSection"_s << u"14.03.07"_s << u""_s << u""_s << crlf(block14 + head15 + block15);
    QTest::newRow("deleteSection of a block")
        << record << u"deleteSection"_s << u"14.03.07&Информатика->Основы HTML&1"_s << u""_s << u""_s
        << crlf(head14 + head15 + block15);
    QTest::newRow("deleteKey of a missing key changes nothing")
        << record << u"deleteKey"_s << u"14.03.07"_s << u"true1"_s << u""_s
        << crlf(head14 + block14 + head15 + block15);
    QTest::newRow("deleteSection of a missing section changes nothing")
        << record << u"deleteSection"_s << u"01.01.07"_s << u""_s << u""_s << crlf(head14 + block14 + head15 + block15);

    const QString noEquals = u"lines-without-equals.ini"_s;
    QTest::newRow("lines without = stay around a replaced key")
        << noEquals << u"write"_s << u"lang"_s << u"Form1"_s << u"Сервер тестов"_s
        << crlf({u"[lang]"_s, u"строка без знака равенства"_s, u"Form1=Сервер тестов"_s, u"ещё одна строка"_s,
                 u"[other]"_s, u"x=1"_s});
    // "LANG" finds [lang] regardless of letter case. The new key goes after the section's last
    // line even though that line has no '='.
    QTest::newRow("new key after a last line without =")
        << noEquals << u"write"_s << u"LANG"_s << u"Port"_s << u"Порт:"_s
        << crlf({u"[lang]"_s, u"строка без знака равенства"_s, u"Form1=Сервер"_s, u"ещё одна строка"_s, u"Port=Порт:"_s,
                 u"[other]"_s, u"x=1"_s});
    // A line without '=' is not treated as a key, so writing a key of the same text adds a new
    // line instead of replacing it.
    QTest::newRow("a line without = is not a key of that name")
        << noEquals << u"write"_s << u"lang"_s << u"ещё одна строка"_s << u"1"_s
        << crlf({u"[lang]"_s, u"строка без знака равенства"_s, u"Form1=Сервер"_s, u"ещё одна строка"_s,
                 u"ещё одна строка=1"_s, u"[other]"_s, u"x=1"_s});
    QTest::newRow("deleteKey leaves a line without = of that name")
        << noEquals << u"deleteKey"_s << u"lang"_s << u"строка без знака равенства"_s << u""_s
        << crlf({u"[lang]"_s, u"строка без знака равенства"_s, u"Form1=Сервер"_s, u"ещё одна строка"_s, u"[other]"_s,
                 u"x=1"_s});

    const QString cyrillic = u"cyrillic-names.ini"_s;
    const QStringList other = {u"[Другой]"_s, u"ключ=чужое"_s};
    QTest::newRow("Cyrillic names match without letter case")
        << cyrillic << u"write"_s << u"РАЗДЕЛ"_s << u"КЛЮЧ"_s << u"новое"_s
        << crlf(QStringList{u"[Раздел]"_s, u"ключ=новое"_s, u"Ёлка=зелёная"_s, u"Ґанок=є"_s} + other);
    // Ё and ё are matched as one letter in either case, so "ёЛКА" replaces the value of "Ёлка".
    QTest::newRow("Ё matches ё") << cyrillic << u"write"_s << u"раздел"_s << u"ёЛКА"_s << u"синяя"_s
                                 << crlf(QStringList{u"[Раздел]"_s, u"ключ=старое"_s, u"Ёлка=синяя"_s, u"Ґанок=є"_s} +
                                         other);
    QTest::newRow("Ґ matches ґ") << cyrillic << u"deleteKey"_s << u"раздел"_s << u"ґАНОК"_s << u""_s
                                 << crlf(QStringList{u"[Раздел]"_s, u"ключ=старое"_s, u"Ёлка=зелёная"_s} + other);
    QTest::newRow("deleteSection without letter case")
        << cyrillic << u"deleteSection"_s << u"РАЗДЕЛ"_s << u""_s << u""_s << crlf(other);

    const QString blank = u"blank-line-before-next-section.ini"_s;
    // The new key goes after x=1 and before the blank line, so the blank line keeps separating the
    // sections.
    QTest::newRow("new key before the blank line") << blank << u"write"_s << u"a"_s << u"z"_s << u"3"_s
                                                   << crlf({u"[a]"_s, u"x=1"_s, u"z=3"_s, u""_s, u"[b]"_s, u"y=2"_s});
    QTest::newRow("new section with no blank line")
        << blank << u"write"_s << u"c"_s << u"k"_s << u"v"_s
        << crlf({u"[a]"_s, u"x=1"_s, u""_s, u"[b]"_s, u"y=2"_s, u"[c]"_s, u"k=v"_s});

    const QString repeated = u"repeated-section.ini"_s;
    // Only the first section named s, in any letter case, is written. The later [S] keeps
    // k=second.
    QTest::newRow("first of a repeated section is written")
        << repeated << u"write"_s << u"S"_s << u"k"_s << u"new"_s
        << crlf({u"[s]"_s, u"k=new"_s, u"[t]"_s, u"k=other"_s, u"[S]"_s, u"k=second"_s, u"k2=only-in-second"_s});
    // k2 exists only in the second copy, so for the first copy it is new and is added there.
    QTest::newRow("key of the second copy is new to the first")
        << repeated << u"write"_s << u"s"_s << u"k2"_s << u"v"_s
        << crlf({u"[s]"_s, u"k=first"_s, u"k2=v"_s, u"[t]"_s, u"k=other"_s, u"[S]"_s, u"k=second"_s,
                 u"k2=only-in-second"_s});
    QTest::newRow("first of a repeated section is deleted")
        << repeated << u"deleteSection"_s << u"S"_s << u""_s << u""_s
        << crlf({u"[t]"_s, u"k=other"_s, u"[S]"_s, u"k=second"_s, u"k2=only-in-second"_s});

    // The fixture's last line lacks a line break. After the write, every line, the last one
    // included, ends in CR LF.
    QTest::newRow("CR LF added after the last line")
        << u"no-final-line-break.ini"_s << u"write"_s << u"s"_s << u"k"_s << u"2"_s << crlf({u"[s]"_s, u"k=2"_s});
    QTest::newRow("missing file is created")
        << QString() << u"write"_s << u"15.03.07"_s << u"cntthm"_s << u"1"_s << crlf({u"[15.03.07]"_s, u"cntthm=1"_s});
    // The empty expected value is not compared: change() checks that the file still does not exist
    // instead.
    QTest::newRow("deleteKey on a missing file")
        << QString() << u"deleteKey"_s << u"s"_s << u"k"_s << u""_s << QByteArray();
}

void TstIni::change()
{
    QFETCH(QString, fixture);
    QFETCH(QString, operation);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);

    const QString path = copyOf(fixture);
    // The IniFile is built before the file exists in the missing-file rows, so opening must not
    // need the file.
    IniFile ini(path);
    if (operation == u"write"_s)
        ini.write(section, key, value);
    else if (operation == u"deleteKey"_s)
        ini.deleteKey(section, key);
    else if (operation == u"deleteSection"_s)
        ini.deleteSection(section);
    else
        QFAIL("unknown operation");

    // A deletion on a missing file must not create one. Every other row is compared byte for byte.
    if (fixture.isEmpty() && operation != u"write"_s)
        QVERIFY(!QFileInfo::exists(path));
    else
        QCOMPARE(fileBytes(path), expected);
    // Reading back with a fallback of "<default>" shows whether the written key is found,
    // including when it was written with an empty value.
    if (operation == u"write"_s)
        QCOMPARE(ini.read(section, key, u"<default>"_s), value);
}

void TstIni::read_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("expected");

    const QString card = u"value-with-equals.ipc"_s;
    QTest::newRow("plain value") << card << u"info"_s << u"otch"_s << true << u"Сергеевич"_s;
    QTest::newRow("text after the first =") << card << u"info"_s << u"note"_s << true << u"a=b=c"_s;
    QTest::newRow("value with blanks and comma") << card << u"info"_s << u"adress"_s << true << u"ул. Садовая, 5"_s;
    // A key that is present with an empty value returns the empty text, not the fallback.
    QTest::newRow("present empty key is not the default") << card << u"info"_s << u"email"_s << true << u""_s;
    QTest::newRow("missing key") << card << u"info"_s << u"foto"_s << false << u"<default>"_s;
    QTest::newRow("key of another section") << card << u"info"_s << u"Form1"_s << false << u"<default>"_s;
    QTest::newRow("missing section") << card << u"colors"_s << u"cl0"_s << false << u"<default>"_s;
    QTest::newRow("missing file") << QString() << u"info"_s << u"otch"_s << false << u"<default>"_s;
    QTest::newRow("names without letter case") << card << u"INFO"_s << u"OTCH"_s << true << u"Сергеевич"_s;

    const QString cyrillic = u"cyrillic-names.ini"_s;
    QTest::newRow("Cyrillic names without letter case") << cyrillic << u"РАЗДЕЛ"_s << u"КЛЮЧ"_s << true << u"старое"_s;
    QTest::newRow("Ё and ё") << cyrillic << u"раздел"_s << u"ЁЛКА"_s << true << u"зелёная"_s;

    const QString record = u"record-two-dates.ppl"_s;
    // The date section ends at its block section's header, so the first date's keys are read from
    // its own lines only.
    QTest::newRow("date section stops at its block")
        << record << u"14.03.07"_s << u"thema1"_s << true << u"Информатика->Основы HTML"_s;
    QTest::newRow("second date") << record << u"15.03.07"_s << u"thema1"_s << true << u"Математика->Дроби"_s;
    // Block lines such as "№1&100% - верно" have no '=', so no key "№1" exists in the block
    // section.
    QTest::newRow("block lines are no keys")
        << record << u"14.03.07&Информатика->Основы HTML&1"_s << u"№1"_s << false << u"<default>"_s;

    const QString repeated = u"repeated-section.ini"_s;
    // With [s] and [S] in the file, "S" reads the first copy's k=first.
    QTest::newRow("first section of a name wins") << repeated << u"S"_s << u"k"_s << true << u"first"_s;
    QTest::newRow("second copy is not searched") << repeated << u"s"_s << u"k2"_s << false << u"<default>"_s;

    QTest::newRow("line without = is no key")
        << u"lines-without-equals.ini"_s << u"lang"_s << u"ещё одна строка"_s << false << u"<default>"_s;
    // As the profile functions read it: "lang = English" is English.
    const QString blanks = u"blanks-around-equals.ini"_s;
    // Blanks around '=' and around the value are dropped on reading.
    QTest::newRow("blanks around = and the value") << blanks << u"language"_s << u"lang"_s << true << u"English"_s;
    QTest::newRow("blanks before the key") << blanks << u"language"_s << u"port"_s << true << u"1001"_s;
    QTest::newRow("last line without line break") << u"no-final-line-break.ini"_s << u"s"_s << u"k"_s << true << u"1"_s;
}

void TstIni::read()
{
    QFETCH(QString, fixture);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, present);
    QFETCH(QString, expected);

    const QString path = copyOf(fixture);
    const QString fallback = u"<default>"_s;
    const IniFile ini(path);
    QCOMPARE(ini.read(section, key, fallback), expected);
    QCOMPARE(ini.contains(section, key), present);

    // The snapshot must give the same answers as the live reads for every row.
    const IniSnapshot snapshot = ini.snapshot();
    QCOMPARE(snapshot.value(section, key, fallback), expected);
    QCOMPARE(snapshot.contains(section, key), present);
}

void TstIni::listsSectionsAndKeys()
{
    const IniSnapshot record(copyOf(u"record-two-dates.ppl"_s));
    // Sections are listed in file order, block sections included.
    QCOMPARE(record.sections(), QStringList({u"14.03.07"_s, u"14.03.07&Информатика->Основы HTML&1"_s, u"15.03.07"_s,
                                             u"15.03.07&Математика->Дроби&2"_s}));
    QCOMPARE(record.keys(u"14.03.07"_s), QStringList({u"cntthm"_s, u"thema1"_s, u"var1"_s}));
    QVERIFY(record.keys(u"14.03.07&Информатика->Основы HTML&1"_s).isEmpty());
    QVERIFY(record.containsSection(u"15.03.07"_s));
    QVERIFY(!record.containsSection(u"16.03.07"_s));

    const IniSnapshot repeated(copyOf(u"repeated-section.ini"_s));
    // Keys come from the first copy only: the second copy's k2 is not listed.
    QCOMPARE(repeated.keys(u"S"_s), QStringList({u"k"_s}));

    // A snapshot of a missing file has no sections.
    const IniSnapshot missing(m_dir->filePath(u"missing.ini"_s));
    QVERIFY(missing.sections().isEmpty());
}

void TstIni::refusedWriteLeavesFileAsItWas_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    const QString record = u"record-two-dates.ppl"_s;
    // In every row below, write must throw UserError and leave the file and the folder as they
    // were.
    QTest::newRow("LF in value") << record << u"14.03.07"_s << u"thema1"_s << u"строка\nещё"_s;
    QTest::newRow("CR LF in value") << record << u"14.03.07"_s << u"thema1"_s << u"строка\r\nещё"_s;
    QTest::newRow("lone CR in new key's value") << record << u"14.03.07"_s << u"note"_s << u"a\rb"_s;
    // Rows with ä, an emoji and CJK characters expect the write to be refused, whether in the
    // value, the key or the section.
    QTest::newRow("a-umlaut in value") << record << u"14.03.07"_s << u"thema1"_s << u"Käse"_s;
    QTest::newRow("emoji in new section's value") << record << u"16.03.07"_s << u"thema1"_s << u"😀"_s;
    QTest::newRow("CJK in key") << record << u"14.03.07"_s << u"中"_s << u"1"_s;
    QTest::newRow("CJK in section") << record << u"中"_s << u"k"_s << u"1"_s;
    QTest::newRow("= in key") << record << u"14.03.07"_s << u"a=b"_s << u"1"_s;
    QTest::newRow("line break in section") << record << u"14.03.07\n[x]"_s << u"k"_s << u"1"_s;
    QTest::newRow("missing file stays missing") << QString() << u"15.03.07"_s << u"thema1"_s << u"Käse"_s;
}

void TstIni::refusedWriteLeavesFileAsItWas()
{
    QFETCH(QString, fixture);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);

    const QString path = copyOf(fixture);
    // The bytes are read before the write, so a partial or rewritten file would differ from them.
    const QByteArray before = fixture.isEmpty() ? QByteArray() : fileBytes(path);
    IniFile ini(path);
    try {
        ini.write(section, key, value);
        // QFAIL is reached only when write returns normally.
        QFAIL("write did not throw UserError");
    } catch (const UserError &e) {
        // The message must name the file, so the user can tell which file refused the text.
        QVERIFY2(e.message().contains(QFileInfo(path).fileName()), qPrintable(e.message()));
    }
    if (fixture.isEmpty())
        QVERIFY(!QFileInfo::exists(path));
    else
        QCOMPARE(fileBytes(path), before);
    // Hidden files are listed too. The folder must hold only the fixture copy (or nothing), so a
    // refused write leaves no temporary or extra file behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), fixture.isEmpty() ? 0 : 1);
}

void TstIni::seesChangesMadeByOthers()
{
    const QString path = copyOf(u"no-final-line-break.ini"_s);
    IniFile ini(path);
    QCOMPARE(ini.read(u"s"_s, u"k"_s), u"1"_s);
    // The snapshot is taken before the file changes and must keep answering with the old contents.
    const IniSnapshot before = ini.snapshot();

    // Same size, written at once: a reader that cached by size or time would miss it.
    QVERIFY(putBytes(path, "[s]\r\nk=7"));
    // The same IniFile reads again from disk and sees the new value.
    QCOMPARE(ini.read(u"s"_s, u"k"_s), u"7"_s);
    QCOMPARE(before.value(u"s"_s, u"k"_s), u"1"_s);

    // Another program rewrites the file between writes. The next write keeps that program's
    // "other" key and adds its own after it.
    QVERIFY(putBytes(path, crlf({u"[s]"_s, u"k=7"_s, u"other=теперь"_s})));
    ini.write(u"s"_s, u"mine"_s, u"да"_s);
    QCOMPARE(fileBytes(path), crlf({u"[s]"_s, u"k=7"_s, u"other=теперь"_s, u"mine=да"_s}));

    // Once the file is gone, reads fall back to the given default instead of a remembered value.
    QVERIFY(QFile::remove(path));
    QCOMPARE(ini.read(u"s"_s, u"k"_s, u"нет"_s), u"нет"_s);
}

// Two results of one pupil on one day, filed the way the server's intake does it: key writes into the
// date section, then the result block appended to the whole record.
void TstIni::recordFiledByIntake()
{
    const QString path = m_dir->filePath(u"Иван Петров.ppl"_s);
    const QString date = u"15.03.07"_s;
    // The record starts as an empty file, so the first cntthm read returns the "0" fallback.
    QVERIFY(putBytes(path, QByteArray()));

    // Each call opens a new IniFile, reads the count and adds one. The first call reads "0" and
    // gives 1, and the second reads "1" and gives 2, which numbers the keys thema1, thema2 and so
    // on.
    const auto file = [&](const QString &topic, const QString &variant, const QString &test, const QString &percent,
                          const QString &mark, const QStringList &resultLines) {
        IniFile ini(path);
        const int n = ini.read(date, u"cntthm"_s, u"0"_s).toInt() + 1;
        const QString num = QString::number(n);
        ini.write(date, u"cntthm"_s, num);
        ini.write(date, u"thema"_s + num, topic);
        ini.write(date, u"var"_s + num, variant);
        ini.write(date, u"nftest"_s + num, test);
        ini.write(date, u"true"_s + num, percent);
        ini.write(date, u"ball"_s + num, mark);
        QFile record(path);
        // QVERIFY here returns only from the lambda, so the caller checks currentTestFailed
        // afterwards.
        QVERIFY(record.open(QIODevice::Append));
        // The block goes to the end of the file after the key writes, so it follows the date
        // section.
        record.write(crlf(QStringList{u'[' + date + u'&' + topic + u'&' + variant + u']'} + resultLines));
    };

    const QStringList firstBlock = {u"№1&100% - верно"_s, u"№2&Правильный ответ отсутствует!"_s,
                                    u"№3&100% - верно"_s, u"5;Париж - верно;"_s,
                                    u"7;CSS;HTML;JS;"_s,  u"9;ПРИМЕР"_s};
    file(u"Информатика->Основы HTML"_s, u"1"_s, u"Информатика&&Основы HTML(1).tst"_s, u"66"_s, u"4"_s, firstBlock);
    if (QTest::currentTestFailed())
        return;
    const QStringList firstEntry = {u"cntthm=1"_s, u"thema1=Информатика->Основы HTML"_s,
                                    u"var1=1"_s,   u"nftest1=Информатика&&Основы HTML(1).tst"_s,
                                    u"true1=66"_s, u"ball1=4"_s};
    // After the first result: the date section with six keys, then its block.
    QCOMPARE(fileBytes(path), crlf(QStringList{u"[15.03.07]"_s} + firstEntry +
                                   QStringList{u"[15.03.07&Информатика->Основы HTML&1]"_s} + firstBlock));

    const QStringList secondBlock = {u"№1&50% - верно"_s, u"№2&Правильный ответ отсутствует!"_s, u"3;1/2;"_s,
                                     u"4;0,75"_s};
    file(u"Математика->Дроби"_s, u"2"_s, u"Математика&&Дроби(2).tst"_s, u"40"_s, u"3"_s, secondBlock);
    const QStringList secondEntry = {u"thema2=Математика->Дроби"_s, u"var2=2"_s, u"nftest2=Математика&&Дроби(2).tst"_s,
                                     u"true2=40"_s, u"ball2=3"_s};
    // The second call rewrites cntthm to 2 in place. Its new keys go after ball1, before the first
    // block, since the block section's name differs from the date.
    QCOMPARE(fileBytes(path), crlf(QStringList{u"[15.03.07]"_s, u"cntthm=2"_s} + firstEntry.mid(1) + secondEntry +
                                   QStringList{u"[15.03.07&Информатика->Основы HTML&1]"_s} + firstBlock +
                                   QStringList{u"[15.03.07&Математика->Дроби&2]"_s} + secondBlock));
}

QTEST_GUILESS_MAIN(TstIni)
#include "tst_ini.moc"
