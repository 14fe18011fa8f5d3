#include "editor/core/recenttests.h"

#include "shared/ini.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

namespace editor {

namespace {

const QString kSection = QStringLiteral("Recent");

QString key(int n)
{
    return QStringLiteral("Test%1").arg(n);
}

} // namespace

QStringList RecentTests::stems() const
{
    QStringList out;
    try {
        const IniSnapshot ini(m_path);
        for (int n = 1; n <= kMaxEntries; ++n) {
            const QString stem = ini.value(kSection, key(n));
            if (!stem.isEmpty() && !out.contains(stem))
                out << stem;
        }
    } catch (const UserError &) {
        // The list is a convenience: an unreadable file shows none.
    }
    return out;
}

void RecentTests::add(const QString &stem)
{
    QStringList list = stems();
    list.removeAll(stem);
    list.prepend(stem);
    write(list.mid(0, kMaxEntries));
}

void RecentTests::remove(const QString &stem)
{
    QStringList list = stems();
    if (list.removeAll(stem) > 0)
        write(list);
}

void RecentTests::write(const QStringList &stems)
{
    QStringList lines;
    try {
        lines = IniSnapshot(m_path).lines();
    } catch (const UserError &) {
        // An unreadable file is replaced by one that holds the list.
    }
    for (int n = 1; n <= kMaxEntries; ++n) {
        if (n <= stems.size())
            IniFile::writeInto(lines, kSection, key(n), stems[n - 1], m_path);
        else
            IniFile::deleteKeyFrom(lines, kSection, key(n));
    }
    // All keys at once: one atomic rewrite of the file.
    textfile::writeLines(m_path, lines);
}

} // namespace editor
