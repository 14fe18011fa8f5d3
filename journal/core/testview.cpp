#include "journal/core/testview.h"

#include "shared/cp1251.h"
#include "shared/lang.h"
#include "shared/testdoc.h"
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace journal {
namespace {

// The window shows whatever a damaged file holds: a kind it has no view for is shown as a typed
// answer, a count that is no number as 0, and counts are bounded by the file's own size.
const testdoc::QuestionReading kViewReading{testdoc::KindSpelling::Number, testdoc::UnknownKind::AsTyped,
                                            testdoc::BadNumber::Zero, testdoc::LongCount::Clamp};

// A line of text as HTML: markup characters escaped, and any character the page's code page lacks
// written as a character reference, so the page can always be written.
QString htmlText(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (!cp1251::canEncode(c))
            out += QStringLiteral("&#%1;").arg(c.unicode());
        else
            out += c;
    }
    return out;
}

QStringList problemPage(const QString &problem)
{
    return {QStringLiteral("<HTML>"), QStringLiteral("<BODY><P>") + htmlText(problem) + QStringLiteral("</P></BODY>"),
            QStringLiteral("</HTML>")};
}

// The answer split for the kind, and lbl1's caption.
void showAnswer(QuestionView &v, testdoc::AnswerKind kind, const QString &answer)
{
    v.kind = kind;
    v.answerItems.clear();
    v.answerText.clear();
    v.captionKey = QStringLiteral("frmVTlbl1") + QString::number(int(kind));
    switch (kind) {
    case testdoc::AnswerKind::Choice:
        v.answerItems = itemsBefore(answer, u';');
        v.captionDefault = QStringLiteral("Ответы:");
        break;
    case testdoc::AnswerKind::Matching:
        v.answerItems = itemsBefore(answer, u';');
        v.captionDefault = QStringLiteral("Соотношение слов:");
        break;
    default:
        v.answerText = answer;
        v.captionDefault = QStringLiteral("Ответ:");
        break;
    }
}

// Every option of a choice question with the right ones and the pupil's ticks. The pupil's items are
// "<option> - <verdict>" in the pupil's language; an option is ticked when an item begins with it
// and " - ". Items that match no option are kept apart.
void markOptions(QuestionView &v, const testdoc::StoredQuestion &q)
{
    QList<bool> used(v.answerItems.size(), false);
    for (int i = 0; i < q.options.size(); ++i) {
        OptionRow row{q.options[i], q.rightPositions.contains(i), false};
        for (qsizetype k = 0; k < v.answerItems.size(); ++k)
            if (!used[k] && v.answerItems[k].startsWith(row.text + QStringLiteral(" - "))) {
                row.chosen = used[k] = true;
                break;
            }
        v.options.append(row);
    }
    for (qsizetype k = 0; k < v.answerItems.size(); ++k)
        if (!used[k])
            v.extraItems.append(v.answerItems[k]);
}

} // namespace

QStringList itemsBefore(const QString &text, QChar separator)
{
    QStringList items = text.split(separator);
    items.removeLast(); // what follows the last separator, or the whole text when there is none
    return items;
}

QString testInformation(const TTest &test)
{
    const QString type = testdoc::headerText(test, testdoc::HeaderKey::TestType);
    QString text = LangText(QStringLiteral("ttest"), QStringLiteral("Тип теста:")) + QString(21, u' ');
    const testdoc::TestType kind = testdoc::testTypeOf(type);
    if (kind == testdoc::TestType::Standard)
        text += LangText(QStringLiteral("stand"), QStringLiteral("Стандартный")) + QStringLiteral("\r\n") +
                LangText(QStringLiteral("cntquest"), QStringLiteral("Количество вопросов:")) + QString(3, u' ') +
                testdoc::headerText(test, testdoc::HeaderKey::QuestionCount);
    else if (kind == testdoc::TestType::Dynamic)
        text += QString(7, u' ') + LangText(QStringLiteral("dynam"), QStringLiteral("Динамический")) +
                QStringLiteral("\r\n") +
                LangText(QStringLiteral("viewquest"), QStringLiteral("Будет показано вопросов:")) + QString(3, u' ') +
                testdoc::headerText(test, testdoc::HeaderKey::ShownCount);
    else
        text += type;
    return text + QStringLiteral("\r\n");
}

void TestView::open(const QString &testPath, int index, const QString &answer)
{
    m_testFileName = QFileInfo(testPath).fileName();
    m_test.reset();
    if (!testPath.isEmpty()) {
        try {
            m_test = testfile::load(testPath);
        } catch (const UserError &) {
            // The page says so below; the answer is still worth seeing.
        }
    }

    QuestionView v;
    v.kind = m_view.kind;
    const int number = index + 1;
    testdoc::StoredQuestion q;
    if (m_test)
        q = testdoc::readQuestion(*m_test, number, kViewReading);
    if (!m_test) {
        v.problem = LangText(QStringLiteral("msgnotest"), QStringLiteral("Файл теста не найден или не читается:")) +
                    u' ' + m_testFileName;
    } else if (!q.present) {
        v.problem = LangText(QStringLiteral("msgnoquest"), QStringLiteral("Этого вопроса нет в файле теста:")) + u' ' +
                    LangText(QStringLiteral("Question"), QStringLiteral("Вопрос")) + QStringLiteral(" №") +
                    QString::number(number);
    }
    if (!v.problem.isEmpty()) {
        v.page = problemPage(v.problem);
        showAnswer(v, v.kind, answer);
        m_view = v;
        return;
    }

    v.page = q.text;
    const testdoc::AnswerKind kind = *q.kind;
    if (*q.kind == testdoc::AnswerKind::Matching) {
        v.leftColumn = q.left;
        v.rightColumn = q.right;
    }
    showAnswer(v, kind, answer);
    if (*q.kind == testdoc::AnswerKind::Choice)
        markOptions(v, q);
    else if (*q.kind == testdoc::AnswerKind::Typed)
        v.expected = q.expected;
    m_view = v;
}

QString TestView::information() const
{
    if (!m_test)
        return m_view.problem;
    return testInformation(*m_test);
}

QString TestView::writePage(const QString &testsFolder) const
{
    const QString path = QDir(testsFolder).filePath(QStringLiteral("temp.htm"));
    textfile::writeLines(path, m_view.page);
    return path;
}

} // namespace journal
