#include "testview.h"

#include "shared/cp1251.h"
#include "shared/lang.h"
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace journal {
namespace {

const QString kConf = QStringLiteral("<Conf>");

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

bool hasSection(const TTest &test, const QString &section)
{
    return std::any_of(test.Lines.cbegin(), test.Lines.cend(),
                       [&](const QString &line) { return cp1251::equalsIgnoreCase(line, section); });
}

// The answer split for the kind, and lbl1's caption.
void showAnswer(QuestionView &v, int kind, const QString &answer)
{
    v.kind = kind;
    v.answerItems.clear();
    v.answerText.clear();
    v.captionKey = QStringLiteral("frmVTlbl1") + QString::number(kind);
    switch (kind) {
    case 1:
        v.answerItems = itemsBefore(answer, u';');
        v.captionDefault = QStringLiteral("Ответы:");
        break;
    case 2:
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
void markOptions(QuestionView &v, const TTest &test, const QString &section)
{
    const auto number = [&](const QString &key) {
        bool ok = false;
        const int n = test.ReadKey(section, key).trimmed().toInt(&ok);
        return ok ? n : 0;
    };
    // Bounded by the file's own size: a count from a damaged file cannot run away.
    const int count = std::clamp(number(QStringLiteral("cntO")), 0, int(test.Lines.size()));
    const int rightCount = std::clamp(number(QStringLiteral("cntTO")), 0, int(test.Lines.size()));
    QList<int> right;
    for (int i = 1; i <= rightCount; ++i)
        right.append(number(QStringLiteral("tOtv%1").arg(i)));
    QList<bool> used(v.answerItems.size(), false);
    for (int i = 0; i < count; ++i) {
        OptionRow row{test.ReadKey(section, QStringLiteral("Otv%1").arg(i + 1)), right.contains(i), false};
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
    const QString type = test.ReadKey(kConf, QStringLiteral("TypeTest"));
    QString text = LangText(QStringLiteral("ttest"), QStringLiteral("Тип теста:")) + QString(21, u' ');
    if (type == QStringLiteral("Standart") || type.isEmpty())
        text += LangText(QStringLiteral("stand"), QStringLiteral("Стандартный")) + QStringLiteral("\r\n") +
                LangText(QStringLiteral("cntquest"), QStringLiteral("Количество вопросов:")) + QString(3, u' ') +
                test.ReadKey(kConf, QStringLiteral("cntV"));
    else if (type == QStringLiteral("Dynamic"))
        text += QString(7, u' ') + LangText(QStringLiteral("dynam"), QStringLiteral("Динамический")) +
                QStringLiteral("\r\n") +
                LangText(QStringLiteral("viewquest"), QStringLiteral("Будет показано вопросов:")) + QString(3, u' ') +
                test.ReadKey(kConf, QStringLiteral("countView"));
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
    const QString section = TTest::QuestionSection(number);
    if (!m_test) {
        v.problem = LangText(QStringLiteral("msgnotest"), QStringLiteral("Файл теста не найден или не читается:")) +
                    u' ' + m_testFileName;
    } else if (!hasSection(*m_test, section)) {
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

    m_test->ReadQuestionText(number, v.page);
    QString kindText = m_test->ReadKey(section, QStringLiteral("TypAnsw"));
    if (kindText.isEmpty())
        kindText = QStringLiteral("1");
    bool ok = false;
    int kind = kindText.trimmed().toInt(&ok);
    // A kind the window has no view for shows the answer whole, as typed.
    if (!ok || kind < 1 || kind > 3)
        kind = 3;
    if (kind == 2) {
        v.leftColumn = itemsBefore(m_test->ReadKey(section, QStringLiteral("AnswL")), u'#');
        v.rightColumn = itemsBefore(m_test->ReadKey(section, QStringLiteral("AnswR")), u'#');
    }
    showAnswer(v, kind, answer);
    if (kind == 1)
        markOptions(v, *m_test, section);
    else if (kind == 3)
        v.expected = m_test->ReadKey(section, QStringLiteral("AStr"));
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
