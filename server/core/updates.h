// Folding the version list an installer leaves behind (upd.ini) into the settings at start.
#pragma once

#include <QString>

namespace server {

// When <root>/upd.ini exists: copies the version of every file it names ([files] name, names each
// followed by "#"; [ver] <name>) into [ver] of config.ini, deletes upd.ini and returns true.
// Returns false when there is no upd.ini. Throws UserError when a file cannot be read or written;
// upd.ini is then kept so that nothing is lost.
bool foldInstalledUpdate(const QString &root);

} // namespace server
