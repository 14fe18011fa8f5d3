/*
 * Finds the *.atp libraries of a folder and asks each for its caption, then later loads one again
 * to run it. Each call loads the library, resolves the exported functions by name, calls them and
 * unloads the library, so no plug-in stays loaded between calls. Texts cross in the
 * length-prefixed CP1251 form declared in plugin.h: askString decodes what a plug-in writes, and
 * pathBytes encodes the test path going the other way.
 */
#include "editor/core/plugins.h"

#include "editor/core/plugin.h"

#include "shared/cp1251.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QtDebug>

namespace editor {

namespace {

using PluginFunction = void (*)(void *);

PluginFunction resolve(QLibrary &library, const char *name)
{
    // A missing export comes back as a null pointer, and every caller tests for it before calling.
    return reinterpret_cast<PluginFunction>(library.resolve(name));
}

// Calls PluginName or PluginType on a zeroed buffer. The length byte cannot point past the buffer:
// 1 + 255 bytes is all of it.
QString askString(PluginFunction function)
{
    unsigned char buffer[ATP_STRING_SIZE] = {};
    function(buffer);
    // Only as many bytes as the length byte states are decoded. A plug-in that writes nothing
    // leaves that byte at 0, giving an empty text.
    return cp1251::decode(QByteArrayView(reinterpret_cast<const char *>(buffer + 1), buffer[0]));
}

QByteArray pathBytes(const QString &plugin, const QString &testFile)
{
    qsizetype bad = -1;
    // encode reports the position of the first character it cannot map through bad. -1 means the
    // whole path was encoded.
    const QByteArray bytes = cp1251::encode(testFile, &bad);
    if (bad >= 0) {
        const QString why =
            QStringLiteral("Plug-in %1: the path %2 has no CP1251 form; the plug-in gets an empty path");
        qWarning().noquote() << why.arg(QDir::toNativeSeparators(plugin), QDir::toNativeSeparators(testFile));
        return {};
    }
    return bytes;
}

} // namespace

QList<Plugin> discoverPlugins(const QString &root, const std::function<void(const QString &message)> &failed)
{
    QList<Plugin> plugins;
    // Unsorted: the menu follows the folder's own order. Hidden and system files count too.
    const QFileInfoList files = QDir(root).entryInfoList(QStringList{QStringLiteral("*.atp")},
                                                         QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo &file : files) {
        const QString path = file.absoluteFilePath();
        QLibrary library(path);
        // A file that does not load as a library is skipped without a message.
        if (!library.load())
            continue;
        if (const PluginFunction name = resolve(library, "PluginName")) {
            plugins.append(Plugin{path, askString(name)});
        } else if (failed) {
            failed(QString::fromUtf16(kPluginFailed));
        }
        // The caption was already decoded into a QString of its own, so it outlives the unload.
        library.unload();
    }
    return plugins;
}

QString runPlugin(const QString &path, const QString &testFile)
{
    QLibrary library(path);
    // An empty result tells the caller that nothing ran.
    if (!library.load())
        return {};
    const PluginFunction exec = resolve(library, "PluginExec");
    const PluginFunction type = resolve(library, "PluginType");
    QString ran;
    if (exec && type) {
        const QString kind = askString(type);
        // The kind must match exactly, in capitals. "test" or any other answer runs nothing, and
        // the library is just unloaded.
        if (kind == u"TEST") {
            AtpTestBlock block = {};
            const QByteArray bytes = pathBytes(path, testFile);
            // A path over 255 bytes is cut rather than refused. An empty path leaves the length
            // byte at 0, as the zeroed block already holds.
            atp_write_bytes(block.path, bytes.constData(), size_t(bytes.size()));
            exec(&block);
            ran = kind;
        } else if (kind == u"NIL") {
            exec(nullptr);
            ran = kind;
        }
    }
    // Unloaded only after exec returns, because the editor waits for the plug-in on this thread.
    library.unload();
    return ran;
}

} // namespace editor
