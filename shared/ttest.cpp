#include "ttest.h"

#include "cp1251.h"
#include "testdoc.h"
#include "usererror.h"

#include <QRegularExpression>

namespace {

const QString kKeyPrefix = QStringLiteral("=:");
const QString kEndPrefix = QStringLiteral("End ");
const QString kVprLine = QStringLiteral("=:Vpr");

bool isKeyLine(const QString &line)
{
    return line.startsWith(kKeyPrefix);
}

// A text line that the file's readers would take for a key, an End line or a section header ends or
// splits the text; a blank in front keeps it text (and changes nothing in HTML).
QString asTextLine(const QString &line)
{
    static const QRegularExpression header(QStringLiteral("^<(№\\d+|Conf)>$"));
    if (testdoc::takenForMarkup(line) || header.match(line).hasMatch())
        return u' ' + line;
    return line;
}

} // namespace

Fixed4 Fixed4::ratio(qint64 numerator, qint64 denominator)
{
    const qint64 scaled = numerator * kScale;
    qint64 q = scaled / denominator;
    const qint64 twiceRest = 2 * (scaled % denominator);
    if (twiceRest > denominator || (twiceRest == denominator && (q & 1)))
        ++q;
    return Fixed4{q};
}

void ProgressSink::report(int percent) const
{
    if (text)
        text(QString::number(percent) + u'%');
    if (bar)
        bar(percent);
}

QString TTest::QuestionSection(int number)
{
    return QStringLiteral("<№%1>").arg(number);
}

qsizetype TTest::findHeader(const QString &section) const
{
    for (qsizetype i = 0; i < Lines.size(); ++i)
        if (cp1251::equalsIgnoreCase(Lines[i], section))
            return i;
    return -1;
}

// The key line inside the section (before its End line), matched as a whole line: "=:Otv1" is not
// taken for "=:Otv10", so rewriting one key of a numbered family never touches its neighbours.
qsizetype TTest::findKeyLine(qsizetype header, const QString &section, const QString &keyLine) const
{
    const QString endLine = kEndPrefix + section;
    for (qsizetype i = header + 1; i < Lines.size(); ++i) {
        if (Lines[i].startsWith(endLine))
            return -1;
        if (Lines[i] == keyLine)
            return i;
    }
    return -1;
}

void TTest::WriteKey(const QString &section, const QString &key, const QString &value)
{
    const QString keyLine = kKeyPrefix + key;
    const qsizetype header = findHeader(section);
    if (header < 0) {
        Lines << section << keyLine << value << kEndPrefix + section;
        return;
    }
    const QString endLine = kEndPrefix + section;
    bool replaced = false;
    for (qsizetype i = header + 1; i < Lines.size(); ++i) {
        if (Lines[i].startsWith(endLine))
            break;
        if (Lines[i] != keyLine)
            continue;
        if (i + 1 < Lines.size())
            Lines[i + 1] = value;
        else
            Lines.append(value); // a key line cut off at the end of the document gets its value back
        ++i;                     // the value line is never taken for a key line
        replaced = true;
    }
    if (!replaced) {
        Lines.insert(header + 1, keyLine);
        Lines.insert(header + 2, value);
    }
}

void TTest::WriteIntKey(const QString &section, const QString &key, qint32 value)
{
    WriteKey(section, key, QString::number(value));
}

QString TTest::ReadKey(const QString &section, const QString &key) const
{
    const qsizetype header = findHeader(section);
    if (header < 0)
        return {};
    const QString keyLine = kKeyPrefix + key;
    const QString endLine = kEndPrefix + section;
    QString result;
    for (qsizetype i = header + 1; i < Lines.size(); ++i) {
        if (Lines[i].startsWith(endLine))
            break;
        if (Lines[i] == keyLine) {
            result = i + 1 < Lines.size() ? Lines[i + 1] : QString();
            ++i;
        }
    }
    return result;
}

qint32 TTest::ReadIntKey(const QString &section, const QString &key) const
{
    const QString text = ReadKey(section, key);
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw UserError(
            QStringLiteral("Значение \"%1\" ключа %2 раздела %3 не является целым числом").arg(text, key, section));
    return value;
}

void TTest::DeleteQuestion(int number)
{
    const QString header = QuestionSection(number);
    const qsizetype a = findHeader(header);
    const qsizetype b = Lines.indexOf(kEndPrefix + header);
    if (a < 0 || b < a)
        return;
    Lines.remove(a, b - a + 1);
}

void TTest::exchangeQuestions(int first, int second)
{
    const QString a = QuestionSection(first);
    const QString b = QuestionSection(second);
    const qsizetype aHeader = findHeader(a);
    const qsizetype aEnd = Lines.indexOf(kEndPrefix + a);
    const qsizetype bHeader = findHeader(b);
    const qsizetype bEnd = Lines.indexOf(kEndPrefix + b);
    if (aHeader < 0 || aEnd < 0 || bHeader < 0 || bEnd < 0)
        return;
    Lines[aHeader] = b;
    Lines[aEnd] = kEndPrefix + b;
    Lines[bHeader] = a;
    Lines[bEnd] = kEndPrefix + a;
}

void TTest::MoveQuestionUp(int position)
{
    exchangeQuestions(position + 1, position);
}

void TTest::MoveQuestionDown(int position)
{
    exchangeQuestions(position + 1, position + 2);
}

qsizetype TTest::LastValueLine(const QString &section, const QString &keyLine) const
{
    const qsizetype header = findHeader(section);
    if (header < 0)
        return 0;
    const QString endLine = kEndPrefix + section;
    for (qsizetype i = header + 1; i < Lines.size(); ++i) {
        const QString &line = Lines[i];
        if (line.startsWith(endLine))
            return 0;
        // Another section's header, when this one has lost its End line. A value may begin with "<".
        if (line.startsWith(u'<') && line != section && !isKeyLine(Lines[i - 1]))
            return 0;
        if (line != keyLine)
            continue;
        qsizetype j = i + 1;
        while (j < Lines.size() && !Lines[j].startsWith(endLine) && !isKeyLine(Lines[j]))
            ++j;
        return j == i + 1 ? 0 : j - 1;
    }
    return 0;
}

void TTest::WriteQuestionText(int number, const QStringList &text, const ProgressSink &sink)
{
    QStringList lines = text.isEmpty() ? QStringList{QString()} : text;
    for (QString &line : lines)
        line = asTextLine(line);
    const QString section = QuestionSection(number);

    // Writing over a stored text replaces it whole instead of leaving its tail behind; only within a
    // section that is closed by its End line, so a damaged file never loses its neighbours' lines.
    if (const qsizetype header = findHeader(section); header >= 0) {
        const qsizetype keyAt = findKeyLine(header, section, kVprLine);
        const qsizetype last = LastValueLine(section, kVprLine);
        const qsizetype end = Lines.indexOf(kEndPrefix + section, header + 1);
        if (keyAt >= 0 && last > keyAt + 1 && end > last)
            Lines.remove(keyAt + 2, last - keyAt - 1);
    }

    const Fixed4 step = Fixed4::ratio(100, lines.size());
    WriteKey(section, QStringLiteral("Vpr"), lines.first());
    const qsizetype header = findHeader(section);
    const qsizetype firstValue = findKeyLine(header, section, kVprLine) + 1;

    // The lines go in as one block; the window still hears of every line.
    Fixed4 done;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (sink.pump)
            sink.pump();
        done += step;
        sink.report(RoundPercent(done));
    }
    if (lines.size() > 1) {
        QStringList spliced;
        spliced.reserve(Lines.size() + lines.size() - 1);
        spliced << Lines.mid(0, firstValue + 1) << lines.mid(1) << Lines.mid(firstValue + 1);
        Lines = std::move(spliced);
    }
}

void TTest::ReadQuestionText(int number, QStringList &dest, const ProgressSink &sink) const
{
    const QString section = QuestionSection(number);
    const qsizetype header = findHeader(section);
    if (header < 0)
        return;
    const qsizetype keyAt = findKeyLine(header, section, kVprLine);
    const qsizetype last = LastValueLine(section, kVprLine);
    if (keyAt < 0 || last <= keyAt)
        return;
    const qsizetype first = keyAt + 1;
    const Fixed4 step = Fixed4::ratio(100, last - first + 1);

    Fixed4 done;
    for (qsizetype i = first; i <= last; ++i) {
        if (sink.pump)
            sink.pump();
        dest.append(Lines[i]);
        done += step;
        sink.report(RoundPercent(done));
    }
}

int TTest::RoundPercent(Fixed4 x)
{
    const qint64 whole = x.units / Fixed4::kScale;
    const qint64 fraction = x.units % Fixed4::kScale;
    int d[5] = {0, int(fraction / 1000), int(fraction / 100 % 10), int(fraction / 10 % 10), int(fraction % 10)};
    for (int k = 4; k >= 2; --k)
        if (d[k] >= 5 && d[k - 1] < 5)
            ++d[k - 1];
    return int(whole + (d[1] >= 5 ? 1 : 0));
}
