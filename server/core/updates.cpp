/*
 * Applies the upd.ini left by an installed update. For each non-empty name in its [files] name
 * list, the version from [ver] <name> is recorded as installed in the root config, and then
 * upd.ini is deleted. Returns false when there is no upd.ini.
 */
#include "server/core/updates.h"

#include "shared/config.h"
#include "shared/ini.h"
#include "shared/testfile.h"
#include "shared/usererror.h"

#include <QDir>
#include <QFile>

namespace server {

bool foldInstalledUpdate(const QString &root)
{
    const QString path = QDir(root).filePath(QStringLiteral("upd.ini"));
    if (!QFile::exists(path))
        return false;
    const IniSnapshot update(path);
    config::RootConfig settings(root);
    for (const QString &name : testfile::splitAnswerList(update.value(QStringLiteral("files"), QStringLiteral("name"))))
        if (!name.isEmpty())
            settings.setInstalledVersion(name, update.value(QStringLiteral("ver"), name));
    // If the file cannot be deleted after the versions were recorded, this throws and upd.ini
    // stays, so it is folded in again at the next call.
    if (!QFile::remove(path))
        throw UserError(QStringLiteral("Не удаётся удалить файл \"%1\"").arg(QDir::toNativeSeparators(path)));
    return true;
}

} // namespace server
