// A copy of a fixture store of tests/data/journal in a temporary folder, for a test that changes it.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace journaltest {

class StoreCopy
{
public:
    explicit StoreCopy(const QString &fixture)
    {
        QDirIterator it(fixture, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString to = m_dir.filePath(QDir(fixture).relativeFilePath(path));
            if (it.fileInfo().isDir())
                QDir().mkpath(to);
            else
                QFile::copy(path, to);
        }
    }
    QString root() const { return m_dir.path(); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
};

} // namespace journaltest
