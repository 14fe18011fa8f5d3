/*
 * Builds the benchmark's test on disk and reads it back in the shape the server sends it.
 * writeWorkload writes a test of kQuestions questions, each showing one picture, plus kResources
 * files of seeded random bytes. It then loads the test file and the resource folder into files,
 * bytesByName and header. The Workload members make the per-pupil names and the result file each
 * simulated pupil uploads.
 */
#include "workload.h"

#include "shared/markscale.h"
#include "shared/testdoc.h"
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/ttest.h"
#include "shared/usererror.h"

#include <QDir>
#include <QRandomGenerator>

namespace bench {

QString Workload::firstName(int pupil) const
{
    // The number is zero-padded to at least three digits: pupil 7 gives "Ученик007", while pupil
    // 1234 keeps all four digits.
    return QStringLiteral("Ученик%1").arg(pupil, 3, 10, QLatin1Char('0'));
}

QString Workload::surname(int pupil) const
{
    return QStringLiteral("Нагрузкин%1").arg(pupil, 3, 10, QLatin1Char('0'));
}

QString Workload::resultName(int pupil) const
{
    // Surname comes before first name here, the opposite order of recordName.
    return surname(pupil) + u' ' + firstName(pupil) + QStringLiteral(".rst");
}

QString Workload::recordName(int pupil) const
{
    return firstName(pupil) + u' ' + surname(pupil) + QStringLiteral(".ppl");
}

QByteArray Workload::resultBytes() const
{
    // A score line comes first, then one line per question, then one answer line per question.
    QStringList lines{QStringLiteral("100")};
    for (int k = 1; k <= kQuestions; ++k)
        lines.append(QStringLiteral("№%1&100% - верно").arg(k));
    for (int k = 1; k <= kQuestions; ++k)
        lines.append(QStringLiteral("%1;%2. ответ - верно;").arg(k).arg(k % 4 + 1));
    return textfile::joinLines(lines, QStringLiteral("файл результата"));
}

Workload writeWorkload(const QString &root)
{
    Workload w;
    w.stem = QStringLiteral("Информатика&&Нагрузка(1)");
    w.variant = QStringLiteral("1");
    w.klass = QStringLiteral("5А");
    const QDir dir(root);
    const QString testPath = dir.filePath(QStringLiteral("Tests/") + testfile::testFileName(w.stem));
    const QString resourceFolder = dir.filePath(QStringLiteral("Tests/") + testfile::resourceFolderName(w.stem));
    // mkpath on the resource folder also creates Tests/; if either call fails, the run stops
    // before anything is written.
    if (!dir.mkpath(resourceFolder) || !dir.mkpath(QStringLiteral("Pupils")))
        throw UserError(QStringLiteral("Не удаётся создать папки в ") + root);

    TTest test;
    for (int n = 1; n <= Workload::kQuestions; ++n) {
        // With 20 questions and 30 resources the modulo never wraps: question n shows the picture
        // numbered n, padded to two digits, so question 3 shows рис03.gif.
        const QString picture =
            QStringLiteral("рис%1.gif").arg((n - 1) % Workload::kResources + 1, 2, 10, QLatin1Char('0'));
        testdoc::StoredQuestion q;
        q.text = {QStringLiteral("<HTML><BODY>"), QStringLiteral("<P>Вопрос %1</P>").arg(n),
                  QStringLiteral("<P><IMG src=\"%1/%2\"></P>").arg(testfile::resourceFolderName(w.stem), picture),
                  QStringLiteral("</BODY></HTML>")};
        for (int i = 1; i <= 4; ++i)
            q.options << QStringLiteral("%1. ответ").arg(i);
        q.rightPositions = {n % 4};
        q.external = true;
        testdoc::writeQuestion(test, n, q);
    }
    testdoc::writeQuestionCount(test, Workload::kQuestions);
    testfile::save(testPath, test);

    // Varied bytes, so nothing along the way gains from repetition; fixed seeds, so runs compare.
    for (int r = 1; r <= Workload::kResources; ++r) {
        QByteArray bytes(Workload::kResourceSize, Qt::Uninitialized);
        // Each resource gets its own seed from r, so every file differs from the others but comes
        // out the same in every run.
        QRandomGenerator noise(quint32(r) * 2654435761u);
        // The 102400 bytes are filled as exactly 25600 quint32 words, so no byte is left
        // uninitialized.
        noise.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / sizeof(quint32));
        textfile::writeBytes(QDir(resourceFolder).filePath(QStringLiteral("рис%1.gif").arg(r, 2, 10, QLatin1Char('0'))),
                             bytes);
    }

    // The test file is read back from disk rather than built from test, so files holds the bytes
    // as saved.
    w.files.append({testfile::testFileName(w.stem), textfile::readBytes(testPath), {}});
    // The server lists the folder unsorted; the same listing gives the same order here.
    for (const QString &name : QDir(resourceFolder).entryList(QDir::Files, QDir::Unsorted))
        w.files.append({name, textfile::readBytes(QDir(resourceFolder).filePath(name)), {}});
    // bytesByName indexes every file by name, the test file included.
    for (const wire::File &f : std::as_const(w.files))
        w.bytesByName.insert(f.name, f.data);

    const QString topic = QStringLiteral("Нагрузка");
    // With variant "1" the description reads "Тема: Нагрузка, 1В; Предмет: Информатика".
    w.header = wire::TestHeader{MarkScale::defaultScale().bounds, false,
                                QStringLiteral("Тема: ") + topic + QStringLiteral(", ") + w.variant +
                                    QStringLiteral("В; Предмет: Информатика"),
                                0};
    return w;
}

} // namespace bench
