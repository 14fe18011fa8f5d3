// A test program that can also act as another program holding a record's lock: started with
// "--hold-lock FILE" it takes the lock, says "locked" and keeps it until its input is closed.
#pragma once

#include "shared/results.h"

#include <QCoreApplication>
#include <QtTest>

#include <cstdio>

namespace lockholder {

template <typename Test> int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--hold-lock") == 0) {
        const results::RecordLock lock(QString::fromLocal8Bit(argv[2]));
        std::fputs("locked\n", stdout);
        std::fflush(stdout);
        char buffer[8];
        while (std::fgets(buffer, sizeof buffer, stdin))
            ;
        return 0;
    }
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace lockholder
