// The editor's plug-ins: the *.atp libraries of the root, each a command of the menu "Плугины".
#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace editor {

struct Plugin
{
    QString path;    // full path of the library
    QString caption; // the menu item's text, as the plug-in names itself
};

// Shown for a library of the root that does not name itself.
inline constexpr char16_t kPluginFailed[] = u"Error! Plug-in -> failed";

// Finds the plug-ins of the root, in the order the folder lists them; a file that is no library is
// skipped silently. `failed` receives kPluginFailed for each library without PluginName.
// Every library is unloaded again before this returns.
QList<Plugin> discoverPlugins(const QString &root, const std::function<void(const QString &message)> &failed);

// Runs a plug-in, synchronously, on the test file (empty when the test was never saved). A "TEST"
// plug-in gets the path in CP1251, cut to 255 bytes; a path that has no CP1251 form is passed empty,
// with a warning in the log. Returns what ran: "TEST", "NIL", or empty when nothing ran (the library
// cannot be loaded, lacks PluginType or PluginExec, or is of another kind).
QString runPlugin(const QString &path, const QString &testFile);

} // namespace editor
