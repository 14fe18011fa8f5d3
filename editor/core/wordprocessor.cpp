/*
 * Prepares a question page and its pictures for an outside word processor and brings them back.
 * RelinkForEditing points each file link into a temporary picture folder under unclashing names.
 * ProcessorSession then moves those files out of the resource folder, writes the page, and records
 * each move in m_moved so giveBack can undo them. takeBack reads the saved page through
 * importHtml, and finish deletes the page and the folder. processorCommand builds the program and
 * its argument list.
 */
#include "editor/core/wordprocessor.h"

#include "editor/core/htmlimport.h"
#include "editor/core/library.h"
#include "editor/core/paths.h"

#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

namespace editor {

namespace {

// Both names lie directly in the tests folder, so there is one page in work per tests folder.
const QString kPage = QStringLiteral("tmp.htm");
const QString kPictures = QStringLiteral("tmp.files");

} // namespace

QStringList emptyProcessorPage()
{
    return {QStringLiteral("<HTML>"), QStringLiteral("<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\">"), QString(),
            QStringLiteral("</BODY>"), QStringLiteral("</HTML>")};
}

Relinked RelinkForEditing(const QStringList &lines, const QString &testsFolder, const QString &folder, qint32 counter)
{
    Relinked result;
    result.counter = counter;
    const QDir target(QDir(testsFolder).filePath(folder));
    // Files are only moved after relinking, so names already handed out are not yet on disk and
    // must be checked here.
    QSet<QString> given; // names handed out in this run, not yet on disk
    for (const QString &line : lines) {
        QString out = line;
        const QList<testfile::Link> links = testfile::findLinks(line);
        // Links are replaced from last to first, so replacing one does not shift the valueStart of
        // those before it.
        for (auto it = links.crbegin(); it != links.crend(); ++it) {
            if (isAddress(it->value))
                continue;
            const QString old = linkedFileName(it->value);
            if (old.isEmpty())
                continue;
            QString name = old;
            const auto known = std::find_if(result.names.cbegin(), result.names.cend(),
                                            [&](const auto &pair) { return pair.first == old; });
            // A file linked twice gets the same new name both times.
            if (known != result.names.cend()) {
                name = known->second;
            } else {
                // A taken name is replaced from the counter: "pic.gif" with counter 7 becomes
                // "f7.gif", then "f8.gif" if that is taken too. A name without a dot gets no
                // extension. The raised counter is returned for later numbering.
                if (QFileInfo::exists(target.filePath(name)) || given.contains(name)) {
                    const qsizetype dot = old.indexOf(u'.');
                    do
                        name = u'f' + QString::number(result.counter++) + (dot < 0 ? QString() : old.mid(dot));
                    while (QFileInfo::exists(target.filePath(name)) || given.contains(name));
                }
                given.insert(name);
                result.names.append({old, name});
            }
            // The link becomes "tmp.files/" + name, relative to the page in the tests folder.
            out.replace(it->valueStart, it->value.size(), folder + u'/' + name);
        }
        result.lines << out;
    }
    return result;
}

ProcessorCommand processorCommand(const QString &pathWord, const QString &page, const QString &profileFolder)
{
    ProcessorCommand command{pathWord.trimmed(), {}};
    // Only the file name, in lower case, is compared: "/usr/bin/soffice.bin" starts with "soffice"
    // and counts as LibreOffice.
    const QString program = QFileInfo(command.program).fileName().toLower();
    const bool libreOffice = program.startsWith(QStringLiteral("lowriter")) ||
                             program.startsWith(QStringLiteral("libreoffice")) ||
                             program.startsWith(QStringLiteral("soffice"));
    if (libreOffice)
        command.arguments << QStringLiteral("-env:UserInstallation=") +
                                 QUrl::fromLocalFile(profileFolder).toString(QUrl::FullyEncoded)
                          << QStringLiteral("--nologo");
    // The page is always the last argument.
    command.arguments << page;
    return command;
}

ProcessorSession::ProcessorSession(const QString &testsFolder, const QString &resourceFolder)
    : m_tests(testsFolder), m_resourceFolder(resourceFolder)
{}

QString ProcessorSession::page() const
{
    return QDir(m_tests).filePath(kPage);
}

QString ProcessorSession::pictureFolder() const
{
    return QDir(m_tests).filePath(kPictures);
}

void ProcessorSession::startNew()
{
    // Leftovers of an earlier session are removed before the folder is made again.
    removeFolder(pictureFolder());
    if (!QDir().mkpath(pictureFolder()))
        throw UserError(
            QStringLiteral("Не удаётся создать папку \"%1\"").arg(QDir::toNativeSeparators(pictureFolder())));
    textfile::writeLines(page(), emptyProcessorPage());
}

void ProcessorSession::startEditing(const QStringList &lines, qint32 counter)
{
    removeFolder(pictureFolder());
    if (!QDir().mkpath(pictureFolder()))
        throw UserError(
            QStringLiteral("Не удаётся создать папку \"%1\"").arg(QDir::toNativeSeparators(pictureFolder())));
    const Relinked relinked = RelinkForEditing(lines, m_tests, kPictures, counter);
    const QDir resources(QDir(m_tests).filePath(m_resourceFolder));
    const QDir pictures(pictureFolder());
    m_moved.clear();
    // Only renames that succeed are recorded, so a file that is missing or cannot move is left out
    // of m_moved.
    for (const auto &[old, now] : relinked.names)
        if (QFile::rename(resources.filePath(old), pictures.filePath(now)))
            m_moved.append({old, now});
    textfile::writeLines(page(), relinked.lines);
}

void ProcessorSession::giveBack()
{
    const QDir resources(QDir(m_tests).filePath(m_resourceFolder));
    const QDir pictures(pictureFolder());
    // The resource folder is made again if it is gone, and no file already back under its old name
    // is overwritten.
    QDir().mkpath(resources.path());
    for (const auto &[old, now] : m_moved)
        if (!QFileInfo::exists(resources.filePath(old)))
            QFile::rename(pictures.filePath(now), resources.filePath(old));
    m_moved.clear();
}

ProcessorSession::Result ProcessorSession::takeBack(qint32 counter)
{
    // The page may name its pictures in tmp.files, beside itself or anywhere by path: each is taken
    // from where its link points.
    const HtmlImport imported = importHtml(page(), m_tests, m_resourceFolder, counter);
    // The moved files now belong to the taken-back page, so a later giveBack moves nothing.
    m_moved.clear();
    return {imported.lines, imported.counter, imported.missing};
}

void ProcessorSession::finish()
{
    QFile::remove(page());
    removeFolder(pictureFolder());
}

} // namespace editor
