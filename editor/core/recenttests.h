// The tests opened last, newest first, kept in the editor's settings file for the File menu.
#pragma once

#include <QString>
#include <QStringList>

namespace editor {

class RecentTests
{
public:
    static constexpr int kMaxEntries = 6;

    // settingsPath: the editor's own settings file (section [Recent], keys Test1 … Test6).
    explicit RecentTests(const QString &settingsPath) : m_path(settingsPath) {}

    // Library paths of the tests (their stems), newest first; a missing or unreadable file lists none.
    QStringList stems() const;
    // The test goes to the top; the oldest beyond kMaxEntries goes. Throws UserError when the file
    // cannot be written.
    void add(const QString &stem);
    void remove(const QString &stem);

private:
    void write(const QStringList &stems);

    QString m_path;
};

} // namespace editor
