// The editor's core on a large test: 300 questions with 2,000 lines of HTML in all, built through the
// core. Times switching between two questions and saving the test, side by side with writing and
// reading back the same bytes as a plain file.
#include "editor/core/testeditor.h"

#include "shared/testfile.h"
#include "shared/textfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kQuestions = 300;
constexpr int kHtmlLines = 2000;

// Runs step rounds times and returns the middle of the sorted times in milliseconds; for an even
// count this is the upper middle, index 100 of 200.
double medianMs(int rounds, const std::function<void()> &step)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        step();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void buildTest(editor::TestEditor &e)
{
    int linesLeft = kHtmlLines;
    for (int n = 0; n < kQuestions; ++n) {
        if (n > 0)
            e.addQuestion();
        // Spreads kHtmlLines over the questions in whole lines: 2000 / 300 gives 6 lines to the
        // first questions and 7 to later ones as the remainder builds up, and the last question
        // takes whatever is left, so the total is exactly 2000.
        const int lines = linesLeft / (kQuestions - n);
        linesLeft -= lines;
        QStringList text{QStringLiteral(
            "<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1251\"></HEAD>")};
        // Starts at 1 because the head line counts as one of the question's lines.
        for (int i = 1; i < lines; ++i)
            text
                << QStringLiteral(
                       "<P STYLE=\"margin-top:0; margin-bottom:0\"><SPAN STYLE=\"font-family:'Arial'; font-size:14pt\">"
                       "Вопрос %1, строка %2: сколько будет %1 + %2?</SPAN></P>")
                       .arg(n + 1)
                       .arg(i);
        e.setText(text);
        // Cycles the three kinds by n % 3, and each kind gets its own answers below.
        e.setKind(editor::AnswerKind(n % 3 + 1));
        if (n % 3 == 0) {
            for (int a = 1; a <= 5; ++a)
                e.addAnswer(QStringLiteral("ответ %1").arg(a));
            // n % 5 picks one of the five answers to tick.
            e.setTick(n % 5, true);
        } else if (n % 3 == 1) {
            for (int a = 1; a <= 4; ++a)
                e.addAnswer(QStringLiteral("слева %1").arg(a));
            e.activateColumn(true);
            for (int a = 1; a <= 4; ++a)
                e.addAnswer(QStringLiteral("справа %1").arg(a));
        } else {
            e.setExpected(QStringLiteral("ответ %1").arg(n));
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    editor::TestEditor e;
    buildTest(e);
    const QString path = dir.filePath(QStringLiteral("Большой(1).tst"));
    // Saved once before any timing, so bytes holds exactly what a save writes; the plain-file
    // timings use the same bytes.
    testfile::save(path, e.document(0));
    const QByteArray bytes = textfile::readBytes(path);
    std::printf("test: %d questions, %d HTML lines, %lld lines, %lld bytes\n", e.count(), kHtmlLines,
                qlonglong(e.test().Lines.size()), qlonglong(bytes.size()));

    int next = 0;
    const double switching = medianMs(200, [&] {
        // Between the first and the last question: the sections furthest apart.
        next = next == 0 ? kQuestions - 1 : 0;
        e.SwitchQuestion(next);
    });
    const double saving = medianMs(30, [&] { testfile::save(path, e.document(0)); });
    // Where saving spends its time.
    const double storing = medianMs(30, [&] { e.document(0); });
    // Only the encoding of the test's lines into file bytes, apart from storing and writing.
    const double encoding = medianMs(30, [&] { textfile::joinLines(e.test().Lines, path); });
    const double writing = medianMs(30, [&] { textfile::writeBytes(path, bytes); });

    const QString plain = dir.filePath(QStringLiteral("plain.bin"));
    const double plainWriteRead = medianMs(30, [&] {
        QFile out(plain);
        // Any failed write or read aborts, because the time of a failed step would mean nothing.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
            std::abort();
        out.close();
        QFile in(plain);
        if (!in.open(QIODevice::ReadOnly) || in.readAll().size() != bytes.size())
            std::abort();
    });
    const double plainSynced = medianMs(30, [&] {
        QFile out(plain);
        // flush and then fsync push the bytes to the disk, to match the durable save it is
        // compared with.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush() ||
            ::fsync(out.handle()) != 0)
            std::abort();
    });

    std::printf("%-52s %8.2f ms\n", "plain file: write and read back the bytes", plainWriteRead);
    std::printf("%-52s %8.2f ms\n", "plain file: write and sync the bytes", plainSynced);
    // Ratios above 1 mean the step is slower than the plain write and read of the same bytes.
    std::printf("%-52s %8.2f ms  %5.2fx plain write+read\n", "switch between question 1 and 300", switching,
                switching / plainWriteRead);
    std::printf("%-52s %8.2f ms  %5.2fx plain write+read, %5.2fx plain synced write\n",
                "save the test (durable, atomic)", saving, saving / plainWriteRead, saving / plainSynced);
    std::printf("  of which: store the question on screen %.2f ms, encode %.2f ms, write, sync and rename %.2f ms\n",
                storing, encoding, writing);
    return 0;
}
