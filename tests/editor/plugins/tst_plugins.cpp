// The editor's plug-ins: finding the *.atp libraries of the root and running them, with test plug-ins
// that record what they get; and the check of the plug-in that comes with the editor.
#include "editor/core/plugins.h"
#include "tools/plugins/picturecheck.h"

#include "shared/cp1251.h"
#include "shared/testfile.h"
#include "shared/usererror.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using editor::Plugin;

namespace {

// Folder where the build places one recorder library for each role, under the file names used
// below.
const QString kPluginDir = QStringLiteral(TEST_PLUGIN_DIR);

// The captions the test plug-ins give themselves, by the file they are built as.
const QHash<QString, QString> kCaptions = {
    {QStringLiteral("test.atp"), QStringLiteral("Запись пути")},
    {QStringLiteral("nil.atp"), QStringLiteral("Без файла")},
    {QStringLiteral("lower.atp"), QStringLiteral("Не запускать")},
    {QStringLiteral("no-type.atp"), QStringLiteral("Без вида")},
};

// What the recorder writes for a run with a block: the whole block of 4 reserved bytes and a 256-byte
// length-prefixed path.
QByteArray blockRecord(const QByteArray &path)
{
    // Layout: 4 zero bytes, a length byte at index 4, then the path from index 5, with the rest
    // zero. For example, a 3-byte path gives block[4] = 3, bytes 5 to 7 hold the path, and bytes 8
    // to 259 stay zero.
    QByteArray block(4 + 256, '\0');
    block[4] = char(path.size());
    block.replace(5, path.size(), path);
    // The tag is what record() writes ahead of the bytes when the plug-in got a block.
    return QByteArrayLiteral("block:") + block;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opens and every byte is written; a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A test file whose questions have the given texts and kinds (an empty kind writes no TypAnsw).
void writeTest(const QString &path, const QList<std::pair<QString, QStringList>> &questions)
{
    // cntV in <Conf> is the question count. The questions are numbered from 1, so entry i becomes
    // question i + 1.
    TTest test;
    test.WriteIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntV"), int(questions.size()));
    for (int i = 0; i < questions.size(); ++i) {
        test.WriteQuestionText(i + 1, questions[i].second);
        if (!questions[i].first.isEmpty())
            test.WriteKey(TTest::QuestionSection(i + 1), QStringLiteral("TypAnsw"), questions[i].first);
    }
    // The test is saved the way the editor saves it, so the check reads the same format the editor
    // reads.
    testfile::save(path, test);
}

} // namespace

class TestPlugins : public QObject
{
    Q_OBJECT

private:
    // Lives for the whole test case and holds the run log and the file that is no library.
    QTemporaryDir m_dir;
    QString m_log;
    QString m_noLibrary;

    // Returns the log and then deletes it, so each row sees only its own runs. A missing log gives
    // an empty array, which is what rows that ran nothing expect.
    QByteArray takeLog()
    {
        QFile file(m_log);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        file.close();
        QFile::remove(m_log);
        return bytes;
    }

private slots:
    // Makes sure every captioned role was built before any test uses it. It then points the
    // recorder at a log inside the temporary folder.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (auto it = kCaptions.cbegin(); it != kCaptions.cend(); ++it)
            QVERIFY2(QFile::exists(kPluginDir + u'/' + it.key()), qPrintable(it.key()));
        m_log = m_dir.filePath(QStringLiteral("runs.log"));
        m_noLibrary = m_dir.filePath(QStringLiteral("x.atp"));
        // A file with the .atp name but no loadable library inside, used both in discovery and as
        // a run row.
        QVERIFY(writeBytes(m_noLibrary, QByteArrayLiteral("MZ this is no library\n")));
        // Set once for the whole run, because record() reads it again at each call.
        qputenv("VELORIUM_PLUGIN_LOG", QFile::encodeName(m_log));
    }

    void init()
    {
        QFile::remove(m_log);
        // Loading a file that is no library, or one that does not name itself, must stay silent.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    }

    // Copies the roles under new names, alongside a file that is no library, a hidden file, a .so
    // file and a folder named *.atp. It then checks that discovery returns the captioned plug-ins
    // in the folder's own listing order.
    void discoveryFollowsTheFolder()
    {
        QTemporaryDir rootDir;
        QVERIFY(rootDir.isValid());
        const QDir root(rootDir.path());
        // Name in the root -> the plug-in copied there; an empty source is a file that is no library.
        const QList<std::pair<QString, QString>> files = {
            {QStringLiteral("m-nil.atp"), QStringLiteral("nil.atp")},
            {QStringLiteral("x.atp"), QString()},
            {QStringLiteral(".hidden.atp"), QStringLiteral("test.atp")},
            {QStringLiteral("b-no-name.atp"), QStringLiteral("no-name.atp")},
            {QStringLiteral("z-lower.atp"), QStringLiteral("lower.atp")},
            {QStringLiteral("a-test.atp"), QStringLiteral("test.atp")},
            {QStringLiteral("k-no-type.atp"), QStringLiteral("no-type.atp")},
            {QStringLiteral("c-nil.so"), QStringLiteral("nil.atp")},
        };
        for (const auto &[name, source] : files) {
            const bool copied = source.isEmpty() ? QFile::copy(m_noLibrary, root.filePath(name))
                                                 : QFile::copy(kPluginDir + u'/' + source, root.filePath(name));
            QVERIFY2(copied, qPrintable(name));
        }
        // A folder whose name matches *.atp. QDir::Files leaves it out of the expected list, so
        // discovery must skip it too.
        QVERIFY(root.mkdir(QStringLiteral("folder.atp")));

        QStringList failures;
        const QList<Plugin> found =
            editor::discoverPlugins(root.path(), [&](const QString &message) { failures << message; });

        // Unsorted gives the file system's own order. QDir::Hidden keeps .hidden.atp, and the
        // pattern drops c-nil.so.
        const QStringList listed = root.entryList(QStringList{QStringLiteral("*.atp")},
                                                  QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
        QStringList sorted = listed;
        sorted.sort();
        // If the listing were already sorted, a sorted discovery would pass as well, so the row
        // would prove nothing.
        QVERIFY2(listed != sorted, "the folder lists its files by name here, so the order proves nothing");
        QStringList expectedPaths, expectedCaptions;
        for (const QString &name : listed) {
            const auto source =
                std::find_if(files.cbegin(), files.cend(), [&](const auto &f) { return f.first == name; });
            QVERIFY(source != files.cend());
            // Only sources with a caption are expected, namely nil, test, lower and no-type.
            // no-name.atp and the non-library source, whose empty key gives an empty value, drop
            // out. lower.atp is still listed even though it never runs.
            if (const QString caption = kCaptions.value(source->second); !caption.isEmpty()) {
                expectedPaths << root.filePath(name);
                expectedCaptions << caption;
            }
        }
        QStringList paths, captions;
        for (const Plugin &plugin : found) {
            paths << plugin.path;
            captions << plugin.caption;
        }
        QCOMPARE(captions, expectedCaptions);
        QCOMPARE(paths, expectedPaths);
        // Exactly one message reaches the callback for the whole folder, and it has this text.
        QCOMPARE(failures, QStringList{QStringLiteral("Error! Plug-in -> failed")});
    }

    void emptyOrMissingRoot()
    {
        QTemporaryDir root;
        int failures = 0;
        // An empty root and a root that does not exist both give no plug-ins, and the callback is
        // never called.
        QVERIFY(editor::discoverPlugins(root.path(), [&](const QString &) { ++failures; }).isEmpty());
        QVERIFY(editor::discoverPlugins(root.filePath(QStringLiteral("none")), {}).isEmpty());
        QCOMPARE(failures, 0);
    }

    // Columns: the plug-in file, the test path handed over, the kind runPlugin returns (empty when
    // nothing ran), the expected log bytes, and whether a CP1251 warning is expected.
    void run_data()
    {
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<QString>("testFile");
        QTest::addColumn<QString>("ran");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("warns");

        const QString test = kPluginDir + QStringLiteral("/test.atp");
        // Cyrillic letters, && and parentheses all have a CP1251 form, so the whole path arrives
        // encoded.
        const QString saved = QStringLiteral("/home/учитель/Tests/Физика&&Оптика(1).tst");
        QTest::newRow("TEST gets the saved test's path in CP1251")
            << test << saved << "TEST" << blockRecord(cp1251::encode(saved)) << false;
        QTest::newRow("TEST before the test was saved") << test << QString() << "TEST" << blockRecord({}) << false;
        // 1 + 250 + 4 = 255 characters, each one byte in CP1251, so 255 bytes, which is the most
        // the one-byte length prefix can hold.
        const QString path255 = u'/' + QString(250, u'ж') + QStringLiteral(".tst");
        QTest::newRow("TEST with a path of 255 bytes")
            << test << path255 << "TEST" << blockRecord(cp1251::encode(path255)) << false;
        // A 256-byte path arrives as its first 255 bytes, the same as the row above.
        QTest::newRow("TEST with a longer path gets it cut to 255 bytes")
            << test << path255 + u'x' << "TEST" << blockRecord(cp1251::encode(path255)) << false;
        // A path with characters CP1251 lacks is sent as empty, and runPlugin warns about it.
        QTest::newRow("TEST with a path that has no CP1251 form")
            << test << QStringLiteral("/home/t/日本.tst") << "TEST" << blockRecord({}) << true;
        // The NIL kind is called with a null pointer, so the recorder writes "null" and no bytes.
        QTest::newRow("NIL gets a null pointer")
            << kPluginDir + QStringLiteral("/nil.atp") << saved << "NIL" << QByteArray("null") << false;
        // The no-name role exports kind NIL but no PluginName, and it still runs.
        QTest::newRow("running needs no PluginName")
            << kPluginDir + QStringLiteral("/no-name.atp") << saved << "NIL" << QByteArray("null") << false;
        // The kind "test" in lower case is not accepted: runPlugin returns empty and the log stays
        // absent.
        QTest::newRow("lower-case test never runs")
            << kPluginDir + QStringLiteral("/lower.atp") << saved << QString() << QByteArray() << false;
        QTest::newRow("no PluginType: nothing runs")
            << kPluginDir + QStringLiteral("/no-type.atp") << saved << QString() << QByteArray() << false;
        QTest::newRow("no library") << m_noLibrary << saved << QString() << QByteArray() << false;
        QTest::newRow("no file") << kPluginDir + QStringLiteral("/gone.atp") << saved << QString() << QByteArray()
                                 << false;
    }

    // Runs each row and compares the returned kind and the exact log bytes.
    void run()
    {
        QFETCH(QString, plugin);
        QFETCH(QString, testFile);
        QFETCH(QString, ran);
        QFETCH(QByteArray, record);
        QFETCH(bool, warns);
        // Lifts the any-warning failure from init() for this one message.
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no CP1251 form")));
        QCOMPARE(editor::runPlugin(plugin, testFile), ran);
        QCOMPARE(takeLog(), record);
    }

    // Puts the picture-check plug-in built with the editor into a root of its own. Discovery must
    // find it without failures and read its caption, and it must run as TEST both on a saved test
    // and with no file.
    void samplePluginLoadsAndRuns()
    {
        QTemporaryDir root;
        QVERIFY(QFile::copy(QStringLiteral(PICTURE_CHECK_PLUGIN), root.filePath(QStringLiteral("PictureCheck.atp"))));
        int failures = 0;
        const QList<Plugin> found = editor::discoverPlugins(root.path(), [&](const QString &) { ++failures; });
        QCOMPARE(failures, 0);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].caption, QStringLiteral("Проверка рисунков теста"));

        // With no window toolkit in this process it reports on stderr; what matters is that it runs.
        const QString testFile = root.filePath(QStringLiteral("T(1).tst"));
        writeTest(testFile, {{QStringLiteral("1"), {QStringLiteral("<img src=\"T(1).files/a.gif\">")}}});
        QCOMPARE(editor::runPlugin(found[0].path, testFile), QStringLiteral("TEST"));
        QCOMPARE(editor::runPlugin(found[0].path, QString()), QStringLiteral("TEST"));
    }

    void checkPictures_data()
    {
        // Columns: the texts of the questions, the files of the resource folder, the expected
        // picture count, the missing links, and the folder files no link names.
        QTest::addColumn<QStringList>("first");  // the text of question 1
        QTest::addColumn<QStringList>("second"); // of question 2
        QTest::addColumn<QStringList>("files");  // of the resource folder; none: no folder
        QTest::addColumn<int>("pictures");
        QTest::addColumn<QStringList>("missing"); // "<question>: <link>"
        QTest::addColumn<QStringList>("unlinked");

        // a.gif is present; b.gif is missing in question 2. The upper-case IMG SRC is still read,
        // so 2 pictures are counted.
        QTest::newRow("one present, one missing")
            << QStringList{QStringLiteral("<p><img src=\"T(1).files/a.gif\"></p>")}
            << QStringList{QStringLiteral("<p>Что это?</p>"), QStringLiteral("<IMG SRC=\"T(1).files/b.gif\">")}
            << QStringList{QStringLiteral("a.gif")} << 2 << QStringList{QStringLiteral("2: T(1).files/b.gif")}
            << QStringList{};
        // http, https and #top links are skipped, and the background attributes are read; the
        // count comes to 2. sheet.doc is linked, so only old.gif is left as unlinked.
        QTest::newRow("addresses skipped, every form read, links keep their files")
            << QStringList{QStringLiteral("<body background=\"T(1).files/bg.jpg\"><a href=\"http://x.org/a.gif\">"),
                           QStringLiteral("<img Src=\"https://example.org/p.png\"><a href=\"#top\">")}
            << QStringList{QStringLiteral("<a href=\"T(1).files/sheet.doc\">лист</a><img BACKGROUND=\"T(1).files/"
                                          "gone.png\">")}
            << QStringList{QStringLiteral("bg.jpg"), QStringLiteral("sheet.doc"), QStringLiteral("old.gif")} << 2
            << QStringList{QStringLiteral("2: T(1).files/gone.png")} << QStringList{QStringLiteral("old.gif")};
        // The backslash and %20 resolve to the folder file "my pic.gif", so nothing is missing.
        QTest::newRow("backslashes and %20 as the editor reads them")
            << QStringList{QStringLiteral("<img src=\"T(1).files\\my%20pic.gif\">")} << QStringList{}
            << QStringList{QStringLiteral("my pic.gif")} << 1 << QStringList{} << QStringList{};
        // Without a resource folder, every link is reported as missing.
        QTest::newRow("no resource folder")
            << QStringList{QStringLiteral("<img src=\"T(1).files/a.gif\">")} << QStringList{} << QStringList{} << 1
            << QStringList{QStringLiteral("1: T(1).files/a.gif")} << QStringList{};
    }

    void checkPictures()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(QStringList, files);
        QFETCH(int, pictures);
        QFETCH(QStringList, missing);
        QFETCH(QStringList, unlinked);

        QTemporaryDir dir;
        const QString testFile = dir.filePath(QStringLiteral("T(1).tst"));
        QList<std::pair<QString, QStringList>> questions{{QStringLiteral("1"), first}};
        // The second question gets kind "3"; report.questions must match the 1 or 2 questions
        // written.
        if (!second.isEmpty())
            questions.append({QStringLiteral("3"), second});
        writeTest(testFile, questions);
        if (!files.isEmpty())
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("T(1).files")));
        for (const QString &file : files)
            QVERIFY(writeBytes(dir.filePath(QStringLiteral("T(1).files/") + file), "GIF89a"));

        const picturecheck::Report report = picturecheck::check(testFile);
        QCOMPARE(report.questions, questions.size());
        QCOMPARE(report.pictures, pictures);
        QStringList gotMissing;
        for (const picturecheck::MissingPicture &picture : report.missing)
            gotMissing << QStringLiteral("%1: %2").arg(picture.question).arg(picture.link);
        QCOMPARE(gotMissing, missing);
        QCOMPARE(report.unlinked, unlinked);

        // The text of describe() must name each missing picture as "Вопрос №N: link" and list each
        // unlinked file.
        const QString text = picturecheck::describe(report);
        for (const picturecheck::MissingPicture &picture : report.missing)
            QVERIFY2(text.contains(QStringLiteral("Вопрос №%1: %2").arg(picture.question).arg(picture.link)),
                     qPrintable(text));
        for (const QString &file : unlinked)
            QVERIFY2(text.contains(file), qPrintable(text));
    }

    // Kind 1 and the question with no kind make the 2 choice questions, kind 2 is matching, and
    // kind 3 is typed. Kind 7 is unknown, so question 5 lands in unknownKind.
    void checkCountsKinds()
    {
        QTemporaryDir dir;
        const QString testFile = dir.filePath(QStringLiteral("T(1).tst"));
        const QStringList text{QStringLiteral("<p>?</p>")};
        writeTest(testFile, {{QStringLiteral("1"), text},
                             {QStringLiteral("2"), text},
                             {QStringLiteral("3"), text},
                             {QString(), text},
                             {QStringLiteral("7"), text}});
        const picturecheck::Report report = picturecheck::check(testFile);
        QCOMPARE(report.questions, 5);
        QCOMPARE(report.choice, 2); // no kind is a choice of answers, as the editor reads it
        QCOMPARE(report.matching, 1);
        QCOMPARE(report.typed, 1);
        QCOMPARE(report.unknownKind, QList<int>{5});
        QVERIFY(picturecheck::describe(report).contains(QStringLiteral("Вопросы неизвестного вида: №5")));

        // A test file that does not exist makes check() throw UserError.
        QVERIFY_THROWS_EXCEPTION(UserError, picturecheck::check(dir.filePath(QStringLiteral("gone.tst"))));
    }
};

// No window is opened here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestPlugins)
#include "tst_plugins.moc"
