// Question banks of other testing systems (Moodle XML, GIFT) as the editor holds them between a file
// and a test: the questions in the three kinds a test knows, their pictures, and a list of what a
// conversion could not carry over. A bank becomes a test with its resource folder, and a test a bank.
#pragma once

#include "shared/testdoc.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace editor {

using AnswerKind = testdoc::AnswerKind;

// Largest bank or test file read: a bank of thousands of questions with pictures stays well below it.
inline constexpr qint64 kMaxBankBytes = 64 * 1024 * 1024;
// Largest picture taken from a bank.
inline constexpr qint64 kMaxPictureBytes = 16 * 1024 * 1024;
// Most questions in one bank or test converted: a test of thousands of questions is already far more
// than a lesson asks, and each one costs the programs' line scans.
inline constexpr int kMaxBankQuestions = 5000;

// A question text of a bank links its pictures as this prefix, "/", and the picture's name
// percent-encoded: the form Moodle writes.
inline constexpr char16_t kPictureLink[] = u"@@PLUGINFILE@@";

struct BankQuestion
{
    int number = 0;       // its place among the questions of the file it came from, from 1
    QString name;         // its title there, or empty
    QStringList category; // its place in the library, from the top
    QString html;         // the question text: what a page holds inside BODY
    AnswerKind kind = AnswerKind::Choice;
    QStringList choices; // kind 1, plain texts
    QList<bool> correct; // kind 1: the right ones
    QStringList left;    // kind 2: left[i] matches right[i]
    QStringList right;
    QString expected;         // kind 3, as the pupil types it
    bool keyWords = false;    // kind 3: each word of expected must be in the answer
    bool caseMatters = false; // kind 3
};

struct BankPicture
{
    QString name; // a bare file name, unique in the bank
    QByteArray bytes;
};

// What a conversion left out or had to change, in the order the teacher reads them.
enum class Loss {
    Skipped,        // a kind of question no test holds
    Malformed,      // a question written with an error
    Feedback,       // feedback texts and hints
    Grades,         // penalty, question weight
    Weights,        // partial credit of answers
    ExtraAnswers,   // short answers accepted besides the first
    NoFullMarks,    // a short answer question without an answer of full marks
    NoRight,        // a choice without a right answer
    Distractors,    // matching answers without a question
    AnswerPicture,  // pictures in answers
    MissingPicture, // a linked picture that is not there
    BadPicture,     // a picture that cannot be read
    Recoded,        // characters outside the code page of tests
    AnswerChanged,  // an answer the test file could not hold as it was
    Wildcard,       // "*" patterns taken as key words
    Markdown,       // Markdown text taken as plain text
    Categories,     // questions of several categories in one test
    NotExported,    // pictures a GIFT file cannot hold
    CaseLost,       // letter case that GIFT cannot make count
    KeyWords,       // key words written as a "*" pattern
    NoAnswers,      // a question without answers, not written
};

// Each loss once, with the questions it touched.
class BankNotes
{
public:
    void add(Loss loss, int number, const QString &detail = {});
    bool isEmpty() const { return m_items.isEmpty(); }
    bool contains(Loss loss) const;
    // One line per loss in the order of Loss: its text, then the questions ("№1–3, №5 «detail»"), the
    // first few of many.
    QStringList lines() const;

private:
    struct Item
    {
        Loss loss;
        QList<std::pair<int, QString>> places;
    };
    QList<Item> m_items;
};

struct QuestionBank
{
    QList<BankQuestion> questions;
    QList<BankPicture> pictures;
    int seen = 0; // questions met in the file, the skipped ones included
    BankNotes notes;

    // Takes a picture and returns the name its links use: a safe bare name made from `name`; the same
    // picture under the same name is kept once, another picture of a taken name gets a name of its own.
    QString addPicture(const QString &name, const QByteArray &bytes);
    const BankPicture *picture(const QString &name) const;
    // The place in the library of the first question; several places are noted.
    QStringList category();

private:
    QHash<QString, qsizetype> m_pictureAt; // lower-case name -> position in pictures
    QHash<QString, int> m_nextNumber;      // wanted name -> the next number to try for another picture
};

// Throws the UserError for a file of more than kMaxBankQuestions questions once the count passes it.
void countQuestion(int seen);

// A bare file name for a picture named `raw` in a bank (a path in it goes): the name itself when every
// program takes it as a file of the test, else "picture." and its extension (or one its bytes show).
QString safePictureName(const QString &raw, const QByteArray &bytes = {});
// A bank link to the picture `name`, and the picture names a text links, in the order they stand.
QString pictureLink(const QString &name);
QStringList linkedPictures(const QString &html);

// The inside of a question page's BODY, without the table that places the editor's own texts.
QString pageBody(const QStringList &page);
// The page a test stores for the inside of a BODY: CP1251 with other characters as references, and
// no line the test file would take for a key or an End line.
QStringList pageOf(const QString &body);
// Plain text of a piece of HTML: tags gone, character references decoded, blanks collapsed.
QString plainText(const QString &html);
// Text as HTML: special characters escaped, line breaks kept.
QString htmlOfText(const QString &text);
// Moodle's own text format as HTML: tags pass as written, line breaks are kept.
QString htmlOfMoodleText(const QString &text);
// A category path of a bank ("$course$/top/Алгебра/Дроби", "//" for a "/" in a name) as library
// categories: the system's own top levels left out.
QStringList categoryPath(const QString &path);
// Human name of a question type of Moodle.
QString questionTypeName(const QString &type);
// "№4 «Title»": how a question is named to the teacher.
QString questionLabel(const BankQuestion &q);

// A question has something to answer with: choices, pairs, or an expected text.
bool hasAnswers(const BankQuestion &q);
// A short answer with "*" patterns ("*кош*дом*") becomes key words ("кош дом"), noted; "\*" is a star.
void takeWildcards(BankQuestion &q, BankNotes &notes);
// Key words as a "*" pattern of short answers, stars in the words escaped.
QString wildcardOf(const QString &keyWords);

// A weight in percent as banks write it: up to five decimals, no trailing zeros ("33.33333", "-50").
QString percentText(double percent);

// The test of a bank: its pictures written into folderPath (made when the first one comes; a name
// taken there gets "f" + counter + its extension), linked as folderName + "/" + name. Answers the
// test file cannot hold are changed and noted. Throws UserError when the bank holds no question or a
// picture cannot be written.
TTest testFromBank(QuestionBank &bank, const QString &folderPath, const QString &folderName, qint32 &counter);

// The bank of a test: its resource files (in resourceFolder) taken in as pictures, the questions
// named questionWord + " №" + number, all in the given library place. Throws UserError when the test
// cannot be read.
QuestionBank bankFromTest(const TTest &test, const QString &resourceFolder, const QString &questionWord,
                          const QStringList &category = {});

// The bytes of a file of at most limit bytes. Throws UserError naming the file when it is no regular
// file, is larger or cannot be read.
QByteArray readBounded(const QString &path, qint64 limit = kMaxBankBytes);

// What a conversion carried over, then what it did not, for the teacher to read.
QStringList conversionReport(const QuestionBank &bank, int carried, int pictures);

} // namespace editor
