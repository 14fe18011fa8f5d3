/*
 * Reads and writes the keys of a test document held in a TTest: the <Conf> header with its
 * question count, resource counter, test type and shown count, and each question's section with
 * its answer kind, answers and external flag. Question readers take a QuestionReading that sets
 * how forgiving they are. It decides how the kind is spelled, what an unknown kind becomes,
 * whether a bad number throws, reads as 0 or is kept as the question's problem, and whether an
 * over-long count is refused or cut to the line count. writeQuestion checks every value before it
 * rewrites a section, and questionsAsked derives how many questions a run asks under three rules.
 */
#include "testdoc.h"

#include "cp1251.h"
#include "testfile.h"
#include "usererror.h"

#include <QRegularExpression>

#include <algorithm>

namespace testdoc {
namespace {

const QString kConf = QStringLiteral("<Conf>");
const QString kQuestionCount = QStringLiteral("cntV");
const QString kResourceCounter = QStringLiteral("cntF");
const QString kTestType = QStringLiteral("TypeTest");
const QString kShownCount = QStringLiteral("countView");
const QString kStandard = QStringLiteral("Standart");
const QString kDynamic = QStringLiteral("Dynamic");

const QString kKind = QStringLiteral("TypAnsw");
const QString kExternal = QStringLiteral("TEdt");
const QString kOptionCount = QStringLiteral("cntO");
const QString kOption = QStringLiteral("Otv");
const QString kRightCount = QStringLiteral("cntTO");
const QString kRight = QStringLiteral("tOtv");
const QString kLeft = QStringLiteral("AnswL");
const QString kRightColumn = QStringLiteral("AnswR");
const QString kExpected = QStringLiteral("AStr");
const QString kKeyWords = QStringLiteral("Maska");
const QString kCase = QStringLiteral("Registr");
const QString kTrue = QStringLiteral("true");
const QString kFalse = QStringLiteral("false");

// ShownCount, and any value outside the four named, falls through to countView.
const QString &keyOf(HeaderKey key)
{
    switch (key) {
    case HeaderKey::QuestionCount:
        return kQuestionCount;
    case HeaderKey::ResourceCounter:
        return kResourceCounter;
    case HeaderKey::TestType:
        return kTestType;
    case HeaderKey::ShownCount:
        break;
    }
    return kShownCount;
}

QString numbered(const QString &key, int n)
{
    return key + QString::number(n);
}

// True when some line of the document equals the section header, with letters compared without
// case by the cp1251 rules.
bool hasSection(const TTest &test, const QString &section)
{
    return std::any_of(test.Lines.cbegin(), test.Lines.cend(),
                       [&](const QString &line) { return cp1251::equalsIgnoreCase(line, section); });
}

// The external flag as the editor has always taken it: a number other than 0, or "true" in any case.
bool readFlag(const QString &value)
{
    // Examples: "", "0", "False" and "yes" give false; "-1", "7" and "TRUE" give true.
    if (value.isEmpty() || value == u"0" || value.compare(kFalse, Qt::CaseInsensitive) == 0)
        return false;
    bool number = false;
    const int n = value.toInt(&number);
    return number ? n != 0 : value.compare(kTrue, Qt::CaseInsensitive) == 0;
}

std::optional<AnswerKind> fromDigit(const QString &text)
{
    // Only the exact digits map, and an empty value is Choice. " 2" and "02" are unknown here, but
    // answerKindOf's trimmed or numeric spellings accept them.
    if (text.isEmpty() || text == u"1")
        return AnswerKind::Choice;
    if (text == u"2")
        return AnswerKind::Matching;
    if (text == u"3")
        return AnswerKind::Typed;
    return std::nullopt;
}

qint32 readNumber(const TTest &test, const QString &section, const QString &key, const QuestionReading &how)
{
    // Unless bad numbers are to read as zero, the key goes through ReadIntKey as it stands. With
    // BadNumber::Zero, a value that is not a whole number, such as "x" or "", gives 0.
    if (how.badNumber != BadNumber::Zero)
        return test.ReadIntKey(section, key);
    bool ok = false;
    const qint32 n = test.ReadKey(section, key).trimmed().toInt(&ok);
    return ok ? n : 0;
}

// A count of keys: every key takes two lines, so a count beyond the document's lines names keys that
// are not there, and walking them would only stall the reader.
int readCount(const TTest &test, const QString &section, const QString &key, const QuestionReading &how)
{
    const qint32 count = readNumber(test, section, key, how);
    const qsizetype lines = test.Lines.size();
    // Example: cntO = 500 in a 40-line document gives 40 when clamping, or a UserError under
    // LongCount::Refuse. A negative count gives 0.
    if (count > lines) {
        if (how.longCount == LongCount::Refuse)
            throw UserError(
                QStringLiteral("Вопрос %1: %2 = %3, а в тесте всего %4 строк").arg(section, key).arg(count).arg(lines));
        return int(lines);
    }
    return std::max(count, 0);
}

void readAnswers(const TTest &test, const QString &section, const QuestionReading &how, StoredQuestion &q)
{
    switch (*q.kind) {
    case AnswerKind::Choice: {
        const int options = readCount(test, section, kOptionCount, how);
        for (int i = 1; i <= options; ++i)
            q.options.append(test.ReadKey(section, numbered(kOption, i)));
        // The raw cntTO text is kept as well as the count parsed from it.
        q.rightCountText = test.ReadKey(section, kRightCount);
        const int rights = readCount(test, section, kRightCount, how);
        for (int i = 1; i <= rights; ++i)
            q.rightPositions.append(readNumber(test, section, numbered(kRight, i), how));
        break;
    }
    case AnswerKind::Matching:
        q.left = testfile::splitAnswerList(test.ReadKey(section, kLeft));
        q.right = testfile::splitAnswerList(test.ReadKey(section, kRightColumn));
        break;
    case AnswerKind::Typed:
        q.expected = test.ReadKey(section, kExpected);
        // Unlike the external flag, these two are true only for exactly "true"; "TRUE" or "1"
        // reads as false.
        q.keyWords = test.ReadKey(section, kKeyWords) == kTrue;
        q.caseMatters = test.ReadKey(section, kCase) == kTrue;
        break;
    }
}

QString flagText(bool value)
{
    return value ? kTrue : kFalse;
}

} // namespace

// Lines starting with "=:" or "End <" are treated as markup; sectionEnd builds the second form,
// e.g. "End <Conf>".
bool takenForMarkup(const QString &line)
{
    return line.startsWith(u"=:") || line.startsWith(u"End <");
}

QString escapedLine(const QString &line)
{
    // A leading blank keeps such a line from reading as markup: "=:x" becomes " =:x", and other
    // lines stay as they are.
    return takenForMarkup(line) ? u' ' + line : line;
}

void checkValue(const QString &value)
{
    // Key values are refused rather than escaped: one that would read as markup, or that holds CR
    // or LF, throws UserError.
    if (takenForMarkup(value))
        throw UserError(QStringLiteral("Ответ не может начинаться с \"=:\" или \"End <\": %1").arg(value));
    if (value.contains(u'\r') || value.contains(u'\n'))
        throw UserError(QStringLiteral("Ответ не может занимать несколько строк: %1").arg(value));
}

QString sectionEnd(const QString &header)
{
    return QStringLiteral("End ") + header;
}

std::optional<int> questionNumberOf(const QString &header)
{
    // At most nine digits, so toInt cannot overflow. "<№12>" gives 12 and "<№007>" gives 7, while
    // "<№>" and "<№1a>" give nullopt.
    static const QRegularExpression form(QStringLiteral("^<№([0-9]{1,9})>$"));
    const QRegularExpressionMatch m = form.match(header);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

// --- the header --------------------------------------------------------------------------------

TestType testTypeOf(const QString &text)
{
    // Compared with letter case: "dynamic" is Other, as is any text except "Dynamic", "Standart"
    // or an empty one.
    if (text == kDynamic)
        return TestType::Dynamic;
    if (text.isEmpty() || text == kStandard)
        return TestType::Standard;
    return TestType::Other;
}

QString headerText(const TTest &test, HeaderKey key)
{
    return test.ReadKey(kConf, keyOf(key));
}

qint32 questionCount(const TTest &test)
{
    return test.ReadIntKey(kConf, kQuestionCount);
}

qint32 resourceCounter(const TTest &test)
{
    return test.ReadIntKey(kConf, kResourceCounter);
}

qint32 shownCount(const TTest &test)
{
    return test.ReadIntKey(kConf, kShownCount);
}

TestType testType(const TTest &test)
{
    return testTypeOf(test.ReadKey(kConf, kTestType));
}

TestHeader readHeader(const TTest &test)
{
    TestHeader h;
    h.questionCount = questionCount(test);
    h.resourceCounter = resourceCounter(test);
    const QString type = test.ReadKey(kConf, kTestType);
    // An empty TypeTest leaves type unset, so writeHeader writes no type back. countView is read
    // only for a Dynamic test.
    if (!type.isEmpty())
        h.type = testTypeOf(type);
    if (h.type == TestType::Dynamic)
        h.shownCount = shownCount(test);
    return h;
}

void writeHeader(TTest &test, const TestHeader &header)
{
    // With an unset type, writeHeader leaves TypeTest and countView untouched.
    if (header.type)
        writeTestType(test, *header.type, header.shownCount);
    writeQuestionCount(test, header.questionCount);
    writeResourceCounter(test, header.resourceCounter);
}

void writeQuestionCount(TTest &test, qint32 count)
{
    test.WriteIntKey(kConf, kQuestionCount, count);
}

void writeResourceCounter(TTest &test, qint32 counter)
{
    test.WriteIntKey(kConf, kResourceCounter, counter);
}

void writeTestType(TTest &test, TestType type, qint32 shownCount)
{
    // Standard and Other both go out as "Standart", and any countView key is left as it stands.
    if (type != TestType::Dynamic) {
        test.WriteKey(kConf, kTestType, kStandard);
        return;
    }
    test.WriteKey(kConf, kTestType, kDynamic);
    test.WriteIntKey(kConf, kShownCount, shownCount);
}

int questionsAsked(const TTest &test, AskedCount rule)
{
    const bool dynamic = testType(test) == TestType::Dynamic;
    if (rule == AskedCount::AsStored) {
        // Only the count the blocks are cut by is read: a damaged other count changes nothing here.
        const qint32 count = dynamic ? shownCount(test) : questionCount(test);
        // Only a negative count throws; 0 passes and is returned.
        if (count < 0)
            throw UserError(QStringLiteral("Число вопросов теста (%1=%2) меньше нуля")
                                .arg(dynamic ? kShownCount : kQuestionCount)
                                .arg(count));
        return count;
    }
    // Example: cntV = 10 and a Dynamic countView = 15 give 10 under Clamped, and the remaining
    // rule throws. A Standard test asks all 10 under either rule.
    const qint32 inFile = questionCount(test);
    const qint32 toAsk = dynamic ? shownCount(test) : inFile;
    if (rule == AskedCount::Clamped)
        return std::min(inFile, toAsk);
    // Either would never reach the last question: the run could not end and its result never be sent.
    if (inFile < 1)
        throw UserError(QStringLiteral("В тесте нет вопросов (%1 = %2)").arg(kQuestionCount).arg(inFile));
    if (toAsk < 1 || toAsk > inFile)
        throw UserError(QStringLiteral("Динамический тест должен показывать от 1 до %1 вопросов, а не %2 (%3)")
                            .arg(inFile)
                            .arg(toAsk)
                            .arg(kShownCount));
    return toAsk;
}

// --- a stored question -------------------------------------------------------------------------

std::optional<AnswerKind> answerKindOf(const QString &text, KindSpelling spelling)
{
    switch (spelling) {
    case KindSpelling::Digit:
        return fromDigit(text);
    case KindSpelling::TrimmedDigit:
        return fromDigit(text.trimmed());
    case KindSpelling::Number:
    case KindSpelling::TrimmedNumber:
        break;
    }
    // The numeric spellings accept anything toInt reads as 1 to 3, such as "02". An empty value is
    // Choice.
    const QString t = spelling == KindSpelling::TrimmedNumber ? text.trimmed() : text;
    if (t.isEmpty())
        return AnswerKind::Choice;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok || n < 1 || n > 3)
        return std::nullopt;
    // The number is cast straight to AnswerKind, the reverse of the int(*q.kind) that
    // writeQuestion stores.
    return AnswerKind(n);
}

StoredQuestion readQuestion(const TTest &test, int number, const QuestionReading &how, const ProgressSink &progress)
{
    const QString section = TTest::QuestionSection(number);
    StoredQuestion q;
    // present records whether the section's header line exists; the text, kind and flag are read
    // either way.
    q.present = hasSection(test, section);
    test.ReadQuestionText(number, q.text, progress);
    q.kindText = test.ReadKey(section, kKind);
    q.kind = answerKindOf(q.kindText, how.spelling);
    // Example: TypAnsw = "9" becomes Choice under AsChoice or Typed under AsTyped, stays unset
    // under Keep, or throws under Refuse.
    if (!q.kind) {
        switch (how.unknown) {
        case UnknownKind::Keep:
            break;
        case UnknownKind::AsChoice:
            q.kind = AnswerKind::Choice;
            break;
        case UnknownKind::AsTyped:
            q.kind = AnswerKind::Typed;
            break;
        case UnknownKind::Refuse:
            throw UserError(QStringLiteral("Вопрос №%1: неизвестный вид ответа \"%2\"").arg(number).arg(q.kindText));
        }
    }
    // The external flag is read even for a kind left unset. Only the answers below need a kind.
    q.external = readFlag(testfile::resolveTEdt(test.ReadKey(section, kExternal), q.text));
    if (!q.kind)
        return q;
    // Under BadNumber::Stop, a UserError from reading the answers is kept as the question's
    // problem, along with whatever answers came before it. Under any other setting the error goes
    // to the caller.
    try {
        readAnswers(test, section, how, q);
    } catch (const UserError &e) {
        if (how.badNumber != BadNumber::Stop)
            throw;
        q.problem = e.message();
    }
    return q;
}

void writeQuestion(TTest &test, int number, const StoredQuestion &q, const ProgressSink &progress)
{
    if (!q.kind)
        throw UserError(QStringLiteral("Вопрос №%1: вид ответа не задан").arg(number));
    // Everything is checked before the document changes: a question is never left half written.
    QString left, right;
    switch (*q.kind) {
    case AnswerKind::Choice:
        for (const QString &option : q.options)
            checkValue(option);
        break;
    case AnswerKind::Matching:
        // Matching columns are checked in their joined form, which is the single value stored.
        left = testfile::joinAnswerList(q.left);
        right = testfile::joinAnswerList(q.right);
        checkValue(left);
        checkValue(right);
        break;
    case AnswerKind::Typed:
        checkValue(q.expected);
        break;
    }

    const QString s = TTest::QuestionSection(number);
    // After DeleteQuestion the question is written anew: text first, then TypAnsw, the answers and
    // TEdt.
    test.DeleteQuestion(number);
    test.WriteQuestionText(number, q.text, progress);
    test.WriteIntKey(s, kKind, int(*q.kind));
    switch (*q.kind) {
    case AnswerKind::Choice: {
        // A right position is written after its option, so the positions stand in ascending order.
        int rights = 0;
        // Example: options A, B, C with rightPositions {2, 0} give Otv1 to Otv3, tOtv1 = 0, tOtv2
        // = 2 and cntTO = 2. Positions outside 0 to size-1 are dropped, and a duplicate counts
        // once.
        for (int i = 0; i < q.options.size(); ++i) {
            test.WriteKey(s, numbered(kOption, i + 1), q.options[i]);
            if (q.rightPositions.contains(i))
                test.WriteIntKey(s, numbered(kRight, ++rights), i);
        }
        // cntTO is known only after the loop, so both counts follow the keys they count.
        test.WriteIntKey(s, kOptionCount, int(q.options.size()));
        test.WriteIntKey(s, kRightCount, rights);
        break;
    }
    case AnswerKind::Matching:
        test.WriteKey(s, kLeft, left);
        test.WriteKey(s, kRightColumn, right);
        break;
    case AnswerKind::Typed:
        test.WriteKey(s, kExpected, q.expected);
        test.WriteKey(s, kKeyWords, flagText(q.keyWords));
        test.WriteKey(s, kCase, flagText(q.caseMatters));
        break;
    }
    // readFlag reads -1 as true and 0 as false.
    test.WriteKey(s, kExternal, q.external ? QStringLiteral("-1") : QStringLiteral("0"));
}

} // namespace testdoc
