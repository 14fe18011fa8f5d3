/*
 * Maintains a test's resource links and files and the library index of categories and tests. The
 * free functions rewrite link values in every line of a TTest, copy and purge resource-folder
 * files, check names and build file stems joined by "&&". saveTestAs and saveTest combine them to
 * gather a test's pictures into the folder named after its stem before saving. Library holds the
 * index as a tree of nodes addressed by lists of row numbers, loaded and written through testfile,
 * and records the categories placeIn creates so that dropAdded can take back those left empty.
 */
#include "editor/core/library.h"

#include "editor/core/paths.h"

#include "shared/cp1251.h"
#include "shared/testfile.h"
#include "shared/usererror.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace editor {

namespace {

// Rewrites the values of the links of a line that `change` gives a new value for.
QString rewriteLinks(const QString &line, const std::function<std::optional<QString>(const QString &)> &change)
{
    QString out = line;
    const QList<testfile::Link> links = testfile::findLinks(line);
    // From the right, so the places of the links before stay where they were.
    for (auto it = links.crbegin(); it != links.crend(); ++it)
        if (const std::optional<QString> value = change(it->value))
            out.replace(it->valueStart, it->value.size(), *value);
    return out;
}

// The lines of the question texts: every line of the document can hold links only there, but a
// value line of another key never holds an attribute with a quote, so the whole document is scanned.
template <typename F> void forEachLine(TTest &test, F &&f)
{
    for (QString &line : test.Lines)
        line = f(line);
}

// Puts " (n)" before the last extension: "a.png" with 3 gives "a (3).png"; a name with no dot or
// only a leading one, like ".hidden", gets it at the end.
QString numberedName(const QString &name, int n)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot <= 0 ? QStringLiteral("%1 (%2)").arg(name).arg(n)
                    : QStringLiteral("%1 (%2)%3").arg(name.left(dot)).arg(n).arg(name.mid(dot));
}

} // namespace

QString linkedFileName(QString value)
{
    // Both separators become backslashes and only the %20 escape is undone before the text after
    // the last separator is taken, e.g. "pics/my%20cat.png" gives "my cat.png"; with no separator
    // the whole value is kept.
    value.replace(u'/', u'\\').replace(QStringLiteral("%20"), QStringLiteral(" "));
    return value.mid(value.lastIndexOf(u'\\') + 1);
}

bool isAddress(const QString &value)
{
    // A single letter before ":" is a Windows drive, not a scheme.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z0-9+.\\-]{2,}:"));
    // Empty values and in-page anchors count as addresses, so nothing tries to find them as files.
    if (value.isEmpty() || value.startsWith(u'#'))
        return true;
    const QRegularExpressionMatch m = scheme.match(value);
    // file: links count as local; any other scheme of two or more characters, such as http: or
    // mailto:, is an address.
    return m.hasMatch() && m.captured().compare(QStringLiteral("file:"), Qt::CaseInsensitive) != 0;
}

// Points every resource link, and every link into oldFolder, at newFolder with just the file name.
// With purge set, files of oldFolder that no local link names are deleted, and the paths that
// could not be deleted are returned.
QStringList repointLinks(TTest &test, const QString &testsFolder, const QString &oldFolder, const QString &newFolder,
                         bool purge)
{
    const QDir old(QDir(testsFolder).filePath(oldFolder));
    // Listed before the rewrite; the set of names comes from every local link, rewritten or not.
    const QStringList entries = old.entryList(QDir::Files | QDir::Hidden | QDir::System);
    QSet<QString> named;
    forEachLine(test, [&](const QString &line) {
        return rewriteLinks(line, [&](const QString &value) -> std::optional<QString> {
            if (isAddress(value))
                return std::nullopt;
            // No file any link names is purged, whatever its name looks like.
            const QString name = linkedFileName(value);
            named.insert(name);
            // Both separators are accepted after the folder name.
            const bool intoOld = value.startsWith(oldFolder + u'/') || value.startsWith(oldFolder + u'\\');
            if (!testfile::isResourceLink(value) && !intoOld)
                return std::nullopt;
            return newFolder + u'/' + name;
        });
    });
    QStringList failed;
    if (purge)
        for (const QString &entry : entries)
            if (!named.contains(entry) && !QFile::remove(old.filePath(entry)))
                failed << QDir::toNativeSeparators(old.filePath(entry));
    return failed;
}

// Copies every file, hidden ones included, numbering a name already taken in the target: a second
// "a.png" becomes "a (2).png", a third "a (3).png". renamed maps each original name to its new
// one.
FolderCopy copyFolderFiles(const QString &from, const QString &to)
{
    FolderCopy result;
    const QDir source(from);
    // A source that does not exist is no error: there is nothing to copy.
    if (!source.exists())
        return result;
    if (!QDir().mkpath(to)) {
        result.failed << QDir::toNativeSeparators(to);
        return result;
    }
    if (!source.isReadable()) {
        result.failed << QDir::toNativeSeparators(from);
        return result;
    }
    const QDir target(to);
    for (const QFileInfo &file : source.entryInfoList(QDir::Files | QDir::Hidden)) {
        QString name = file.fileName();
        // Each candidate is numbered from the original name, so they run a (2), a (3) rather than
        // a (2) (3).
        for (int n = 2; QFileInfo::exists(target.filePath(name)) || QFileInfo(target.filePath(name)).isSymLink(); ++n)
            name = numberedName(file.fileName(), n);
        if (!QFile::copy(file.filePath(), target.filePath(name))) {
            result.failed << QDir::toNativeSeparators(file.filePath());
            continue;
        }
        if (name != file.fileName())
            result.renamed.insert(file.fileName(), name);
    }
    return result;
}

// Rewrites links written as folder + "/" + old name to the new name; values with a backslash or
// another folder are left alone.
void followRenames(TTest &test, const QString &folder, const QHash<QString, QString> &renamed)
{
    if (renamed.isEmpty())
        return;
    const QString prefix = folder + u'/';
    forEachLine(test, [&](const QString &line) {
        return rewriteLinks(line, [&](const QString &value) -> std::optional<QString> {
            if (!value.startsWith(prefix))
                return std::nullopt;
            const auto it = renamed.constFind(value.mid(prefix.size()));
            return it == renamed.cend() ? std::nullopt : std::optional<QString>(prefix + *it);
        });
    });
}

QStringList copyPictures(TTest &test, const QStringList &from, const QString &target, const QString &folder)
{
    QStringList failed;
    QStringList copiedFrom;
    for (const QString &oldFolder : from) {
        const QString canonical = QFileInfo(oldFolder).canonicalFilePath();
        // Skips folders that do not exist (empty canonical path), a folder already copied under
        // another spelling, and the target itself.
        if (canonical.isEmpty() || copiedFrom.contains(canonical) || canonical == QFileInfo(target).canonicalFilePath())
            continue;
        copiedFrom << canonical;
        const FolderCopy copied = copyFolderFiles(oldFolder, target);
        failed << copied.failed;
        // Renames are followed after each copy, so the document names the files as they landed.
        followRenames(test, folder, copied.renamed);
    }
    return failed;
}

// Returns the first problem as a message, name before variant, or an empty string when both pass.
QString checkTestName(const QString &name, const QString &variant)
{
    for (const QString &part : {name, variant}) {
        if (part.trimmed().isEmpty())
            return QStringLiteral("Введите имя и вариант теста.");
        if (cp1251::firstUnencodable(part) >= 0)
            return QStringLiteral("Название и вариант теста могут состоять только из букв кириллицы и латиницы, "
                                  "цифр и знаков: \"%1\"")
                .arg(part);
        // Each of these would make a file name that the programs take apart differently.
        for (const QString &bad : {QStringLiteral("/"), QStringLiteral("\\"), QStringLiteral("&&"), QStringLiteral("."),
                                   QStringLiteral(":")})
            if (part.contains(bad))
                return QStringLiteral("Название и вариант теста не могут содержать \"%1\": \"%2\"").arg(bad, part);
        // The variant is the last group in parentheses of the file name, and the journal files results
        // under the name up to its first "(": a note in parentheses belongs to a category.
        for (const QString &bad : {QStringLiteral("("), QStringLiteral(")")})
            if (part.contains(bad))
                return QStringLiteral("Название и вариант теста не могут содержать \"%1\": скобки в имени файла "
                                      "отделяют вариант, а журнал записывает тему до первой скобки. Уточнение в "
                                      "скобках можно дать названию директории: \"%2\"")
                    .arg(bad, part);
    }
    return {};
}

QString checkCategoryName(const QString &name)
{
    // ".tst" comes before "." so a name holding it is reported with ".tst"; an empty name passes
    // these checks, and placeIn rejects it itself.
    for (const QString &bad : {QStringLiteral(".tst"), QStringLiteral("&&"), QStringLiteral("/"), QStringLiteral("\\"),
                               QStringLiteral("."), QStringLiteral(":")})
        if (name.contains(bad))
            return QStringLiteral("Название директории не может содержать \"%1\": \"%2\"").arg(bad, name);
    if (cp1251::firstUnencodable(name) >= 0)
        return QStringLiteral("Название директории не может быть записано: \"%1\"").arg(name);
    return {};
}

// Selecting category "Math" gives "Math&&Alg(1)"; selecting test "Math&&Geo(2)" puts the new test
// beside it as "Math&&Alg(1)"; beside a top-level test it is just "Alg(1)".
QString targetStem(const QString &selected, bool selectedIsTest, const QString &name, const QString &variant)
{
    const QString test = name + u'(' + variant + u')';
    if (!selectedIsTest)
        return selected + QStringLiteral("&&") + test;
    const qsizetype last = selected.lastIndexOf(QStringLiteral("&&"));
    return (last < 0 ? QString() : selected.left(last + 2)) + test;
}

// The order matters: links are re-pointed to the new folder, pictures are copied there from both
// old folders, then the file is written and the state moved to it.
QStringList saveTestAs(TestEditor &core, SaveState &state, const QString &stem)
{
    const QString newFolder = testfile::resourceFolderName(stem);
    const QString unsaved = QString::fromUtf16(kUnsavedResourceFolder);
    core.document(state.resourceCounter);
    TTest &doc = core.test();
    // Only a folder that belongs to no saved test is emptied of what the test no longer names.
    const bool purge =
        state.pendingImport.isEmpty() && (state.resourceFolder == unsaved || state.resourceFolder == newFolder);
    QStringList problems = repointLinks(doc, state.testsFolder, state.resourceFolder, newFolder, purge);

    // The pictures come from the folder the test had (an import's, a saved test's) and from the
    // folder pictures were added to since (for a test not saved yet, temp.files).
    const QStringList oldFolders{!state.pendingImport.isEmpty() ? state.pendingImport
                                 : !state.testFile.isEmpty()    ? testfile::resourceFolderOf(state.testFile)
                                                                : QDir(state.testsFolder).filePath(unsaved),
                                 QDir(state.testsFolder).filePath(state.resourceFolder)};
    problems << copyPictures(doc, oldFolders, QDir(state.testsFolder).filePath(newFolder), newFolder);
    const QString file = QDir(state.testsFolder).filePath(testfile::testFileName(stem));
    testfile::save(file, doc);
    state.testFile = file;
    state.pendingImport.clear();
    // From now on the test's pictures belong in its own folder, made when the first one comes.
    state.resourceFolder = newFolder;
    core.reloadQuestion();
    core.setUnsaved(false);
    return problems;
}

QStringList saveTest(TestEditor &core, const SaveState &state)
{
    core.document(state.resourceCounter);
    TTest &doc = core.test();
    QStringList problems;
    // Saves in place: links are re-pointed to the same folder, which also purges its unnamed
    // files, but only when that folder exists.
    if (QFileInfo(QDir(state.testsFolder).filePath(state.resourceFolder)).isDir())
        problems = repointLinks(doc, state.testsFolder, state.resourceFolder, state.resourceFolder, true);
    testfile::save(state.testFile, doc);
    core.reloadQuestion();
    core.setUnsaved(false);
    return problems;
}

Library::Library(const QString &indexPath, const QString &testsFolder)
    : m_indexPath(indexPath), m_testsFolder(testsFolder)
{}

// A missing index leaves an empty library. An index that exists but fails to read is marked
// unreadable and the error rethrown, which keeps write from overwriting it.
void Library::load()
{
    m_nodes.clear();
    m_added.clear();
    m_unreadable = false;
    try {
        m_nodes = testfile::readLibrary(m_indexPath);
    } catch (const UserError &) {
        if (!QFileInfo::exists(m_indexPath))
            return;
        m_unreadable = true;
        throw;
    }
}

void Library::write() const
{
    if (!m_unreadable)
        testfile::writeLibrary(m_indexPath, m_nodes);
}

const testfile::LibraryNode *Library::node(const Address &address) const
{
    // One row per level; an empty address, or any row out of range, gives null.
    const QList<testfile::LibraryNode> *level = &m_nodes;
    const testfile::LibraryNode *found = nullptr;
    for (const int row : address) {
        if (row < 0 || row >= level->size())
            return nullptr;
        found = &(*level)[row];
        level = &found->children;
    }
    return found;
}

QString Library::shownText(const testfile::LibraryNode &node)
{
    // Test nodes carry ".tst" in their text, as insert adds it; the shown name drops it.
    QString text = node.text;
    if (node.isTest())
        text.remove(text.indexOf(QStringLiteral(".tst")), 4);
    return text;
}

QString Library::pathOf(const Address &address) const
{
    QStringList texts;
    // Category "Math" holding test "Geo(1).tst" gives "Math&&Geo(1)", the same form targetStem and
    // placeIn build.
    for (qsizetype depth = 1; depth <= address.size(); ++depth)
        if (const testfile::LibraryNode *n = node(address.first(depth)))
            texts << shownText(*n);
    return texts.join(QStringLiteral("&&"));
}

bool Library::isTest(const Address &address) const
{
    const testfile::LibraryNode *n = node(address);
    return n && n->isTest();
}

std::optional<Library::Address> Library::category(const QString &path) const
{
    // Depth first, as the tree is read.
    std::optional<Address> found;
    const std::function<void(const QList<testfile::LibraryNode> &, Address &)> search =
        [&](const QList<testfile::LibraryNode> &level, Address &at) {
            // Stops at the first match; test nodes are never matched, though their children are
            // still searched.
            for (int row = 0; row < level.size() && !found; ++row) {
                at << row;
                if (!level[row].isTest() && pathOf(at) == path)
                    found = at;
                else
                    search(level[row].children, at);
                at.removeLast();
            }
        };
    Address at;
    search(m_nodes, at);
    return found;
}

QList<testfile::LibraryNode> *Library::children(const Address &parent)
{
    // An empty parent is the top level; null means the address names no node.
    if (parent.isEmpty())
        return &m_nodes;
    auto *n = const_cast<testfile::LibraryNode *>(node(parent));
    return n ? &n->children : nullptr;
}

Library::Address Library::insert(const Address &parent, int row, const QString &text, bool test)
{
    QList<testfile::LibraryNode> *level = children(parent);
    if (!level)
        throw UserError(QStringLiteral("No such node of the library."));
    // A row out of range appends. Returns the new node's address.
    if (row < 0 || row > level->size())
        row = int(level->size());
    level->insert(row, {test ? text + QStringLiteral(".tst") : text, {}});
    return Address(parent) << row;
}

QStringList Library::remove(const Address &address)
{
    const testfile::LibraryNode *n = node(address);
    if (!n)
        return {};
    QStringList problems;
    // A category node is taken out with its whole subtree, but only a test node has files removed.
    if (n->isTest()) {
        const QString stem = pathOf(address);
        // A stem from the index names a file of the tests folder and nothing outside it.
        const QDir tests(m_testsFolder);
        const QString file = QDir::cleanPath(tests.filePath(testfile::testFileName(stem)));
        if (stem.contains(u'/') || stem.contains(u'\\') ||
            QFileInfo(file).absolutePath() != QDir::cleanPath(tests.absolutePath()))
            throw UserError(QStringLiteral("Тест \"%1\" не лежит в папке тестов и не удалён.").arg(stem));
        QFile::remove(file);
        try {
            // A folder that cannot be removed is reported in the returned list; the node is still
            // taken out.
            removeFolder(tests.filePath(testfile::resourceFolderName(stem)));
        } catch (const UserError &e) {
            problems << e.message();
        }
    }
    // The parent is the address minus its last row, and node() above proved the address valid.
    children(address.first(address.size() - 1))->removeAt(address.last());
    return problems;
}

// Finds or creates categories along the names: {"Math", "Alg"} looks up "Math" and then
// "Math&&Alg", recording each created path in m_added. Returns the deepest category reached, or
// nullopt when the first name cannot be one.
std::optional<Library::Address> Library::placeIn(const QStringList &categories)
{
    std::optional<Address> parent;
    for (const QString &name : categories) {
        // The place goes as deep as its names can be categories of the library.
        if (name.isEmpty() || !checkCategoryName(name).isEmpty())
            break;
        std::optional<Address> found = category(parent ? pathOf(*parent) + QStringLiteral("&&") + name : name);
        if (!found) {
            found = insert(parent.value_or(Address{}), -1, name, false);
            m_added << pathOf(*found);
        }
        parent = found;
    }
    return parent;
}

void Library::dropAdded()
{
    // Newest first, so a child goes before its parent and the parent, then empty, can go too;
    // paths are looked up afresh since removals shift rows.
    for (auto it = m_added.crbegin(); it != m_added.crend(); ++it)
        if (const std::optional<Address> found = category(*it); found && node(*found)->children.isEmpty())
            children(found->first(found->size() - 1))->removeAt(found->last());
    m_added.clear();
}

} // namespace editor
