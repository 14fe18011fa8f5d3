/*
 * Converts tests and question banks into each other, choosing a reader and a writer from each
 * file's extension. A bank file is read once with readBounded and parsed as Moodle XML or GIFT; a
 * .tst is decoded as CP1251, split into lines and turned into a bank with bankFromTest. Output
 * goes through writeMoodleXml, writeGift, or testFromBank with testfile::save, and every path ends
 * in conversionReport. convertFile checks both kinds and the same-file case before reading
 * anything, and runConvert turns its outcome into exit codes 0, 1 or 2.
 */
#include "editor/core/convert.h"

#include "editor/core/gift.h"
#include "editor/core/moodlexml.h"

#include "shared/cp1251.h"
#include "shared/lang.h"
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

namespace editor {

namespace {

QString kindsText()
{
    return LangText(QStringLiteral("bnkKinds"), QStringLiteral("Формат файла определяется расширением: .tst, .xml "
                                                               "(Moodle XML), .gift или .txt (GIFT)."));
}

QString questionWord()
{
    return LangText(QStringLiteral("Question"), QStringLiteral("Вопрос"));
}

// Only MoodleXml selects the XML reader; every other kind is parsed as GIFT, so callers settle the
// kind first.
QuestionBank readBank(const QString &path, FileKind kind)
{
    const QByteArray bytes = readBounded(path);
    return kind == FileKind::MoodleXml ? readMoodleXml(bytes) : readGift(bytes);
}

// The pictures the questions link are looked up in the resource folder derived from the test's
// path.
QuestionBank readTest(const QString &path)
{
    TTest test;
    test.Lines = textfile::splitLines(cp1251::decode(readBounded(path)));
    return bankFromTest(test, testfile::resourceFolderOf(path), questionWord());
}

// Pictures the questions link that the bank holds.
int pictureCount(const QuestionBank &bank)
{
    // A set, so a picture linked by several questions, or twice by one, counts once; a link to a
    // name the bank does not hold is not counted.
    QSet<QString> names;
    for (const BankQuestion &q : bank.questions)
        for (const QString &name : linkedPictures(q.html))
            if (const BankPicture *p = bank.picture(name))
                names.insert(p->name);
    return int(names.size());
}

QStringList writeBank(QuestionBank &bank, const QString &path, FileKind kind)
{
    // written receives how many questions the writer put out, which can be fewer than the bank
    // holds; writeGift also adds its notes to the bank before conversionReport reads it.
    int written = 0;
    const QByteArray bytes = kind == FileKind::MoodleXml ? writeMoodleXml(bank, &written) : writeGift(bank, &written);
    textfile::writeBytes(path, bytes);
    // GIFT output carries no pictures, so its report counts none.
    return conversionReport(bank, written, kind == FileKind::MoodleXml ? pictureCount(bank) : 0);
}

} // namespace

FileKind fileKindOf(const QString &path)
{
    // Only the last suffix counts, lower-cased: "a.GIFT" is Gift, "x.y.tst" is Test, and a name
    // without a dot is Unknown.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"tst")
        return FileKind::Test;
    if (suffix == u"xml")
        return FileKind::MoodleXml;
    if (suffix == u"gift" || suffix == u"txt")
        return FileKind::Gift;
    return FileKind::Unknown;
}

// counter comes in as the editor's resource counter and is handed back in result.counter after
// testFromBank has named the pictures it wrote; the report counts the questions the bank kept.
BankImport importBank(const QString &path, const QString &testsFolder, const QString &folderName, qint32 counter)
{
    QuestionBank bank = readBank(path, fileKindOf(path));
    BankImport result;
    result.category = bank.category();
    result.counter = counter;
    result.test = testFromBank(bank, QDir(testsFolder).filePath(folderName), folderName, result.counter);
    result.report = conversionReport(bank, int(bank.questions.size()), pictureCount(bank));
    return result;
}

QStringList exportTest(const TTest &test, const QString &resourceFolder, const QStringList &category,
                       const QString &path)
{
    QuestionBank bank = bankFromTest(test, resourceFolder, questionWord(), category);
    return writeBank(bank, path, fileKindOf(path));
}

QStringList convertFile(const QString &in, const QString &out)
{
    const FileKind from = fileKindOf(in);
    const FileKind to = fileKindOf(out);
    if (from == FileKind::Unknown || to == FileKind::Unknown)
        throw UserError(kindsText());
    // Comparing absolute paths catches one file under two spellings, such as "a.gift" and
    // "./a.gift", before anything is read.
    if (QFileInfo(in).absoluteFilePath() == QFileInfo(out).absoluteFilePath())
        throw UserError(LangText(QStringLiteral("bnkSameFile"), QStringLiteral("Файл нельзя записать сам в себя.")));
    // A .tst input goes through readTest; a .tst output skips writeBank and continues below.
    QuestionBank bank = from == FileKind::Test ? readTest(in) : readBank(in, from);
    if (to != FileKind::Test)
        return writeBank(bank, out, to);

    const QFileInfo target(out);
    // The programs find a test's stem, and with it its resource folder, up to the first ".".
    if (target.completeBaseName().contains(u'.') || target.completeBaseName().isEmpty())
        throw UserError(LangText(QStringLiteral("bnkTestName"),
                                 QStringLiteral("Имя файла теста не может содержать точку, кроме точки перед .tst: "
                                                "«%1»."))
                            .arg(target.fileName()));
    // The resource folder sits beside the output and is named from its stem; the counter starts at
    // zero for the new test's pictures.
    const QString folderName = testfile::resourceFolderName(target.completeBaseName());
    qint32 counter = 0;
    const TTest test = testFromBank(bank, target.dir().filePath(folderName), folderName, counter);
    testfile::save(out, test);
    return conversionReport(bank, int(bank.questions.size()), pictureCount(bank));
}

int runConvert(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // Anything but exactly an input and an output prints the usage and returns 2 before any file
    // is touched.
    if (arguments.size() != 2) {
        err << LangText(QStringLiteral("bnkUsage"),
                        QStringLiteral("Использование: Quirnel --convert ВХОДНОЙ_ФАЙЛ ВЫХОДНОЙ_ФАЙЛ (.tst, .xml, "
                                       ".gift или .txt)"))
            << Qt::endl;
        return 2;
    }
    // Checking the kinds here gives 2 for a bad extension, rather than the 1 that convertFile's
    // own UserError would end in.
    if (fileKindOf(arguments[0]) == FileKind::Unknown || fileKindOf(arguments[1]) == FileKind::Unknown) {
        err << kindsText() << Qt::endl;
        return 2;
    }
    try {
        for (const QString &line : convertFile(arguments[0], arguments[1]))
            out << line << Qt::endl;
        return 0;
    } catch (const UserError &e) {
        err << e.message() << Qt::endl;
    } catch (const std::exception &e) {
        err << QString::fromLocal8Bit(e.what()) << Qt::endl;
    }
    return 1;
}

} // namespace editor
