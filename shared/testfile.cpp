/*
 * Maps a test's name parts to and from its file stem, derives the topic its results are filed
 * under and its resource folder, reads and writes the tab-indented library index as a tree of
 * nodes, and handles "#"-terminated answer lists and attribute links in question HTML. Loading and
 * saving hand whole line lists to textfile, so the encoding and the atomic replace happen there.
 * parseLibrary builds the tree that libraryLines and libraryStems walk again depth first.
 * findLinks and referencesResources share the nine attribute spellings of linkForms, and
 * resolveTEdt rests on referencesResources.
 */
#include "testfile.h"

#include "textfile.h"
#include "usererror.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace testfile {
namespace {

const QString kTst = QStringLiteral(".tst");
const QString kSeparator = QStringLiteral("&&");

// One attribute spelling searched for in question HTML; resourceReference marks the forms that
// referencesResources counts, and the HREF forms are never among them.
struct Form
{
    QString attribute;
    bool resourceReference; // the src and background forms
};

const std::array<Form, 9> &linkForms()
{
    // Matching is case-sensitive, so each recognised letter case is listed on its own; a spelling
    // not listed here is never found.
    static const std::array<Form, 9> forms = {{
        {QStringLiteral("HREF"), false},
        {QStringLiteral("src"), true},
        {QStringLiteral("SRC"), true},
        {QStringLiteral("background"), true},
        {QStringLiteral("BACKGROUND"), true},
        {QStringLiteral("Href"), false},
        {QStringLiteral("Src"), true},
        {QStringLiteral("href"), false},
        {QStringLiteral("Background"), true},
    }};
    return forms;
}

} // namespace

TTest load(const QString &path)
{
    TTest test;
    test.Lines = textfile::readLines(path);
    return test;
}

void save(const QString &path, const TTest &test)
{
    textfile::writeLines(path, test.Lines);
}

QString makeStem(const TestName &test)
{
    QStringList parts = test.categories;
    // Example: categories {"Math", "Algebra"}, name "Roots" and variant "A" give
    // "Math&&Algebra&&Roots(A)".
    parts.append(test.name + u'(' + test.variant + u')');
    return parts.join(kSeparator);
}

QString stemOfFileName(const QString &fileName)
{
    if (fileName.endsWith(kTst, Qt::CaseInsensitive))
        return fileName.chopped(kTst.size());
    // No dot at all, or a dot only at index 0 as in ".hidden", keeps the whole name.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot <= 0 ? fileName : fileName.left(dot);
}

TestName parseStem(const QString &stem)
{
    TestName result;
    QStringList parts = stem.split(kSeparator);
    // split always yields at least one part (an empty stem gives one empty part), so takeLast
    // always has something to take.
    const QString last = parts.takeLast();
    result.categories = parts;
    // The last "(" that a ")" closes opens the variant; with none closed, the first "(" does.
    qsizetype open = -1;
    // The step stops at 0 by hand because lastIndexOf with a from of -1 would search from the end
    // again and never finish. Example: "Quiz(x)(y)" stops at index 7, giving name "Quiz(x)" and
    // variant "y"; "A(b)(c" passes the unclosed "(" at 4 and takes the one at 1, giving variant
    // "b".
    for (qsizetype at = last.lastIndexOf(u'('); at >= 0; at = at > 0 ? last.lastIndexOf(u'(', at - 1) : -1)
        if (last.indexOf(u')', at + 1) >= 0) {
            open = at;
            break;
        }
    if (open < 0)
        open = last.indexOf(u'(');
    if (open < 0) {
        result.name = last;
        return result;
    }
    result.name = last.left(open);
    const qsizetype close = last.indexOf(u')', open + 1);
    // With no ")" after the opener, as in "Name(abc", the variant runs to the end: "abc".
    result.variant = close < 0 ? last.mid(open + 1) : last.mid(open + 1, close - open - 1);
    return result;
}

TestName parseFileName(const QString &fileName)
{
    return parseStem(stemOfFileName(QFileInfo(fileName).fileName()));
}

QString topicOf(const QString &fileName)
{
    const QString bare = QFileInfo(fileName).fileName();
    const TestName parsed = parseFileName(bare);
    // The older rule below cuts at the first "(" of the whole name, which would fall inside such a
    // category, so these files take the topic from the parsed parts.
    if (parsed.categories.join(QString()).contains(u'(')) {
        QStringList parts = parsed.categories;
        parts.append(parsed.name);
        return parts.join(QStringLiteral("->"));
    }
    // As results have always been filed: from the first "(" on, as many characters as the position of
    // the first ")" plus one are cut.
    QString topic = bare;
    topic.replace(kSeparator, QStringLiteral("->"));
    if (topic.endsWith(kTst, Qt::CaseInsensitive))
        topic.chop(kTst.size());
    const qsizetype open = topic.indexOf(u'(');
    if (open >= 0)
        topic.remove(open, topic.indexOf(u')') + 1);
    return topic;
}

QString testFileName(const QString &stem)
{
    return stem + kTst;
}

QString resourceFolderName(const QString &stem)
{
    return stem + QStringLiteral(".files");
}

QString resourceFolderOf(const QString &testFilePath)
{
    const bool tst = testFilePath.endsWith(kTst, Qt::CaseInsensitive);
    return resourceFolderName(tst ? testFilePath.chopped(kTst.size()) : testFilePath);
}

QString testsFolder(const QString &root)
{
    return QDir(root).filePath(QStringLiteral("Tests"));
}

QString libraryIndexPath(const QString &root)
{
    return QDir(root).filePath(QStringLiteral("Quirnel/tests.lst"));
}

bool LibraryNode::isTest() const
{
    // Case-sensitive and anywhere in the text, so ".tst" in the middle also marks a test while
    // ".TST" does not.
    return text.contains(kTst);
}

QString libraryPath(const QStringList &textsFromTop)
{
    if (textsFromTop.isEmpty())
        return {};
    QStringList parts = textsFromTop;
    QString &own = parts.last();
    // Only the last text loses its ".tst", cut at the first occurrence together with everything
    // after it; category texts stay whole.
    if (const qsizetype at = own.indexOf(kTst); at >= 0)
        own.truncate(at);
    return parts.join(kSeparator);
}

QList<LibraryNode> parseLibrary(const QStringList &lines)
{
    QList<LibraryNode> roots;
    // Chain of the last node seen at each level; chain[d] is the node that a line at depth d+1 joins.
    QList<LibraryNode *> chain;
    for (const QString &line : lines) {
        // A line that is only the 0x1A character is skipped.
        if (line == QStringView(u"\x1A"))
            continue;
        qsizetype depth = 0;
        while (depth < line.size() && (line[depth] == u'\t' || line[depth] == u' '))
            ++depth;
        const QString text = line.mid(depth);
        if (text.isEmpty())
            continue;
        // A line may go at most one level below the one before, and the first line must be at
        // depth 0 because the chain starts empty. Example: "A", "\tB", "\t\t\tC" throws at C
        // (depth 3 against a chain of 2).
        if (depth > chain.size())
            throw UserError(QStringLiteral("Invalid item level assignment"));
        // Dropping the deeper entries makes chain.last() the node one level up, the parent of this
        // line.
        chain.resize(depth);
        QList<LibraryNode> &siblings = depth == 0 ? roots : chain.last()->children;
        siblings.append(LibraryNode{text, {}});
        // Pointers stay valid: a list only grows at its own end, and only the deepest chain entry's list
        // (which no deeper pointer lives in) is appended to.
        chain.append(&siblings.last());
    }
    return roots;
}

namespace {

void appendLines(const QList<LibraryNode> &nodes, int depth, QStringList &out)
{
    for (const LibraryNode &node : nodes) {
        // Every level is written as one TAB, so an index read with space indents is written back
        // with tabs.
        out.append(QString(depth, u'\t') + node.text);
        appendLines(node.children, depth + 1, out);
    }
}

void collectStems(const QList<LibraryNode> &nodes, QStringList &path, QStringList &out)
{
    for (const LibraryNode &node : nodes) {
        path.append(node.text);
        // A test node's children are still walked, so tests nested below a test are listed too.
        if (node.isTest())
            out.append(libraryPath(path));
        collectStems(node.children, path, out);
        // path is shared by the whole recursion; each push is popped so the next sibling starts
        // from its parent's path.
        path.removeLast();
    }
}

} // namespace

QStringList libraryLines(const QList<LibraryNode> &nodes)
{
    QStringList out;
    appendLines(nodes, 0, out);
    return out;
}

QList<LibraryNode> readLibrary(const QString &path)
{
    try {
        return parseLibrary(textfile::readLines(path));
    } catch (const UserError &e) {
        // Any UserError from reading the file or from parseLibrary is rethrown with the file's
        // native path in front.
        throw UserError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), e.message()));
    }
}

void writeLibrary(const QString &path, const QList<LibraryNode> &nodes)
{
    textfile::writeLines(path, libraryLines(nodes));
}

QStringList libraryStems(const QList<LibraryNode> &nodes)
{
    QStringList out, path;
    collectStems(nodes, path, out);
    return out;
}

QStringList splitAnswerList(const QString &value)
{
    QStringList items = value.split(u'#');
    // Examples: "a#b#" gives "a", "b"; "a#b" gives only "a"; "" gives no items.
    items.removeLast(); // the text after the last "#" (all of it when there is none)
    return items;
}

QString joinAnswerList(const QStringList &items)
{
    QString out;
    for (const QString &item : items) {
        if (item.contains(u'#'))
            throw UserError(QStringLiteral("Ответ \"%1\" не может содержать знак \"#\"").arg(item));
        // Every item, an empty one too, gets its own "#", so splitAnswerList gives back the same
        // list; an empty list gives "".
        out += item + u'#';
    }
    return out;
}

QList<Link> findLinks(const QString &line)
{
    QList<Link> links;
    for (const Form &form : linkForms()) {
        // Searching again from at + 1 finds every occurrence of this spelling in the line.
        const QString opener = form.attribute + QStringLiteral("=\"");
        for (qsizetype at = line.indexOf(opener); at >= 0; at = line.indexOf(opener, at + 1)) {
            const qsizetype start = at + opener.size();
            const qsizetype close = line.indexOf(u'"', start);
            // With no quote after this value no later opener can follow either, since each opener
            // holds a quote, so the search for this form ends.
            if (close < 0)
                break;
            links.append(Link{form.attribute, start, line.mid(start, close - start)});
        }
    }
    // Links are gathered form by form, so sorting by value position puts them back in the order
    // they stand in the line.
    std::sort(links.begin(), links.end(), [](const Link &a, const Link &b) { return a.valueStart < b.valueStart; });
    return links;
}

bool isResourceLink(const QString &value)
{
    const qsizetype first = value.indexOf(u'.');
    if (first < 0)
        return false;
    const qsizetype second = value.indexOf(u'.', first + 1);
    // Example: "Test.files/pic.png" has dots at 4 and 14 and three characters after the second, so
    // it counts; "pic.png" has one dot and does not.
    return second >= 0 && value.size() - second - 1 <= 5;
}

bool referencesResources(const QStringList &lines)
{
    for (const QString &line : lines)
        for (const Form &form : linkForms())
            if (form.resourceReference && line.contains(form.attribute + QStringLiteral("=\"")))
                return true;
    return false;
}

QString resolveTEdt(const QString &value, const QStringList &questionText)
{
    // Only the exact text "#no#" is replaced; any other value, an empty one too, comes back
    // unchanged.
    if (value != QStringLiteral("#no#"))
        return value;
    return referencesResources(questionText) ? QStringLiteral("-1") : QStringLiteral("0");
}

} // namespace testfile
