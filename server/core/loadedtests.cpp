/*
 * Builds a loaded test's entry from its file in the tests folder and keeps the lesson's list of
 * them. loadTest gathers the resource names, reads the question count, splits the library path
 * into subject, topic and variant, and checks that the header can be encoded. loadInto then adds
 * the entry to LoadedTests, which calls its change handler after every add or remove.
 */
#include "server/core/loadedtests.h"

#include "shared/lang.h"
#include "shared/testdoc.h"
#include "shared/testfile.h"
#include "shared/usererror.h"

#include <QDir>
#include <QFileInfo>

namespace server {

QString LoadedTest::resourceFolder() const
{
    return testfile::resourceFolderOf(path);
}

QString LoadedTest::fileName() const
{
    return QFileInfo(path).fileName();
}

LoadedTest loadTest(const QString &root, const QString &libraryPath, int minutes, const MarkScale &scale)
{
    LoadedTest t;
    t.libraryPath = libraryPath;
    // The library path becomes the file name in the root's tests folder; t.path must be set first,
    // because resourceFolder below is derived from it.
    t.path = QDir(testfile::testsFolder(root)).filePath(testfile::testFileName(libraryPath));

    // Only files can be sent: sub-folders are left out, and so is the picture cache some systems leave.
    const QDir resources(t.resourceFolder());
    // A missing resource folder is no error: the test then simply has no resources.
    if (resources.exists())
        for (const QString &name : resources.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted))
            if (name.compare(QStringLiteral("Thumbs.db"), Qt::CaseInsensitive) != 0)
                t.resources.append(name);

    if (!QFileInfo(t.path).isFile())
        throw UserError(LangText(QStringLiteral("msgNoTestFile"), QStringLiteral("Файл теста не найден:")) + u' ' +
                        QDir::toNativeSeparators(t.path));
    const TTest test = testfile::load(t.path);
    t.questionCount = testdoc::questionsAsked(test, testdoc::AskedCount::Clamped);

    const testfile::TestName name = testfile::parseStem(libraryPath);
    t.topic = name.name;
    t.variant = name.variant;
    // Without categories in the stem, the whole library path stands as the subject.
    t.subject = name.categories.isEmpty() ? libraryPath : name.categories.first();

    t.display = LangText(QStringLiteral("Thema"), QStringLiteral("Тема")) + QStringLiteral(": ") + t.topic +
                QStringLiteral(", ") + t.variant + LangText(QStringLiteral("V"), QStringLiteral("В")) +
                QStringLiteral("; ") + LangText(QStringLiteral("Predmet"), QStringLiteral("Предмет")) +
                QStringLiteral(": ") + t.subject;
    t.header = wire::TestHeader{scale.bounds, scale.strict, t.display, minutes};
    wire::testHeader(t.header); // refuses now what could not be sent later
    return t;
}

QString loadedLogLine(const LoadedTest &test)
{
    return LangText(QStringLiteral("LoadTest"), QStringLiteral("Тест загружен ->")) + u' ' +
           LangText(QStringLiteral("Predmet"), QStringLiteral("Предмет")) + QStringLiteral(": ") + test.subject +
           QStringLiteral(", ") + LangText(QStringLiteral("Thema"), QStringLiteral("Тема")) + QStringLiteral(": ") +
           test.topic + QStringLiteral(", ") + LangText(QStringLiteral("Variant"), QStringLiteral("Вариант")) +
           QStringLiteral(": ") + test.variant + u';';
}

void LoadedTests::add(const LoadedTest &test)
{
    // kMaxTests is 51, so the 52nd add throws and leaves both the list and the handler untouched.
    if (m_entries.size() >= kMaxTests)
        throw UserError(LangText(QStringLiteral("msgTooManyTests"),
                                 QStringLiteral("Загружено наибольшее число тестов (%1). Выгрузите ненужный тест."))
                            .arg(kMaxTests));
    m_entries.append(test);
    if (m_changed)
        m_changed();
}

void LoadedTests::remove(int index)
{
    // An index out of range is ignored, and the change handler is not called.
    if (index < 0 || index >= m_entries.size())
        return;
    m_entries.removeAt(index);
    if (m_changed)
        m_changed();
}

const LoadedTest *LoadedTests::forVariant(const QString &variant) const
{
    // The variant itself is compared, not a piece of the display line, so variant 1 never gets the
    // test of variant 11.
    const QString wanted = variant.trimmed();
    // Scanning from the end returns the latest of several tests loaded for one variant; only the
    // asked variant is trimmed, and stored variants are compared as they stand.
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i)
        if (m_entries[i].variant == wanted)
            return &m_entries[i];
    return nullptr;
}

QString loadInto(LoadedTests &tests, const QString &root, const QString &libraryPath, int minutes,
                 const MarkScale &scale)
{
    // The entry is built completely before add, so a read failure or a full list adds nothing and
    // returns no line.
    const LoadedTest test = loadTest(root, libraryPath, minutes, scale);
    tests.add(test);
    return loadedLogLine(test);
}

} // namespace server
