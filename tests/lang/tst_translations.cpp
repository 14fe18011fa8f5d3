// Every program's English.lng holds a text for every key the program looks up.
#include "../support/translations.h"

#include "shared/cp1251.h"
#include "shared/textfile.h"

#include <QtTest>

namespace {

// Root of the source tree with a trailing slash, so folder and file names can be appended
// directly.
const QString kSource = QStringLiteral(SOURCE_DIR "/");

// Turns folder names relative to the source root into full paths, in the order given.
QStringList folders(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *name : names)
        out.append(kSource + QString::fromLatin1(name));
    return out;
}

} // namespace

class TstTranslations : public QObject
{
    Q_OBJECT

private slots:
    void programHasEveryKey_data();
    void programHasEveryKey();
    void checkFindsWhatIsMissing();
};

// Each row gives the source folders one program's lookups come from, the files to leave out, and
// that program's English file. Shared folders appear in several rows because each program that
// uses them needs their keys.
void TstTranslations::programHasEveryKey_data()
{
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QStringList>("skipped");
    QTest::addColumn<QString>("languageFile");
    // The viewer library speaks in the language of the program that calls it. The result window is the
    // pupil program's and the server's only.
    const QStringList resultWindow{QStringLiteral("resultview.cpp"), QStringLiteral("resultview.h")};
    QTest::newRow("server") << folders({"server", "shared", "orlam"}) << QStringList{}
                            << kSource + QStringLiteral("data/lang/server/English.lng");
    QTest::newRow("client") << folders({"client", "shared"}) << QStringList{}
                            << kSource + QStringLiteral("data/lang/client/English.lng");
    QTest::newRow("editor") << folders({"editor", "shared", "orlam", "pelmor"}) << resultWindow
                            << kSource + QStringLiteral("data/lang/editor/English.lng");
    QTest::newRow("journal") << folders({"journal", "shared", "orlam"}) << resultWindow
                             << kSource + QStringLiteral("data/lang/journal/English.lng");
}

void TstTranslations::programHasEveryKey()
{
    QFETCH(QStringList, sources);
    QFETCH(QStringList, skipped);
    QFETCH(QString, languageFile);
    // The file name is the failure message, so a missing file is named in the test output.
    QVERIFY2(QFile::exists(languageFile), qPrintable(languageFile));
    // The file is CP1251 text with a [lang] section.
    const QStringList lines = textfile::readLines(languageFile);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.first(), QStringLiteral("[lang]"));
    // keysInSources collects the keys looked up in the sources, leaving out the skipped files.
    // missingKeys keeps those the language file lacks, and the failure lists them all.
    const QStringList missing = translations::missingKeys(translations::keysInSources(sources, skipped), languageFile);
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("%1 lacks: %2").arg(languageFile, missing.join(QStringLiteral(", ")))));
}

// Runs the scan on a small fixed source tree. Keys come out in the order they are found, an
// escaped quote stays in the key as written, and form keys are built on the form name. The fixture
// language file lacks exactly three of the six keys.
void TstTranslations::checkFindsWhatIsMissing()
{
    const QString scan = QStringLiteral(TEST_DATA_DIR "/lang/scan");
    const QStringList keys = translations::keysInSources({scan + QStringLiteral("/src")});
    QCOMPARE(keys, (QStringList{QStringLiteral("msgPresent"), QStringLiteral("msgMissing"),
                                QStringLiteral(R"re(msgEscaped\"Quote)re"), QStringLiteral("frmScan"),
                                QStringLiteral("frmScanbtnGo"), QStringLiteral("frmScantbHelp")}));
    QCOMPARE(translations::missingKeys(keys, scan + QStringLiteral("/English.lng")),
             (QStringList{QStringLiteral("msgMissing"), QStringLiteral(R"re(msgEscaped\"Quote)re"),
                          QStringLiteral("frmScantbHelp")}));
}

QTEST_GUILESS_MAIN(TstTranslations)
#include "tst_translations.moc"
