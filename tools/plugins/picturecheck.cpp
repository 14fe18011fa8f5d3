/*
 * Loads a test, counts its questions by kind, and checks every link in the question texts against
 * the files of the test's resource folder. Each link that is not an address has its file name
 * recorded as named; picture links among them are counted and reported missing when the folder
 * holds no such file. Folder files that no link names are listed as unlinked. describe only reads
 * the Report that check fills, turning it into lines of text.
 */
#include "picturecheck.h"

#include "editor/core/library.h"

#include "shared/testdoc.h"
#include "shared/testfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace picturecheck {

namespace {

// Every attribute other than href, in any letter case, counts as a picture link: "SRC" and
// "background" do, "HREF" does not.
bool isPicture(const testfile::Link &link)
{
    return link.attribute.compare(QStringLiteral("href"), Qt::CaseInsensitive) != 0;
}

// For {3, 7} this gives "№3, №7"; an empty list gives an empty string.
QString numbers(const QList<int> &list)
{
    QStringList text;
    for (int n : list)
        text << QStringLiteral("№%1").arg(n);
    return text.join(QStringLiteral(", "));
}

} // namespace

Report check(const QString &testFile)
{
    const TTest test = testfile::load(testFile);
    Report report;
    report.testFile = testFile;
    // A negative count is clamped to 0, so the question loop runs no times.
    report.questions = std::max(0, testdoc::questionCount(test));

    // Only the kind and the text are looked at: nothing else of a question can stop the check.
    const testdoc::QuestionReading how{testdoc::KindSpelling::Digit, testdoc::UnknownKind::Keep,
                                       testdoc::BadNumber::Zero, testdoc::LongCount::Clamp};
    const QDir folder(testfile::resourceFolderOf(testFile));
    QSet<QString> named;
    for (int number = 1; number <= report.questions; ++number) {
        const testdoc::StoredQuestion q = testdoc::readQuestion(test, number, how);
        // The editor takes a question without a kind for one with a choice of answers.
        if (!q.kind)
            report.unknownKind << number;
        else if (*q.kind == testdoc::AnswerKind::Choice)
            ++report.choice;
        else if (*q.kind == testdoc::AnswerKind::Matching)
            ++report.matching;
        else
            ++report.typed;

        const QStringList &text = q.text;
        for (const QString &line : std::as_const(text)) {
            for (const testfile::Link &link : testfile::findLinks(line)) {
                if (editor::isAddress(link.value))
                    continue;
                const QString name = editor::linkedFileName(link.value);
                // The name is recorded before the picture test, so a file named only by an href
                // link is not reported as unlinked.
                named.insert(name);
                if (!isPicture(link))
                    continue;
                ++report.pictures;
                // An empty name is reported missing without a look at the folder.
                if (name.isEmpty() || !QFileInfo(folder.filePath(name)).isFile())
                    report.missing << MissingPicture{number, link.value};
            }
        }
    }
    // Hidden and system files are listed too, sorted by name, so each file the folder holds is
    // compared with the named set; subfolders are not listed.
    for (const QString &file : folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (!named.contains(file))
            report.unlinked << file;
    return report;
}

QString describe(const Report &report)
{
    QStringList lines;
    lines << QStringLiteral("Тест: %1").arg(QDir::toNativeSeparators(report.testFile));
    lines << QStringLiteral("Вопросов: %1 (с выбором ответа: %2, на соответствие: %3, с вводом ответа: %4)")
                 .arg(report.questions)
                 .arg(report.choice)
                 .arg(report.matching)
                 .arg(report.typed);
    if (!report.unknownKind.isEmpty())
        lines << QStringLiteral("Вопросы неизвестного вида: %1").arg(numbers(report.unknownKind));
    lines << QStringLiteral("Ссылок на рисунки: %1, рисунков нет в папке теста: %2")
                 .arg(report.pictures)
                 .arg(report.missing.size());
    for (const MissingPicture &picture : report.missing)
        lines << QStringLiteral("    Вопрос №%1: %2").arg(picture.question).arg(picture.link);
    if (!report.unlinked.isEmpty()) {
        lines << QStringLiteral(
                     "Файлы папки теста, на которые нет ссылок (редактор удалит их при сохранении теста): %1")
                     .arg(report.unlinked.size());
        for (const QString &file : report.unlinked)
            lines << QStringLiteral("    ") + file;
    }
    // Lines are joined with '\n' and the text has no trailing newline.
    return lines.join(u'\n');
}

} // namespace picturecheck
