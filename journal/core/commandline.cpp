/*
 * Runs the journal's two windowless modes. parse turns the arguments into an option map and
 * rejects unknown, repeated or valueless options and mixed modes; runCommandLine then hands
 * --gradebook to runGradebook, or otherwise loads one topic through findTopic and writes its
 * report. Every error travels as a Failure holding an exit code and a message, and each UserError
 * from a lower layer is rewrapped with the code of the stage it came from: lookup gives not found,
 * writing gives not written. Only runCommandLine catches Failure. It prints the message on err
 * after "Jorvane: " and returns the code, while each file written is printed on out.
 */
#include "journal/core/commandline.h"

#include "journal/core/browser.h"
#include "journal/core/gradebook.h"
#include "journal/core/report.h"

#include "shared/lang.h"
#include "shared/results.h"
#include "shared/usererror.h"

#include <QDir>
#include <QFileInfo>

#include <map>

namespace journal {
namespace {

// Options are matched exactly, case included; isCommandLine and parse share these names.
const QString kReport = QStringLiteral("--report");
const QString kClass = QStringLiteral("--class");
const QString kDate = QStringLiteral("--date");
const QString kTopic = QStringLiteral("--topic");
const QString kAnalysis = QStringLiteral("--analysis");
const QString kGradebook = QStringLiteral("--gradebook");
const QString kUsage = QStringLiteral("Jorvane --report ФАЙЛ.odt|.xlsx|.pdf --class КЛАСС --date ДАТА --topic ТЕМА "
                                      "[--analysis] | Jorvane --gradebook ФАЙЛ.xlsx|.csv [--class КЛАСС]");

// Thrown only inside this file and caught only by runCommandLine; code is one of the
// CommandLineExit values.
struct Failure
{
    int code;
    QString message;
};

// The options with their values; a flag (--analysis) stands with an empty value.
std::map<QString, QString> parse(const QStringList &arguments)
{
    // emplace into the map is also the duplicate check.
    std::map<QString, QString> options;
    // Starts at 1 to skip the program name. For example, "Jorvane --class 5А --analysis" yields
    // {--analysis: "", --class: "5А"}.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &option = arguments[i];
        // --analysis is the only option that takes no value.
        const bool flag = option == kAnalysis;
        if (!flag && option != kReport && option != kGradebook && option != kClass && option != kDate &&
            option != kTopic)
            throw Failure{kExitUsage, QStringLiteral("Неизвестный параметр \"%1\". Запуск: %2").arg(option, kUsage)};
        // A value option given as the last argument has nothing to take.
        if (!flag && i + 1 >= arguments.size())
            throw Failure{kExitUsage, QStringLiteral("После %1 нет значения. Запуск: %2").arg(option, kUsage)};
        // ++i consumes the value, so the loop resumes after it; "--class 5А --class 6Б" fails here
        // because emplace returns false.
        if (!options.emplace(option, flag ? QString() : arguments[++i]).second)
            throw Failure{kExitUsage, QStringLiteral("Параметр %1 задан дважды. Запуск: %2").arg(option, kUsage)};
    }
    // Gradebook mode accepts only --class beside itself; the check runs before the report mode's
    // required-options test, so that test never applies to it.
    if (options.count(kGradebook)) {
        for (const QString &option : {kReport, kDate, kTopic, kAnalysis})
            if (options.count(option))
                throw Failure{kExitUsage, LangText(QStringLiteral("clNotWithGradebook"),
                                                   QStringLiteral("Параметр %1 не задаётся с %2. Запуск: %3"))
                                              .arg(option, kGradebook, kUsage)};
        return options;
    }
    // Report mode needs all four of these; --analysis stays optional.
    for (const QString &option : {kReport, kClass, kDate, kTopic})
        if (!options.count(option))
            throw Failure{kExitUsage, QStringLiteral("Не задан параметр %1. Запуск: %2").arg(option, kUsage)};
    return options;
}

// Exact membership in the store's class list; the message names the Pupils folder that was
// searched.
void checkClass(const QString &root, const QString &klass)
{
    if (!results::listClasses(root).contains(klass))
        throw Failure{kExitNotFound, QStringLiteral("Класса \"%1\" нет в журнале \"%2\"")
                                         .arg(klass, QDir::toNativeSeparators(results::pupilsFolder(root)))};
}

// The gradebook of the class named, or of every class; the files written on out, one a line.
int runGradebook(const std::map<QString, QString> &options, const QString &root, QTextStream &out, QTextStream &err)
{
    // A relative FILE is resolved against the current folder, so the paths printed on out are
    // absolute.
    const QString file = QFileInfo(options.at(kGradebook)).absoluteFilePath();
    // Lowercased, so ".XLSX" and ".Csv" are accepted.
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix != u"xlsx" && suffix != u"csv")
        throw Failure{kExitUsage, LangText(QStringLiteral("clGradebookFormat"),
                                           QStringLiteral("Формат файла \"%1\" не известен: нужен .xlsx или .csv"))
                                      .arg(QDir::toNativeSeparators(file))};
    // Also picks the CSV naming: a named class writes FILE itself, no class writes one file per
    // class beside it.
    const bool oneClass = options.count(kClass);
    QStringList classes;
    if (oneClass) {
        checkClass(root, options.at(kClass));
        classes.append(options.at(kClass));
    } else {
        // With no class given every class is taken, and an empty store is a not-found error rather
        // than an empty file.
        classes = results::listClasses(root);
        if (classes.isEmpty())
            throw Failure{kExitNotFound, LangText(QStringLiteral("clNoClasses"),
                                                  QStringLiteral("В журнале \"%1\" нет ни одного класса"))
                                             .arg(QDir::toNativeSeparators(results::pupilsFolder(root)))};
    }
    // Every gradebook is built before anything is written, so a build failure leaves no file
    // written.
    QList<Gradebook> books;
    try {
        for (const QString &klass : std::as_const(classes))
            books.append(makeGradebook(root, klass));
    } catch (const UserError &e) {
        throw Failure{kExitNotFound, e.message()};
    }
    // A record that could not be read is left out of the grid; the run still succeeds.
    for (const Gradebook &book : std::as_const(books))
        for (const QString &note : book.notes)
            err << QStringLiteral("Jorvane: ") << note << Qt::endl;

    // Looked up once and shared by every class's output.
    const GradebookTexts texts = GradebookTexts::lookUp();
    QStringList written;
    try {
        if (suffix == u"xlsx") {
            writeGradebookXlsx(books, texts, file);
            written.append(file);
        } else {
            for (const Gradebook &book : std::as_const(books)) {
                const QString path = oneClass ? file : classCsvPath(file, book.klass);
                writeGradebookCsv(book, texts, path);
                written.append(path);
            }
        }
    } catch (const UserError &e) {
        // The paths already written are still printed before the failure, so the caller learns
        // which CSV files exist; with three classes and the second failing, the first path appears
        // and the exit code is 4.
        for (const QString &path : std::as_const(written))
            out << QDir::toNativeSeparators(path) << Qt::endl;
        throw Failure{kExitNotWritten, e.message()};
    }
    for (const QString &path : std::as_const(written))
        out << QDir::toNativeSeparators(path) << Qt::endl;
    return kExitOk;
}

// Checks class, then date, then topic, each with its own message and each giving kExitNotFound.
// The topic can only be checked after loading, because topicMenu is gathered from the records.
LoadedTopic findTopic(const QString &root, const QString &klass, const QString &date, const QString &topic)
{
    checkClass(root, klass);
    if (!results::readDates(results::listedClassFolder(root, klass)).contains(date))
        throw Failure{kExitNotFound, QStringLiteral("У класса \"%1\" нет даты \"%2\"").arg(klass, date)};
    LoadedTopic loaded = loadTopic(root, klass, date, topic);
    if (!loaded.topicMenu.contains(topic))
        throw Failure{kExitNotFound,
                      QStringLiteral("У класса \"%1\" нет темы \"%2\" на дату \"%3\"").arg(klass, topic, date)};
    return loaded;
}

} // namespace

// Only the two mode options decide; other arguments alone leave the program to open its window.
bool isCommandLine(const QStringList &arguments)
{
    const QStringList options = arguments.mid(1);
    return options.contains(kReport) || options.contains(kGradebook);
}

// An explicitly set platform, even a non-offscreen one, is left as it is.
void useOffscreenPlatformUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

int runCommandLine(const QStringList &arguments, const QString &root, QTextStream &out, QTextStream &err)
{
    try {
        const std::map<QString, QString> options = parse(arguments);
        if (options.count(kGradebook))
            return runGradebook(options, root, out, err);
        const QString file = QFileInfo(options.at(kReport)).absoluteFilePath();
        // An empty optional means the extension names no known format.
        const std::optional<ReportFormat> format = reportFormatOf(file);
        if (!format)
            throw Failure{kExitUsage, QStringLiteral("Формат файла \"%1\" не известен: нужен .odt, .xlsx или .pdf")
                                          .arg(QDir::toNativeSeparators(file))};
        LoadedTopic loaded;
        try {
            // A UserError from loading becomes not found, like the failures of findTopic's own
            // checks.
            loaded = findTopic(root, options.at(kClass), options.at(kDate), options.at(kTopic));
        } catch (const UserError &e) {
            throw Failure{kExitNotFound, e.message()};
        }
        Report report = makeReport(loaded);
        // The analysis is added only when the flag was given; its UserError is also reported as
        // not found.
        if (options.count(kAnalysis)) {
            try {
                addAnalysis(report, root, loaded);
            } catch (const UserError &e) {
                throw Failure{kExitNotFound, e.message()};
            }
        }
        try {
            writeReport(report, *format, file);
        } catch (const UserError &e) {
            throw Failure{kExitNotWritten, e.message()};
        }
        // The path is printed only after writeReport returned without throwing.
        out << QDir::toNativeSeparators(file) << Qt::endl;
        return kExitOk;
    } catch (const Failure &failure) {
        err << QStringLiteral("Jorvane: ") << failure.message << Qt::endl;
        return failure.code;
    }
}

} // namespace journal
