// The tests loaded for this lesson: what serving a pupil of a variant needs, built once at loading.
#pragma once

#include "shared/markscale.h"
#include "shared/wire.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace server {

struct LoadedTest
{
    QString display;       // "Тема: <topic>, <variant>В; Предмет: <subject>", the line of the list
    QString libraryPath;   // e.g. "Информатика&&Основы HTML(1)"; also the file name without ".tst"
    QString path;          // <root>/Tests/<library path>.tst
    QStringList resources; // file names in the resource folder, in directory order
    wire::TestHeader header;
    QString subject, topic, variant;
    int questionCount = 0; // questions a pupil gets: countView of a dynamic test, else cntV

    QString resourceFolder() const; // the test path with ".tst" replaced by ".files"
    QString fileName() const;       // the test file's name without folder
};

// "Тест загружен -> Предмет: <subject>, Тема: <topic>, Вариант: <variant>;" for the event log.
QString loadedLogLine(const LoadedTest &test);

// Builds the entry for the test at a library path of the root, with the scale of the moment and the
// time limit in minutes (0: none). Throws UserError naming the file when the test cannot be read.
LoadedTest loadTest(const QString &root, const QString &libraryPath, int minutes, const MarkScale &scale);

class LoadedTests
{
public:
    static constexpr int kMaxTests = 51;

    const QList<LoadedTest> &entries() const { return m_entries; }
    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // Throws UserError when the list is full.
    void add(const LoadedTest &test);
    void remove(int index);

    // The last loaded test of the variant (blanks around it ignored); null when there is none.
    const LoadedTest *forVariant(const QString &variant) const;

    // Called after every add and remove (the server's announcement lists the loaded subjects).
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    QList<LoadedTest> m_entries;
    std::function<void()> m_changed;
};

// Loading as every way of loading does it: the test at the library path goes into the list, and the
// event-log line that says so is returned. Throws UserError when the test cannot be read or the list
// is full; nothing is added then.
QString loadInto(LoadedTests &tests, const QString &root, const QString &libraryPath, int minutes,
                 const MarkScale &scale);

} // namespace server
