// The test document as types: its header (the <Conf> section) and a stored question, each read and
// written here and nowhere else, and the rule that keeps a value line from being taken for markup.
// Readers that must tolerate damaged files differently say so through the named options below.
#pragma once

#include "ttest.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace testdoc {

// --- value lines -------------------------------------------------------------------------------

// A line the file's readers would take for a key line or for a section's End line.
bool takenForMarkup(const QString &line);
// The line with a blank in front when it would be taken for markup (HTML and answers alike read a
// leading blank as nothing), else the line as it is.
QString escapedLine(const QString &line);
// Throws UserError when the value cannot be stored as one value line: it would be taken for markup,
// or it holds a line break.
void checkValue(const QString &value);
// "End " + header: the line that closes a section.
QString sectionEnd(const QString &header);
// The number of a line of a question header's form: "<№", one to nine digits (leading zeros too), ">".
// Only TTest::QuestionSection(number) itself is that question's header.
std::optional<int> questionNumberOf(const QString &header);

// --- the header --------------------------------------------------------------------------------

enum class TestType { Standard, Dynamic, Other };

// "Dynamic" is dynamic; absent, empty or "Standart" is standard; any other text is Other (readers
// that only ask "dynamic or not" take it for standard).
TestType testTypeOf(const QString &text);

enum class HeaderKey { QuestionCount, ResourceCounter, TestType, ShownCount };
// The value as written, for a window that shows it as it stands.
QString headerText(const TTest &test, HeaderKey key);

// Each throws UserError when the value is not a decimal number; absent is 0.
qint32 questionCount(const TTest &test);   // questions in the file
qint32 resourceCounter(const TTest &test); // next number for a generated resource name
qint32 shownCount(const TTest &test);      // questions a dynamic test shows
TestType testType(const TTest &test);

struct TestHeader
{
    qint32 questionCount = 0;
    qint32 resourceCounter = 0;
    std::optional<TestType> type = std::nullopt; // absent: the file has no type (standard); not written
    qint32 shownCount = 0;                       // read and written with a dynamic type only

    friend bool operator==(const TestHeader &, const TestHeader &) = default;
};

// Reads every key the header has; a number key holding text throws UserError.
TestHeader readHeader(const TTest &test);
// The type first when it is set, then the question count and the resource counter.
void writeHeader(TTest &test, const TestHeader &header);
void writeQuestionCount(TTest &test, qint32 count);
void writeResourceCounter(TTest &test, qint32 counter);
// Standard writes only the type (the test keeps the shown count it had); Dynamic writes the type and
// then the shown count.
void writeTestType(TTest &test, TestType type, qint32 shownCount);

// How many questions a pupil is asked, and what a damaged header does.
enum class AskedCount {
    // The question count; for a dynamic test the smaller of it and the shown count. Never throws
    // for a count out of range (the server loading a test).
    Clamped,
    // The shown count of a dynamic test, else the question count, the other one unread; a negative
    // count throws (the results store, which cuts answer blocks by it).
    AsStored,
    // As AsStored, but throws unless the test has questions and a dynamic one shows 1 .. the question
    // count (the pupil program, whose run must reach its last question).
    Strict,
};
int questionsAsked(const TTest &test, AskedCount rule);

// --- a stored question -------------------------------------------------------------------------

enum class AnswerKind { Choice = 1, Matching = 2, Typed = 3 };

// Which texts of the kind key name a kind. Absent always means Choice.
enum class KindSpelling {
    Digit,         // "", "1", "2" or "3" exactly as written
    TrimmedDigit,  // the same once blanks around it are dropped
    Number,        // a decimal number 1 .. 3, blanks and sign allowed; only the empty text is absent
    TrimmedNumber, // as Number, but a text of blanks is absent too
};
std::optional<AnswerKind> answerKindOf(const QString &text, KindSpelling spelling);

// What a reader does with a kind it does not know.
enum class UnknownKind {
    Keep,     // the question has no kind and no answers are read
    AsChoice, // read as a choice question
    AsTyped,  // read as a typed answer
    Refuse,   // UserError naming the question and the text
};

// What a count, an option number or a right position that is not a number does.
enum class BadNumber {
    Refuse, // UserError
    Zero,   // reads as 0
    Stop,   // the answers stop where the bad number stands; the message goes to StoredQuestion::problem
};

// What a count larger than the document's own line count (it cannot name that many keys) does.
// Either way a negative count reads no items.
enum class LongCount {
    Clamp,  // cut to the line count
    Refuse, // an error, handled as BadNumber says
};

struct QuestionReading
{
    KindSpelling spelling = KindSpelling::Number;
    UnknownKind unknown = UnknownKind::Keep;
    BadNumber badNumber = BadNumber::Refuse;
    LongCount longCount = LongCount::Clamp;
};

struct StoredQuestion
{
    bool present = false; // read: the document has the section
    QStringList text;     // the HTML lines
    QString kindText;     // read: the kind key as written
    std::optional<AnswerKind> kind = AnswerKind::Choice;
    bool external = false;     // the text is edited in the word processor
    QStringList options;       // Choice: as shown in the list ("2. Лондон")
    QList<int> rightPositions; // Choice: 0-based, in the order stored
    QString rightCountText;    // read: the right-answer count as written
    QStringList left;          // Matching: the left column
    QStringList right;         // Matching: item i is the partner of left item i
    QString expected;          // Typed
    bool keyWords = false;     // Typed: key words rather than an exact match
    bool caseMatters = false;  // Typed
    QString problem;           // read with BadNumber::Stop: why the answers stop short
};

// Reads question `number` (1-based). A question without a section reads as one without text and
// answers; besides the text, the kind and the external flag (which never fail), only the keys of its
// kind are read. Choice positions are given as stored; positions that name no option are the
// reader's to drop. On writing, a right position that names no option is not written.
StoredQuestion readQuestion(const TTest &test, int number, const QuestionReading &how = {},
                            const ProgressSink &progress = {});
// Throws UserError, before the document changes, when a value cannot be stored (see checkValue and
// testfile::joinAnswerList) or the kind is unknown. The section is rebuilt whole: the old one goes,
// then the text and the keys of the kind in the editor's order, so they stand in the reverse of it.
void writeQuestion(TTest &test, int number, const StoredQuestion &question, const ProgressSink &progress = {});

} // namespace testdoc
