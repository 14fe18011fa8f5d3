#include "server/core/intake.h"

#include "shared/cp1251.h"
#include "shared/lang.h"
#include "shared/safename.h"
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace server {
namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A result that can never be filed whole: the record gets what it can, the bytes go to Unfiled.
struct Unfileable
{
    QString message;
};

// A text that goes into the record must fit on one line in the record's code page.
void checkRecordText(const QString &text)
{
    if (text.contains(u'\r') || text.contains(u'\n') || cp1251::firstUnencodable(text) >= 0)
        throw Unfileable{
            LangText(QStringLiteral("msgIntakeBadField"), QStringLiteral("Недопустимый текст для журнала:")) +
            QStringLiteral(" \"") + text + u'"'};
}

// The copy of a result that could not be filed whole. Its name comes from the receipt, so filing the
// same receipt again after a crash writes the same file instead of a second one.
QString keepUnfiled(const QString &root, const Receipt &receipt)
{
    const QString folder = root + QStringLiteral("/Unfiled");
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder))
            throw UserError(LangText(QStringLiteral("msgNoCrDir"), QStringLiteral("Невозможно создать папку")) +
                            u' ' + native(folder));
        textfile::syncFolder(root);
    }
    QString name = results::resultFileName(receipt.firstName, receipt.surname);
    name.insert(name.size() - 4, QStringLiteral(" (%1)").arg(receipt.id));
    const QString target = folder + u'/' + name;
    textfile::writeBytes(target, receipt.result);
    return target;
}

QString who(const Receipt &receipt)
{
    return receipt.firstName.trimmed() + u' ' + receipt.surname.trimmed();
}

// The receipt waits in the spool: the record did not change, or what changed is not yet known to be
// on the disk and is found there when the receipt is filed again.
IntakeOutcome retryLater(const Receipt &receipt, const QString &error)
{
    IntakeOutcome out;
    out.retry = true;
    out.error = error;
    out.logLines.append(
        LangText(QStringLiteral("msgIntakeLater"), QStringLiteral("Результат пока не занесён в журнал:")) + u' ' +
        who(receipt) + QStringLiteral(" (") + error + QStringLiteral("). ") +
        LangText(QStringLiteral("msgIntakeWaits"), QStringLiteral("Он сохранён и будет занесён позже.")));
    return out;
}

// Filed, but the receipt could not be handed over to the lesson's list or removed: it stays in the
// spool, and filing it again finds it filed and tries once more.
void staysInSpool(IntakeOutcome &out, const QString &error)
{
    out.retry = true;
    out.error = error;
    out.logLines.append(error);
}

// A spool file that is no receipt is moved into Unfiled, or stays for a retry when it cannot be.
IntakeOutcome setAside(const QString &root, const QString &spoolPath, const QString &error)
{
    IntakeOutcome out;
    out.error = error;
    out.logLines.append(error);
    const QString folder = root + QStringLiteral("/Unfiled");
    const QString target = folder + u'/' + QFileInfo(spoolPath).fileName();
    if (QDir().mkpath(folder) && QFile::rename(spoolPath, target)) {
        out.keptAt = target;
        out.logLines.append(LangText(QStringLiteral("msgIntakeKept"), QStringLiteral("Файл результата сохранён:")) +
                            u' ' + native(target));
    } else {
        out.retry = true;
    }
    return out;
}

} // namespace

QString topicText(const QString &testFileName)
{
    return testfile::topicOf(testFileName);
}

IntakeOutcome fileReceipt(const QString &root, const Receipt &receipt, int lockWaitMs,
                          textfile::PendingFolders *pending)
{
    IntakeOutcome out;
    const QString classFolder = results::classFolder(root, receipt.klass);
    const QString &date = receipt.recordDate;
    try {
        // What the record will hold is worked out first: nothing is written for a result that
        // cannot even be read.
        std::optional<Unfileable> unfileable;
        const QString testFile = QFileInfo(receipt.testFileName).fileName();
        const QString topic = topicText(testFile);
        const QString variant = receipt.variant.trimmed();
        QStringList lines;
        try {
            if (testFile.isEmpty())
                throw Unfileable{LangText(QStringLiteral("msgIntakeNoTest"),
                                          QStringLiteral("Тест этого варианта не известен, результат не занесён:")) +
                                 u' ' + who(receipt) + QStringLiteral(", ") + variant};
            if (date.trimmed().isEmpty())
                throw Unfileable{LangText(QStringLiteral("msgIntakeNoDate"), QStringLiteral("Не задана дата записи"))};
            for (const QString &text : {date, topic, variant, testFile})
                checkRecordText(text);
            lines = textfile::splitLines(cp1251::decode(receipt.result));
        } catch (const Unfileable &u) {
            out.error = u.message;
            out.keptAt = keepUnfiled(root, receipt);
            out.logLines << out.error
                         << LangText(QStringLiteral("msgIntakeKept"), QStringLiteral("Файл результата сохранён:")) +
                                u' ' + native(out.keptAt);
            return out;
        }
        const QString firstLine = lines.value(0);
        const std::optional<int> percent = results::percentage(firstLine);
        const QStringList blockLines = lines.mid(1);
        if (!percent)
            unfileable = Unfileable{
                LangText(QStringLiteral("msgIntakeBadPercent"),
                         QStringLiteral("Первая строка файла результата не является процентом от 0 до 100:")) +
                QStringLiteral(" \"") + firstLine + u'"'};
        // A line that reads as a section header would split the block and could pose as a date section.
        else if (std::any_of(blockLines.cbegin(), blockLines.cend(), opensSection))
            unfileable = Unfileable{LangText(QStringLiteral("msgIntakeBadLines"),
                                             QStringLiteral("Строки ответов в файле результата начинаются с \"[\" и "
                                                            "не занесены в журнал"))};

        if (!results::createClassFolder(root, receipt.klass))
            throw UserError(LangText(QStringLiteral("msgNoCrDir"), QStringLiteral("Невозможно создать папку")) + u' ' +
                            native(classFolder));
        textfile::PendingFolders own;
        textfile::PendingFolders &folders = pending ? *pending : own;
        // Also when an earlier attempt made the class folder and stopped before syncing it.
        folders.add(results::pupilsFolder(root));
        // The date list stays locked until the entry is in the record: the journal removes a date
        // only under this lock and only when no record has an entry on it, so a date being filed
        // cannot vanish from the list under the entry.
        const results::RecordLock dateLock(results::dateListPath(classFolder), lockWaitMs);
        results::addDate(classFolder, date, lockWaitMs, &folders);

        const QString record = results::recordPath(classFolder, receipt.firstName, receipt.surname);
        results::changeRecord(
            record,
            [&](results::Record &pupil) {
                if (pupil.receipts(date).contains(receipt.id)) {
                    out.already = true;
                    return false;
                }
                // The copy aside comes before the record, so a crash between them still leaves both.
                if (unfileable)
                    out.keptAt = keepUnfiled(root, receipt);
                std::optional<QString> mark;
                if (percent)
                    mark = QString::number(receipt.scale.markOf(*percent));
                out.entry = pupil.addEntry(date, {topic, variant, testFile, firstLine, mark}, receipt.id);
                out.mark = mark.value_or(QString());
                if (!unfileable)
                    pupil.appendBlock(results::blockHeader(date, topic, variant), blockLines);
                return true;
            },
            lockWaitMs, &folders);
        // A record found holding the receipt may have been written by a run that stopped before
        // syncing its folder: the folder is synced all the same before the receipt may go.
        if (out.already)
            folders.add(classFolder);
        if (!pending)
            own.sync();
        if (out.already) {
            out.filed = true;
            out.logLines.append(
                LangText(QStringLiteral("msgIntakeAlready"), QStringLiteral("Результат уже был занесён в журнал:")) +
                u' ' + safename::classStoreName(receipt.klass) + QStringLiteral(", ") + who(receipt) +
                QStringLiteral(", ") + topic);
            return out;
        }

        if (unfileable) {
            out.error = unfileable->message;
            out.logLines << out.error
                         << LangText(QStringLiteral("msgIntakeKept"), QStringLiteral("Файл результата сохранён:")) +
                                u' ' + native(out.keptAt);
            return out;
        }
        out.filed = true;
        out.logLines.append(LangText(QStringLiteral("msgIntakeFiled"), QStringLiteral("Результат занесён в журнал:")) +
                            u' ' + safename::classStoreName(receipt.klass) + QStringLiteral(", ") + who(receipt) +
                            QStringLiteral(", ") + topic + QStringLiteral(", ") +
                            LangText(QStringLiteral("msgIntakeMark"), QStringLiteral("оценка")) + u' ' + out.mark);
        return out;
    } catch (const UserError &e) {
        return retryLater(receipt, e.message());
    } catch (const std::exception &e) {
        return retryLater(receipt, QString::fromLocal8Bit(e.what()));
    }
}

QList<IntakeOutcome> fileSpooled(const QString &root, const QStringList &spoolPaths, int lockWaitMs)
{
    QList<IntakeOutcome> outcomes(spoolPaths.size());
    QList<Receipt> receipts(spoolPaths.size());
    QList<bool> fromReceipt(spoolPaths.size(), false); // went through fileReceipt
    textfile::PendingFolders pending;
    {
        // Receipts of one class in a row are filed under one hold of the class's date list.
        std::optional<results::RecordLock> classLock;
        QString lockedClass;
        QString lockError; // why the class's date list could not be had
        for (qsizetype i = 0; i < spoolPaths.size(); ++i) {
            const QString &path = spoolPaths[i];
            IntakeOutcome &out = outcomes[i];
            if (!QFileInfo::exists(path)) {
                out.already = true; // filed and removed by an earlier attempt
                continue;
            }
            try {
                receipts[i] = spool::read(path);
            } catch (const UserError &e) {
                out = setAside(root, path, e.message());
                continue;
            }
            const QString classFolder = results::classFolder(root, receipts[i].klass);
            if (classFolder != lockedClass) {
                classLock.reset();
                lockedClass = classFolder;
                lockError.clear();
            }
            fromReceipt[i] = true;
            // Held by another program: the class's other results wait for the next attempt, instead
            // of each waiting for the lock again.
            if (!lockError.isEmpty()) {
                out = retryLater(receipts[i], lockError);
                continue;
            }
            // A class made by the first of its results is held from the second on.
            if (!classLock && QFileInfo(classFolder).isDir()) {
                try {
                    classLock.emplace(results::dateListPath(classFolder), lockWaitMs);
                } catch (const UserError &e) {
                    lockError = e.message();
                    out = retryLater(receipts[i], lockError);
                    continue;
                }
            }
            out = fileReceipt(root, receipts[i], lockWaitMs, &pending);
        }
    }
    const auto later = [&](const QString &error) {
        for (qsizetype i = 0; i < outcomes.size(); ++i)
            if (fromReceipt[i] && !outcomes[i].retry)
                outcomes[i] = retryLater(receipts[i], error);
    };
    try {
        pending.sync();
    } catch (const UserError &e) {
        // The records may hold the results already; filing them again finds them there.
        later(e.message());
        return outcomes;
    }
    QList<Receipt> kept;
    for (qsizetype i = 0; i < outcomes.size(); ++i)
        if (fromReceipt[i] && !outcomes[i].retry)
            kept.append(receipts[i]);
    try {
        // The receipts were the lasting mark that the pupils heard "stored"; the lessons' lists take
        // it over before the receipts go, or the receipts stay for the next attempt.
        spool::Acknowledged::keep(root, kept);
    } catch (const UserError &e) {
        // Filed all the same, and the receipts stay for the next attempt, which finds them filed.
        for (qsizetype i = 0; i < outcomes.size(); ++i)
            if (fromReceipt[i] && !outcomes[i].retry)
                staysInSpool(outcomes[i], e.message());
        return outcomes;
    }
    textfile::PendingFolders removed;
    qsizetype lastRemoved = -1;
    for (qsizetype i = 0; i < outcomes.size(); ++i) {
        if (!fromReceipt[i] || outcomes[i].retry)
            continue;
        try {
            spool::remove(spoolPaths[i], &removed);
            lastRemoved = i;
        } catch (const UserError &e) {
            staysInSpool(outcomes[i], e.message());
        }
    }
    try {
        removed.sync();
    } catch (const UserError &e) {
        // Told, but no cause to try again: a removal lost in a crash only means that receipt is
        // filed again, and found filed.
        if (lastRemoved >= 0)
            outcomes[lastRemoved].logLines.append(e.message());
    }
    return outcomes;
}

IntakeOutcome fileSpooled(const QString &root, const QString &spoolPath, int lockWaitMs)
{
    return fileSpooled(root, QStringList{spoolPath}, lockWaitMs).constFirst();
}

} // namespace server
