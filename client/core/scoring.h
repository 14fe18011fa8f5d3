// The pupil program's judges: the score and the answer record of one question, from the question's data
// and the pupil's answer, with nothing else to look at.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace client {

struct Verdict
{
    int raw = 0;    // the judge's own sum, before the clamps
    int score = 0;  // what the question counts: 0 .. 100 after the clamps
    QString answer; // the answer record's text after "q;"
    friend bool operator==(const Verdict &, const Verdict &) = default;
};

// In this order: below 0 becomes 0; 98 or 99 become 100; 5 or less becomes 0; under strict marking
// anything but 100 becomes 0.
int clampScore(int raw, bool strict);

// Choice: options in list order, the 0-based positions of the right ones (tOtv1 .. tOtv<cntTO>), the
// ticked positions. Each right tick adds 100 ÷ (right count), each wrong tick takes half of that away.
// The record lists the ticked options with their verdicts; a question that counts 0 ends it with
// the notansw text. A question without right options counts 0 for any ticks.
Verdict ScoreChoice(const QStringList &options, const QList<int> &rightPositions, const QList<int> &ticked,
                    bool strict);

// Matching: the left column, the right column in the order that pairs it with the left, and the right
// column as the pupil left it. Each position that holds its partner exactly adds 100 ÷ (left count);
// a right item standing where the left column has no item pairs with nothing. The record lists the
// pupil's right column, each item followed by ";".
Verdict ScoreMatching(const QStringList &left, const QStringList &right, const QStringList &pupilRight, bool strict);

// Typed answer: exact match, or every blank-separated key word as a substring of the typed text. When
// letter case does not count, the answer field types capitals, so both sides are compared in capitals.
// The record is the typed text as the field holds it.
Verdict ScoreTyped(const QString &stored, bool keywordMode, bool caseSensitive, const QString &typed, bool strict);

// The question line's result column: "<score>% - " and the ResTrue text, or the notansw text for 0.
QString questionResult(int score);

} // namespace client
