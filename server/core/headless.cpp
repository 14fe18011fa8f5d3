/*
 * Parses the options shared by the headless and windowed servers, and runs the headless one.
 * Headless::start reads the settings of the chosen root, loads the requested tests, hands a
 * ServingEnvironment to TcpServing, optionally creates an announcer, and only then opens the
 * listener. The MonitorSink overrides keep the pupil rows in m_rows through the shared row
 * helpers. SIGINT and SIGTERM reach the event loop through a pipe, where stop() files pending
 * results, closes unfinished connections and then the socket before the loop quits.
 */
#include "server/core/headless.h"

#include "server/core/announce.h"
#include "server/core/tcpserving.h"

#include "shared/config.h"
#include "shared/lang.h"
#include "shared/safename.h"
#include "shared/usererror.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace server {

namespace {

// arguments[0] is skipped as the program. When headless is false, --headless, --root and --port
// fall through to the unknown-parameter error. A repeated option overwrites the earlier value,
// except --load, which accumulates.
HeadlessOptions parseOptions(const QStringList &arguments, const QString &defaultRoot, bool headless)
{
    HeadlessOptions o;
    o.root = defaultRoot;
    // Advances i past the value it returns. With {"prog", "--port"}, i is 1 and 1 + 1 >= 2, so it
    // throws naming "--port".
    const auto value = [&](qsizetype &i) {
        if (i + 1 >= arguments.size())
            throw UserError(QStringLiteral("После %1 нужно значение").arg(arguments[i]));
        return arguments[++i];
    };
    // Both bounds are inclusive, and text that toInt cannot read fails like an out-of-range
    // number. For example, "--port 70000" is rejected.
    const auto number = [](const QString &option, const QString &text, int min, int max) {
        bool ok = false;
        const int n = text.toInt(&ok);
        if (!ok || n < min || n > max)
            throw UserError(QStringLiteral("%1: \"%2\" не число от %3 до %4").arg(option, text).arg(min).arg(max));
        return n;
    };
    const QString usage = headless ? QStringLiteral("Tavolt --headless [--root DIR] [--port N] [--minutes M] "
                                                    "[--load \"ПУТЬ В БИБЛИОТЕКЕ\"]...")
                                   : QStringLiteral("Tavolt [--minutes M] [--load \"ПУТЬ В БИБЛИОТЕКЕ\"]...");
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (headless && a == QStringLiteral("--headless"))
            continue;
        if (headless && a == QStringLiteral("--root"))
            o.root = value(i);
        else if (headless && a == QStringLiteral("--port"))
            o.port = number(a, value(i), 0, 65535);
        else if (a == QStringLiteral("--minutes"))
            o.minutes = number(a, value(i), 0, 1'000'000);
        else if (a == QStringLiteral("--load"))
            o.load.append(value(i));
        else
            throw UserError(QStringLiteral("Неизвестный параметр \"%1\". Запуск: %2").arg(a, usage));
    }
    return o;
}

} // namespace

HeadlessOptions parseHeadless(const QStringList &arguments, const QString &defaultRoot)
{
    return parseOptions(arguments, defaultRoot, true);
}

HeadlessOptions parseWindowOptions(const QStringList &arguments, const QString &programFolder)
{
    return parseOptions(arguments, programFolder, false);
}

Headless::Headless(QObject *parent) : QObject(parent) {}

Headless::~Headless()
{
    // The serving core refers to the listener, the tests and this monitor: it goes first.
    delete m_serving;
}

void Headless::log(const QString &line)
{
    std::fputs(safename::printable(line).toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void Headless::start(const HeadlessOptions &options)
{
    // The path is resolved against the current directory now, so everything derived from m_root
    // stays absolute.
    m_root = QDir(options.root).absolutePath();
    // The date is taken once per run and copied into the environment, so the whole run files under
    // it.
    m_recordDate = QDate::currentDate().toString(QStringLiteral("dd.MM.yy"));
    const config::RootConfig settings(m_root);
    lang::setLanguageFolder(m_root);
    lang::setCurrentLanguage(settings.language());
    QString scaleError;
    m_scale = MarkScale::readOrDefault(settings, scaleError);
    // Because the port is a std::optional, an explicit --port 0 wins over the settings instead of
    // counting as absent.
    const int port = options.port ? *options.port : settings.serverPort();

    log(LangText(QStringLiteral("LogBeg"), QStringLiteral("Лог событий:")));
    if (!scaleError.isEmpty())
        log(scaleError);
    for (const QString &path : options.load)
        log(loadInto(m_tests, m_root, path, options.minutes, m_scale));

    ServingEnvironment env;
    env.root = m_root;
    env.recordDate = m_recordDate;
    env.tests = &m_tests;
    env.monitor = this;
    // A function rather than a value, so serving reads m_scale at the moment of each call.
    env.scale = [this] { return m_scale; };
    env.log = [this](const QString &line) { log(line); };
    readServingLimits(env, settings);
    // The serving core and the announcer are built before the socket opens. The announcer is a
    // child of this object, which is why the returned pointer is not kept.
    m_serving = new TcpServing(m_listener.socket(), std::move(env), this);
    announceIfWanted(
        settings, m_listener, m_tests, [this](const QString &line) { log(line); }, this);

    // The UserError thrown here reaches runHeadless, which prints it and exits with status 2.
    if (!m_listener.open(quint16(port)))
        throw UserError(
            LangText(QStringLiteral("ErrorOpenServer"),
                     QStringLiteral("Ошибка сервера -> открыть сервер невозможно, перезапустите программу!")) +
            QStringLiteral(" (") + m_listener.errorString() + u')');
    // Port 0 takes any free port: the line says which.
    log(openedLogLine(m_listener.port()));
}

void Headless::stop()
{
    // Filing is drained first, so results already handed over are filed before pupils are cut off.
    // Only rows that are unfinished and have a connection are closed.
    if (m_serving)
        m_serving->drainFiling();
    for (const MonitorRow &row : std::as_const(m_rows))
        if (!row.done && row.connection != 0 && m_serving)
            m_serving->close(row.connection);
    m_listener.close();
}

void Headless::addRow(const MonitorRow &row)
{
    placeRow(m_rows, row);
}

void Headless::connectionEnded(quint64 connection)
{
    markDisconnected(m_rows, connection);
}

std::optional<MonitorRow> Headless::rowOf(quint64 connection) const
{
    return server::rowOf(m_rows, connection);
}

void Headless::setProgress(quint64 connection, const QString &progress, bool done)
{
    setRowProgress(m_rows, connection, progress, done);
}

void Headless::progressChanged()
{
    // The class's completion is a window's status line, not an event: without a window there is
    // nothing to show.
}

namespace {

// Both ends stay -1 until runHeadless creates the pipe.
int signalPipe[2] = {-1, -1};

// Only write is called here, and its result is ignored, because the handler must not do more than
// that.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

int runHeadless(const QStringList &arguments, const QString &programFolder)
{
    // Signals only write a byte; the event loop reads it and stops the server in order. The handlers
    // are in place before the server says it is open, so a stop that follows at once is orderly too.
    if (::pipe(signalPipe) != 0)
        return 1;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    HeadlessOptions options;
    Headless server;
    try {
        options = parseHeadless(arguments, programFolder);
        server.start(options);
    } catch (const UserError &e) {
        std::fprintf(stderr, "Tavolt: %s\n", e.what());
        return 2;
    }
    // The notifier exists only after a successful start. Reading the byte keeps the pipe from
    // staying readable.
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        char byte;
        [[maybe_unused]] const ssize_t got = ::read(signalPipe[0], &byte, 1);
        server.stop();
        QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

} // namespace server
