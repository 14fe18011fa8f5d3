/*
 * Runs the journal without its window when the arguments hold --report. The four options are
 * parsed and checked, then the class, date and topic are looked up in the journal at root, and the
 * report is written in the format named by its file extension. Every failure is thrown as a
 * Failure that carries an exit code and a message. It is caught once, in runCommandLine, printed
 * to the error stream and returned as the exit code. On success the report's path is printed and
 * kExitOk returned.
 */
#include "commandline.h"

#include "browser.h"
#include "report.h"

#include "shared/results.h"
#include "shared/usererror.h"

#include <QDir>
#include <QFileInfo>

#include <map>

namespace journal {
namespace {

// The options runCommandLine accepts. Each is followed by exactly one value, and all four are
// required.
const QString kReport = QStringLiteral("--report");
const QString kClass = QStringLiteral("--class");
const QString kDate = QStringLiteral("--date");
const QString kTopic = QStringLiteral("--topic");
const QString kUsage = QStringLiteral("Jorvane --report ФАЙЛ.odt|.xlsx|.pdf --class КЛАСС --date ДАТА --topic ТЕМА");

// The exit code the process returns, with its message. Thrown below and caught only in
// runCommandLine.
struct Failure
{
    int code;
    QString message;
};

// Reads option and value pairs from argument 1 on. For example, "--class" as the last argument
// fails as having no value, and a second "--date" fails as given twice even when both values are
// the same.
std::map<QString, QString> parse(const QStringList &arguments)
{
    std::map<QString, QString> options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &option = arguments[i];
        if (option != kReport && option != kClass && option != kDate && option != kTopic)
            throw Failure{kExitUsage, QStringLiteral("Неизвестный параметр \"%1\". Запуск: %2").arg(option, kUsage)};
        if (i + 1 >= arguments.size())
            throw Failure{kExitUsage, QStringLiteral("После %1 нет значения. Запуск: %2").arg(option, kUsage)};
        if (!options.emplace(option, arguments[++i]).second)
            throw Failure{kExitUsage, QStringLiteral("Параметр %1 задан дважды. Запуск: %2").arg(option, kUsage)};
    }
    for (const QString &option : {kReport, kClass, kDate, kTopic})
        if (!options.count(option))
            throw Failure{kExitUsage, QStringLiteral("Не задан параметр %1. Запуск: %2").arg(option, kUsage)};
    return options;
}

// Checked in steps so the message names the first thing missing: the class, then its date, then
// the topic, which is known only once loadTopic has read that date.
LoadedTopic findTopic(const QString &root, const QString &klass, const QString &date, const QString &topic)
{
    if (!results::listClasses(root).contains(klass))
        throw Failure{kExitNotFound, QStringLiteral("Класса \"%1\" нет в журнале \"%2\"")
                                         .arg(klass, QDir::toNativeSeparators(results::pupilsFolder(root)))};
    if (!results::readDates(results::listedClassFolder(root, klass)).contains(date))
        throw Failure{kExitNotFound, QStringLiteral("У класса \"%1\" нет даты \"%2\"").arg(klass, date)};
    LoadedTopic loaded = loadTopic(root, klass, date, topic);
    if (!loaded.topicMenu.contains(topic))
        throw Failure{kExitNotFound,
                      QStringLiteral("У класса \"%1\" нет темы \"%2\" на дату \"%3\"").arg(klass, topic, date)};
    return loaded;
}

} // namespace

bool isCommandLine(const QStringList &arguments)
{
    // True when any argument after the program name is exactly --report. Everything else is
    // checked later by parse.
    return arguments.mid(1).contains(kReport);
}

void useOffscreenPlatformUnlessSet()
{
    // The offscreen platform lets the report be made without a display. A platform already set in
    // the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

int runCommandLine(const QStringList &arguments, const QString &root, QTextStream &out, QTextStream &err)
{
    try {
        const std::map<QString, QString> options = parse(arguments);
        // Made absolute, so the path printed on success names the file wherever the process was
        // started.
        const QString file = QFileInfo(options.at(kReport)).absoluteFilePath();
        const std::optional<ReportFormat> format = reportFormatOf(file);
        // The extension is checked before the journal is read, so a wrong format fails at once
        // with the usage code.
        if (!format)
            throw Failure{kExitUsage, QStringLiteral("Формат файла \"%1\" не известен: нужен .odt, .xlsx или .pdf")
                                          .arg(QDir::toNativeSeparators(file))};
        LoadedTopic loaded;
        // A UserError from the lookup and one from the writing are told apart by their exit codes:
        // kExitNotFound versus kExitNotWritten.
        try {
            loaded = findTopic(root, options.at(kClass), options.at(kDate), options.at(kTopic));
        } catch (const UserError &e) {
            throw Failure{kExitNotFound, e.message()};
        }
        try {
            writeReport(makeReport(loaded), *format, file);
        } catch (const UserError &e) {
            throw Failure{kExitNotWritten, e.message()};
        }
        out << QDir::toNativeSeparators(file) << Qt::endl;
        return kExitOk;
    } catch (const Failure &failure) {
        err << QStringLiteral("Jorvane: ") << failure.message << Qt::endl;
        return failure.code;
    }
}

} // namespace journal
