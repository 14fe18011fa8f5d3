// The mark scale: how many marks there are, the percentages each covers, and strict marking.
// This is the one place the mark of a percentage is worked out; server and pupil program both call it.
#pragma once

#include <QList>
#include <QString>

namespace config {
class RootConfig;
}

struct MarkScale
{
    static constexpr int kMinCount = 5;
    static constexpr int kMaxCount = 100;

    QList<int> bounds; // upper bounds b1 .. bN in percent; b0 is 0; the mark count N is bounds.size()
    bool strict = false;

    int count() const { return int(bounds.size()); }
    int markOf(int percent) const { return MarkScale::markOf(bounds, percent); }

    // The highest mark k with b(k-1) <= percent <= bk: a percentage on a shared bound gets the higher mark.
    // A percentage in a gap between ranges gets the mark just below the gap; 0 only for an empty scale.
    static int markOf(const QList<int> &bounds, int percent);

    // Evenly spread bounds for `count` marks: the step is 100 / count rounded to a whole percent
    // digit by digit (TTest::RoundPercent), bk = k × step, the last bound 100. No bound exceeds 100.
    static QList<int> evenBounds(int count);

    // 5 marks, bounds 20, 40, 60, 80, 100, not strict.
    static MarkScale defaultScale();

    // [ball] count, sball and 1 .. count of config.ini. Throws UserError naming the file and key
    // for a value that is not a whole number or out of range.
    static MarkScale read(const config::RootConfig &config);
    // As read, but a scale that cannot be read gives the default scale, and `error` says why
    // (empty when the stored scale was read).
    static MarkScale readOrDefault(const config::RootConfig &config, QString &error);
    void write(config::RootConfig &config) const;

    friend bool operator==(const MarkScale &, const MarkScale &) = default;
};
