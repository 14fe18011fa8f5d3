// The server without a window, for labs without a display and for automation: loads tests given on
// the command line, serves pupils, files results and writes every log line to standard output.
#pragma once

#include "server/core/listener.h"
#include "server/core/loadedtests.h"
#include "server/core/serving.h"

#include <QObject>
#include <QStringList>

namespace server {

class TcpServing;

struct HeadlessOptions
{
    QString root;
    std::optional<int> port; // overrides [server] port for this run; 0 takes any free port
    int minutes = 0;         // time limit of every test loaded here
    QStringList load;        // library paths, e.g. "Информатика&&Основы HTML(1)"
};

// Parses "--headless [--root DIR] [--port N] [--minutes M] [--load PATH]...". Throws UserError naming
// what is wrong. defaultRoot is the program's folder.
HeadlessOptions parseHeadless(const QStringList &arguments, const QString &defaultRoot);
// The options of the server with its window, "[--minutes M] [--load PATH]...": it always serves its
// own folder on the port of its settings, so --root and --port are errors there.
HeadlessOptions parseWindowOptions(const QStringList &arguments, const QString &programFolder);

class Headless : public QObject, public MonitorSink
{
    Q_OBJECT
public:
    explicit Headless(QObject *parent = nullptr);
    ~Headless() override;

    // Loads the tests and opens the listening socket. Throws UserError when a test cannot be loaded
    // or the port cannot be opened.
    void start(const HeadlessOptions &options);
    // As closing the main window: pupils still testing are disconnected, the socket is closed.
    void stop();

    quint16 port() const { return m_listener.port(); }
    const QList<MonitorRow> &rows() const { return m_rows; }

    void addRow(const MonitorRow &row) override;
    void connectionEnded(quint64 connection) override;
    std::optional<MonitorRow> rowOf(quint64 connection) const override;
    void setProgress(quint64 connection, const QString &progress, bool done) override;
    void progressChanged() override;

private:
    void log(const QString &line);

    QString m_root;
    QString m_recordDate;
    MarkScale m_scale;
    LoadedTests m_tests;
    QList<MonitorRow> m_rows;
    Listener m_listener;
    TcpServing *m_serving = nullptr;
};

// Runs the headless server until SIGINT or SIGTERM; returns the process's exit status.
int runHeadless(const QStringList &arguments, const QString &programFolder);

} // namespace server
