// Tests in the library without a window: links re-pointed to a test's folder, the folder's files
// copied along, the names a test may take, and saving a test with its pictures.
#include "../support/editorroot.h"

#include "editor/core/library.h"

#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QtTest>

using namespace editor;

namespace {

using editortest::writeFile;

// Returns the names of the plain files in the folder, sorted by name. A folder that does not exist
// yields an empty list, which lets tests count files in folders that may never have been made.
QStringList files(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

// QtTest calls init before every test function. Each test therefore starts with a new temporary
// directory holding an empty Tests folder, and files never carry over between tests.
class TstLibrary : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void repointedLines_data();
    void repointedLines();
    void purgeKeepsWhatLinksName();
    void copyKeepsTakenNamesAndLinksFollow();
    void names_data();
    void names();
    void stems_data();
    void stems();
    void firstSaveMovesPicturesOutOfTheTemporaryFolder();
    void savingUnderAnotherNameKeepsTheOldTestWhole();
    void importedTestTakesItsPicturesAlong();
    void testWithoutPicturesMakesNoFolder();

private:
    // Replacing this pointer in init deletes the previous temporary directory together with
    // everything written into it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_tests;
};

void TstLibrary::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_tests = m_dir->filePath(QStringLiteral("Tests"));
    QVERIFY(QDir().mkpath(m_tests));
}

// Each row pairs a question line with the line expected after repointing to the new folder. Any
// "something.files" folder prefix in src, SRC, background or HREF is rewritten, backslashes become
// slashes and "%20" becomes a blank. Lines stay unchanged when the attribute uses mixed letter
// case, when the link has no ".files" folder, when it is a web address, or when the quote never
// closes.
void TstLibrary::repointedLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("repointed");
    QTest::newRow("a picture of the unsaved test") << "<IMG src=\"temp.files/f1.gif\">"
                                                   << "<IMG src=\"Гео&&Реки(1).files/f1.gif\">";
    QTest::newRow("backslashes and an escaped blank") << "<IMG SRC=\"old.files\\my%20pic.png\">"
                                                      << "<IMG SRC=\"Гео&&Реки(1).files/my pic.png\">";
    QTest::newRow("every form, two on a line")
        << "<BODY background=\"a.files/b.jpg\"><A HREF=\"x.files/y.htm\">"
        << "<BODY background=\"Гео&&Реки(1).files/b.jpg\"><A HREF=\"Гео&&Реки(1).files/y.htm\">";
    QTest::newRow("a web link and a resource link in one form")
        << "<A href=\"http://example.org/a.gif\"><IMG src=\"temp.files/p.gif\">"
        << "<A href=\"http://example.org/a.gif\"><IMG src=\"Гео&&Реки(1).files/p.gif\">";
    QTest::newRow("a web address taken for a file by its dots stays") << "<IMG src=\"https://x.org/a.gif\">"
                                                                      << "<IMG src=\"https://x.org/a.gif\">";
    QTest::newRow("not a resource link") << "<A HREF=\"page.html\">"
                                         << "<A HREF=\"page.html\">";
    QTest::newRow("no closing quote") << "<IMG src=\"temp.files/p.gif"
                                      << "<IMG src=\"temp.files/p.gif";
    QTest::newRow("another letter case") << "<IMG sRc=\"temp.files/p.gif\">"
                                         << "<IMG sRc=\"temp.files/p.gif\">";
}

// The line becomes question 1's only text line. Links are repointed with the last argument false,
// and the first line is read back for comparison.
void TstLibrary::repointedLines()
{
    QFETCH(QString, line);
    TTest test;
    test.WriteQuestionText(1, {line});
    repointLinks(test, m_tests, QStringLiteral("temp.files"), QStringLiteral("Гео&&Реки(1).files"), false);
    QStringList text;
    test.ReadQuestionText(1, text);
    QTEST(text.value(0), "repointed");
}

// The folder holds four files, and the links name three of them. The link to "my pic.png" goes
// through another folder prefix and is percent-encoded, yet it still protects the file. This shows
// that protection follows the decoded file name rather than the folder named in the link.
void TstLibrary::purgeKeepsWhatLinksName()
{
    const QString folder = m_tests + QStringLiteral("/temp.files");
    for (const char *name : {"used.gif", "unused.gif", "my pic.png", "photo"})
        writeFile(folder + u'/' + QString::fromLatin1(name), "x");
    TTest test;
    // A linked file whose name does not look like a picture's is kept all the same.
    test.WriteQuestionText(1, {QStringLiteral("<IMG src=\"temp.files/used.gif\"><IMG src=\"t.files/my%20pic.png\">"
                                              "<IMG src=\"temp.files/photo\">")});
    QVERIFY(repointLinks(test, m_tests, QStringLiteral("temp.files"), QStringLiteral("temp.files"), false).isEmpty());
    QCOMPARE(files(folder).size(), 4);
    QVERIFY(repointLinks(test, m_tests, QStringLiteral("temp.files"), QStringLiteral("temp.files"), true).isEmpty());
    QCOMPARE(files(folder),
             (QStringList{QStringLiteral("my pic.png"), QStringLiteral("photo"), QStringLiteral("used.gif")}));
    // Repointing to another folder also rewrites the link to the file that has no extension.
    repointLinks(test, m_tests, QStringLiteral("temp.files"), QStringLiteral("N(1).files"), false);
    QStringList text;
    test.ReadQuestionText(1, text);
    QVERIFY(text.value(0).endsWith(QStringLiteral("<IMG src=\"N(1).files/photo\">")));
}

// Copying into a folder that already has pic.gif leaves the existing file untouched. The incoming
// copy is stored as "pic (2).gif", and the renamed map records old name to new name. Files without
// a clash, such as other.png, keep their names.
void TstLibrary::copyKeepsTakenNamesAndLinksFollow()
{
    const QString from = m_dir->filePath(QStringLiteral("from"));
    const QString to = m_tests + QStringLiteral("/T(1).files");
    writeFile(from + QStringLiteral("/pic.gif"), "new picture");
    writeFile(from + QStringLiteral("/other.png"), "other");
    writeFile(to + QStringLiteral("/pic.gif"), "old picture");
    const FolderCopy copied = copyFolderFiles(from, to);
    QVERIFY(copied.failed.isEmpty());
    QCOMPARE(copied.renamed.value(QStringLiteral("pic.gif")), QStringLiteral("pic (2).gif"));
    QCOMPARE(textfile::readBytes(to + QStringLiteral("/pic.gif")), QByteArray("old picture"));
    QCOMPARE(textfile::readBytes(to + QStringLiteral("/pic (2).gif")), QByteArray("new picture"));
    QCOMPARE(textfile::readBytes(to + QStringLiteral("/other.png")), QByteArray("other"));

    // The test's links then name the copy that holds its own picture.
    TTest test;
    test.WriteQuestionText(1, {QStringLiteral("<IMG src=\"T(1).files/pic.gif\"><IMG src=\"T(1).files/other.png\">")});
    // followRenames rewrites only those links into T(1).files whose file name appears in the map.
    // The link to other.png stays as it was.
    followRenames(test, QStringLiteral("T(1).files"), copied.renamed);
    QStringList text;
    test.ReadQuestionText(1, text);
    QCOMPARE(text.value(0), QStringLiteral("<IMG src=\"T(1).files/pic (2).gif\"><IMG src=\"T(1).files/other.png\">"));

    // A folder that is not there copies nothing and fails nothing.
    QVERIFY(copyFolderFiles(m_dir->filePath(QStringLiteral("none")), to).failed.isEmpty());
}

// An empty result from checkTestName means the name is accepted. The rows reject: a variant that
// is only a blank, a slash or backslash, brackets in the name or variant, the "&&" separator, a
// dot, and a letter outside the code page.
void TstLibrary::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<bool>("fine");
    QTest::newRow("ordinary") << "Дроби"
                              << "2" << true;
    QTest::newRow("blanks inside") << "Основы HTML"
                                   << "1а" << true;
    QTest::newRow("empty variant") << "Дроби"
                                   << " " << false;
    QTest::newRow("a folder separator") << "../Дроби"
                                        << "1" << false;
    QTest::newRow("a backslash") << "a\\b"
                                 << "1" << false;
    QTest::newRow("brackets") << "Дроби (часть)"
                              << "1" << false;
    QTest::newRow("brackets in the variant") << "Дроби"
                                             << "1)" << false;
    QTest::newRow("category separator") << "А&&Б"
                                        << "1" << false;
    QTest::newRow("a dot cuts the stem") << "Версия 2.0"
                                         << "1" << false;
    QTest::newRow("outside the code page") << "Δ-тест"
                                           << "1" << false;
}

void TstLibrary::names()
{
    QFETCH(QString, name);
    QFETCH(QString, variant);
    QFETCH(bool, fine);
    QCOMPARE(checkTestName(name, variant).isEmpty(), fine);
}

// targetStem builds the new stem from the selected node. A category yields
// "category&&name(variant)". A test inside a category keeps that category's prefix and swaps its
// own name and variant. A top-level test yields "name(variant)" alone.
void TstLibrary::stems_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("isTest");
    QTest::addColumn<QString>("stem");
    QTest::newRow("into a category") << "Математика&&Алгебра" << false << "Математика&&Алгебра&&Дроби(2)";
    QTest::newRow("beside a test in a category") << "Математика&&Дроби(1)" << true << "Математика&&Дроби(2)";
    QTest::newRow("beside a top-level test") << "Дроби(1)" << true << "Дроби(2)";
}

void TstLibrary::stems()
{
    QFETCH(QString, selected);
    QFETCH(bool, isTest);
    QTEST(targetStem(selected, isTest, QStringLiteral("Дроби"), QStringLiteral("2")), "stem");
}

// temp.files holds one linked picture and one no link names. After the first save only the linked
// picture is in the new folder, and the link in the saved file and on screen points there.
void TstLibrary::firstSaveMovesPicturesOutOfTheTemporaryFolder()
{
    writeFile(m_tests + QStringLiteral("/temp.files/f0.gif"), "picture");
    writeFile(m_tests + QStringLiteral("/temp.files/dropped.gif"), "no longer named");
    TestEditor core;
    core.setText({QStringLiteral("<HTML>"), QStringLiteral("<IMG SRC=\"temp.files/f0.gif\">")});
    SaveState state{m_tests, {}, QStringLiteral("temp.files"), {}, 1};
    // An empty list from saveTestAs is expected on success. The save also updates state in place,
    // which the checks below read.
    QVERIFY(saveTestAs(core, state, QStringLiteral("Гео&&Реки(1)")).isEmpty());

    QCOMPARE(state.testFile, m_tests + QStringLiteral("/Гео&&Реки(1).tst"));
    QCOMPARE(state.resourceFolder, QStringLiteral("Гео&&Реки(1).files"));
    QCOMPARE(files(m_tests + QStringLiteral("/Гео&&Реки(1).files")), QStringList{QStringLiteral("f0.gif")});
    const TTest saved = testfile::load(state.testFile);
    QStringList text;
    saved.ReadQuestionText(1, text);
    QCOMPARE(text.value(1), QStringLiteral("<IMG SRC=\"Гео&&Реки(1).files/f0.gif\">"));
    // The saved file's <Conf> section must hold cntF equal to 1.
    QCOMPARE(saved.ReadIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntF")), 1);
    // The screen shows the links as they now are.
    QCOMPARE(core.screen().text.value(1), text.value(1));
    QVERIFY(!core.unsaved());
}

// A's folder still belongs to the test in A(1).tst, so saving as B copies both of its files into
// B(1).files and deletes nothing from A(1).files.
void TstLibrary::savingUnderAnotherNameKeepsTheOldTestWhole()
{
    writeFile(m_tests + QStringLiteral("/A(1).files/pic.gif"), "picture");
    writeFile(m_tests + QStringLiteral("/A(1).files/other.gif"), "another test's picture");
    TestEditor core;
    core.setText({QStringLiteral("<IMG SRC=\"A(1).files/pic.gif\">")});
    SaveState state{m_tests, m_tests + QStringLiteral("/A(1).tst"), QStringLiteral("A(1).files"), {}, 0};
    saveTestAs(core, state, QStringLiteral("B(1)"));
    // The old folder is another test's: nothing of it goes.
    QCOMPARE(files(m_tests + QStringLiteral("/A(1).files")).size(), 2);
    QCOMPARE(files(m_tests + QStringLiteral("/B(1).files")).size(), 2);
    QCOMPARE(state.resourceFolder, QStringLiteral("B(1).files"));

    // A plain save of B purges what B does not name.
    core.setText({QStringLiteral("<IMG SRC=\"B(1).files/pic.gif\">")});
    // A plain save reuses the state left by saveTestAs. It purges B's folder down to the single
    // linked file, while A's folder keeps both of its files.
    saveTest(core, state);
    QCOMPARE(files(m_tests + QStringLiteral("/B(1).files")), QStringList{QStringLiteral("pic.gif")});
    QCOMPARE(files(m_tests + QStringLiteral("/A(1).files")).size(), 2);
}

void TstLibrary::importedTestTakesItsPicturesAlong()
{
    // A question with a picture added after the import, before the first save, keeps it too.
    const QString elsewhere = m_dir->filePath(QStringLiteral("usb/Опрос(2).files"));
    writeFile(elsewhere + QStringLiteral("/q.png"), "imported picture");
    writeFile(elsewhere + QStringLiteral("/unused.png"), "kept where it is");
    writeFile(m_tests + QStringLiteral("/temp.files/stray.gif"), "stray");
    writeFile(m_tests + QStringLiteral("/temp.files/added.gif"), "added after the import");
    TestEditor core;
    core.setText({QStringLiteral("<IMG SRC=\"Опрос(2).files/q.png\"><IMG SRC=\"temp.files/added.gif\">")});
    // The imported folder is passed as the state's fourth value. The save takes the picture linked
    // there and the one linked in temp.files into Опрос(2).files, and rewrites both links on
    // screen.
    SaveState state{m_tests, {}, QStringLiteral("temp.files"), elsewhere, 0};
    saveTestAs(core, state, QStringLiteral("Опрос(2)"));
    QCOMPARE(textfile::readBytes(m_tests + QStringLiteral("/Опрос(2).files/q.png")), QByteArray("imported picture"));
    QCOMPARE(textfile::readBytes(m_tests + QStringLiteral("/Опрос(2).files/added.gif")),
             QByteArray("added after the import"));
    QCOMPARE(core.screen().text.value(0),
             QStringLiteral("<IMG SRC=\"Опрос(2).files/q.png\"><IMG SRC=\"Опрос(2).files/added.gif\">"));
    // No purge while an import is pending: the imported folder and the temporary one stay whole.
    QCOMPARE(files(elsewhere).size(), 2);
    QCOMPARE(files(m_tests + QStringLiteral("/temp.files")).size(), 2);
    // After the save the state no longer holds a pending import.
    QVERIFY(state.pendingImport.isEmpty());
}

// The text has no links, and the fourth value names a folder that does not exist. The save must
// still succeed, write the .tst file and create no .files folder.
void TstLibrary::testWithoutPicturesMakesNoFolder()
{
    TestEditor core;
    core.setText({QStringLiteral("<P>без рисунков</P>")});
    SaveState state{m_tests, {}, QStringLiteral("temp.files"), m_dir->filePath(QStringLiteral("none.files")), 0};
    saveTestAs(core, state, QStringLiteral("Без(1)"));
    QVERIFY(QFileInfo::exists(m_tests + QStringLiteral("/Без(1).tst")));
    QVERIFY(!QFileInfo::exists(m_tests + QStringLiteral("/Без(1).files")));
    // Pictures added later go to the test's own folder, never to the folder of unsaved tests.
    QCOMPARE(state.resourceFolder, QStringLiteral("Без(1).files"));
}

QTEST_GUILESS_MAIN(TstLibrary)
#include "tst_library.moc"
