// The in-memory test document: the flat list of a test file's lines, read and changed by scanning it.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// A non-negative decimal with exactly four fractional digits, held as a count of ten-thousandths.
struct Fixed4
{
    qint64 units = 0; // value * 10000

    static constexpr qint64 kScale = 10000;
    static Fixed4 fromUnits(qint64 units) { return Fixed4{units}; }
    // numerator / denominator rounded to the nearest 0.0001, ties to even. denominator > 0.
    static Fixed4 ratio(qint64 numerator, qint64 denominator);

    Fixed4 &operator+=(Fixed4 other)
    {
        units += other.units;
        return *this;
    }
    friend bool operator==(Fixed4, Fixed4) = default;
};

// Where long question-text operations report. Each part may be left empty; an empty part costs one test.
struct ProgressSink
{
    std::function<void()> pump;                // let pending window events run, once per line
    std::function<void(const QString &)> text; // receives "<percent>%"
    std::function<void(int)> bar;              // receives the percent as a position

    void report(int percent) const;
};

class TTest
{
public:
    QStringList Lines;

    void WriteKey(const QString &section, const QString &key, const QString &value);
    void WriteIntKey(const QString &section, const QString &key, qint32 value);
    QString ReadKey(const QString &section, const QString &key) const;
    // 0 for an absent or empty value; throws UserError when the value is not a decimal 32-bit integer.
    qint32 ReadIntKey(const QString &section, const QString &key) const;

    void DeleteQuestion(int number);
    // position is 0-based: Up exchanges the numbers of questions position+1 and position,
    // Down those of questions position+1 and position+2.
    void MoveQuestionUp(int position);
    void MoveQuestionDown(int position);

    void WriteQuestionText(int number, const QStringList &text, const ProgressSink &sink = {});
    void ReadQuestionText(int number, QStringList &dest, const ProgressSink &sink = {}) const;

    // Index of the last value line of the key whose line is keyLine ("=:" + key), or 0 when there is none.
    qsizetype LastValueLine(const QString &section, const QString &keyLine) const;

    // Rounds a percentage digit by digit from the fourth decimal up (2.45 gives 3). x >= 0.
    static int RoundPercent(Fixed4 x);

    // "<№N>": the header of question N.
    static QString QuestionSection(int number);

private:
    qsizetype findHeader(const QString &section) const;
    qsizetype findKeyLine(qsizetype header, const QString &section, const QString &keyLine) const;
    void exchangeQuestions(int a, int b);
};
