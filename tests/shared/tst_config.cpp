// The settings files: every key's default, round trips, and values that cannot be used.
#include "shared/config.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QtTest>

using namespace config;

// Checks the two settings readers, RootConfig and ClientConfig, which both read a config.ini in
// the folder they are given, and the free colour helpers parseColor, formatColor, rgb, red, green
// and blue. A getter whose key is absent returns a default, and reading never creates the file.
// Each setter writes to the file straight away, so a second object built over the same folder
// reads the new value back. A value that cannot be used makes the getter throw a UserError whose
// message names the file, the section and the key. For colours, the constructor still succeeds and
// only reading the bad colour throws.
class TstConfig : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void rootDefaults();
    void clientDefaults();
    void rootRoundTrip();
    void clientRoundTrip();
    void portThatIsNoNumberNamesFileAndKey_data();
    void portThatIsNoNumberNamesFileAndKey();
    void colorText_data();
    void colorText();
    void colorThatIsNoNumber_data();
    void colorThatIsNoNumber();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstConfig::init()
{
    // init runs before each test function, so every case starts in an empty folder with no
    // config.ini. Replacing the pointer removes the previous folder.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TstConfig::rootDefaults()
{
    const RootConfig c(m_dir->path());
    QCOMPARE(c.path(), m_dir->filePath(QStringLiteral("config.ini")));
    QCOMPARE(c.language(), QStringLiteral("Русский"));
    QVERIFY(!c.hasLanguage());
    QCOMPARE(c.serverPort(), 1001);
    QVERIFY(c.showLog());
    QVERIFY(c.showLoadedTests());
    QCOMPARE(c.markCount(), 5);
    QVERIFY(!c.strictMarking());
    // With no file, the bounds are twenty per mark: 20, 40, 60, 80 and 100 for marks 1 to 5.
    for (int mark = 1; mark <= 5; ++mark)
        QCOMPARE(c.markBound(mark), mark * 20);
    QCOMPARE(c.wordProcessorPath(), QString());
    for (auto unit : {RootConfig::Unit::Server, RootConfig::Unit::Client, RootConfig::Unit::Translation})
        QCOMPARE(c.installedVersion(unit), QStringLiteral("1"));
    QVERIFY2(!QFile::exists(c.path()), "reading must not create the file");
}

void TstConfig::clientDefaults()
{
    const ClientConfig c(m_dir->path());
    QCOMPARE(c.host(), QStringLiteral("localhost"));
    QCOMPARE(c.port(), 1001);
    QCOMPARE(c.language(), QStringLiteral("Русский"));
    for (int i = 0; i < ClientConfig::kColorCount; ++i)
        QCOMPARE(c.color(i), TColor(0x00FFFFFF));
    QCOMPARE(c.colorScheme(), 0);
}

void TstConfig::rootRoundTrip()
{
    // Nothing is saved explicitly before the second object reads the folder, so each setter must
    // write its key to the file itself.
    RootConfig c(m_dir->path());
    c.setLanguage(QStringLiteral("English"));
    c.setServerPort(2002);
    c.setShowLog(false);
    c.setShowLoadedTests(false);
    c.setMarkCount(3);
    c.setStrictMarking(true);
    c.setMarkBound(1, 50);
    c.setWordProcessorPath(QStringLiteral("/usr/bin/lowriter"));
    c.setInstalledVersion(RootConfig::Unit::Translation, QStringLiteral("3.02"));

    const RootConfig again(m_dir->path());
    QCOMPARE(again.language(), QStringLiteral("English"));
    QVERIFY(again.hasLanguage());
    QCOMPARE(again.serverPort(), 2002);
    QVERIFY(!again.showLog());
    QVERIFY(!again.showLoadedTests());
    QCOMPARE(again.markCount(), 3);
    QVERIFY(again.strictMarking());
    QCOMPARE(again.markBound(1), 50);
    // Only bound 1 was set, so bound 2 keeps its default of 2 × 20 = 40. The server version
    // likewise stays "1" while the translation version changes.
    QCOMPARE(again.markBound(2), 40);
    QCOMPARE(again.wordProcessorPath(), QStringLiteral("/usr/bin/lowriter"));
    QCOMPARE(again.installedVersion(RootConfig::Unit::Translation), QStringLiteral("3.02"));
    QCOMPARE(again.installedVersion(RootConfig::Unit::Server), QStringLiteral("1"));

    // These are the file's own key spellings. The two flags are written as Log=0 and LLT=0, strict
    // marking as sball=1, and each mark bound is keyed by its number, as in 1=50.
    const QStringList lines = textfile::readLines(c.path());
    for (const QString &expected :
         {QStringLiteral("[language]"), QStringLiteral("lang=English"), QStringLiteral("[server]"),
          QStringLiteral("port=2002"), QStringLiteral("Log=0"), QStringLiteral("LLT=0"), QStringLiteral("count=3"),
          QStringLiteral("sball=1"), QStringLiteral("1=50"), QStringLiteral("[PO]"),
          QStringLiteral("PathWord=/usr/bin/lowriter"), QStringLiteral("[ver]"), QStringLiteral("translat=3.02")})
        QVERIFY2(lines.contains(expected), qPrintable(expected));
}

void TstConfig::clientRoundTrip()
{
    ClientConfig c(m_dir->path());
    c.setHost(QStringLiteral("учитель-пк"));
    c.setPort(1234);
    c.setLanguage(QStringLiteral("English"));
    c.setColor(0, 0x00FF8811);
    // rgb puts red in the lowest byte, so rgb(1, 2, 3) is 0x00030201. It is written as the six hex
    // digits in cl4=030201.
    c.setColor(4, rgb(1, 2, 3));
    c.setColorScheme(2);

    const ClientConfig again(m_dir->path());
    QCOMPARE(again.host(), QStringLiteral("учитель-пк"));
    QCOMPARE(again.port(), 1234);
    QCOMPARE(again.language(), QStringLiteral("English"));
    QCOMPARE(again.color(0), TColor(0x00FF8811));
    QCOMPARE(again.color(4), TColor(0x00030201));
    QCOMPARE(again.colorScheme(), 2);
    const QStringList lines = textfile::readLines(c.path());
    QVERIFY(lines.contains(QStringLiteral("cl0=ff8811")));
    QVERIFY(lines.contains(QStringLiteral("cl4=030201")));
}

void TstConfig::portThatIsNoNumberNamesFileAndKey_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("text") << QStringLiteral("абв");
    QTest::newRow("fraction") << QStringLiteral("10.5");
    // 70000 is above 65535, the largest TCP port. Zero and negative values are refused as well.
    QTest::newRow("too large") << QStringLiteral("70000");
    QTest::newRow("zero") << QStringLiteral("0");
    QTest::newRow("negative") << QStringLiteral("-1");
}

void TstConfig::portThatIsNoNumberNamesFileAndKey()
{
    QFETCH(QString, value);
    // Both sections carry the same bad value. One file therefore serves the server key read by
    // RootConfig and the connection key read by ClientConfig.
    textfile::writeLines(m_dir->filePath(QStringLiteral("config.ini")),
                         {QStringLiteral("[server]"), QStringLiteral("port=") + value, QStringLiteral("[Connected]"),
                          QStringLiteral("port=") + value});
    // The config is built inside the lambda, so a refusal thrown by either the constructor or the
    // getter lands in the catch. A value returned instead counts as a failure.
    const auto check = [&](const std::function<int()> &read, const QString &section) {
        try {
            read();
            QFAIL("the port must be refused");
        } catch (const UserError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("config.ini")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(section) && e.message().contains(QStringLiteral("port")),
                     qPrintable(e.message()));
        }
    };
    check([&] { return RootConfig(m_dir->path()).serverPort(); }, QStringLiteral("[server]"));
    check([&] { return ClientConfig(m_dir->path()).port(); }, QStringLiteral("[Connected]"));
}

void TstConfig::colorText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("color");
    QTest::addColumn<QString>("written");
    QTest::newRow("white") << QStringLiteral("FFFFFF") << quint32(0x00FFFFFF) << QStringLiteral("ffffff");
    QTest::newRow("blue first") << QStringLiteral("FF8811") << quint32(0x00FF8811) << QStringLiteral("ff8811");
    QTest::newRow("lower case") << QStringLiteral("ffa74f") << quint32(0x00FFA74F) << QStringLiteral("ffa74f");
    QTest::newRow("black") << QStringLiteral("000000") << quint32(0) << QStringLiteral("000000");
    // The text is read as a hexadecimal number, so "FF" is 0xFF. formatColor pads it back to six
    // lower-case digits, giving "0000ff".
    QTest::newRow("short text reads as a number") << QStringLiteral("FF") << quint32(0xFF) << QStringLiteral("0000ff");
}

void TstConfig::colorText()
{
    QFETCH(QString, text);
    QFETCH(quint32, color);
    QFETCH(QString, written);
    // Parsing, formatting and re-parsing must agree. Splitting a colour into red, green and blue
    // and rebuilding it with rgb must also return the same value.
    QCOMPARE(parseColor(text, {}), color);
    QCOMPARE(formatColor(color), written);
    QCOMPARE(parseColor(formatColor(color), {}), color);
    QCOMPARE(rgb(red(color), green(color), blue(color)), color);
}

void TstConfig::colorThatIsNoNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("not hexadecimal") << QStringLiteral("GGGGGG");
    // Seven hex digits are more than the three bytes a colour holds, so "1FFFFFF" is refused.
    QTest::newRow("too long") << QStringLiteral("1FFFFFF");
    QTest::newRow("sign") << QStringLiteral("-1");
}

void TstConfig::colorThatIsNoNumber()
{
    QFETCH(QString, text);
    textfile::writeLines(m_dir->filePath(QStringLiteral("config.ini")),
                         {QStringLiteral("[colors]"), QStringLiteral("cl2=") + text});
    // Building the config succeeds despite the bad cl2. cl1 is absent and reads as white,
    // 0x00FFFFFF, and only reading colour 2 throws.
    const ClientConfig c(m_dir->path());
    QCOMPARE(c.color(1), TColor(0x00FFFFFF));
    try {
        c.color(2);
        QFAIL("the colour must be refused");
    } catch (const UserError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("cl2")) && e.message().contains(QStringLiteral("config.ini")),
                 qPrintable(e.message()));
    }
}

QTEST_GUILESS_MAIN(TstConfig)
#include "tst_config.moc"
