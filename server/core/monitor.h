// The participant monitor's rows and the class's overall completion, without any window.
#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace server {

struct MonitorRow
{
    QString firstName;
    QString surname;
    QString variant;
    QString klass;
    QString progress; // "0/0", "<n>%" while resources are sent, "<answered>/<total>", or the done text
    QString topic;
    QString address;           // as the pupil program reported it; shown only
    quint64 connection = 0;    // the connection this row belongs to; 0 when it has none
    bool done = false;         // the pupil has answered every question; the cell then shows the done text
    bool disconnected = false; // the connection ended before the result came; the row waits for the pupil

    // The cells as shown: a disconnected row says so after its progress.
    QStringList columns() const;
};

// One pupil of the class, whichever connection it comes on: the same class, names and variant.
bool samePupil(const MonitorRow &a, const MonitorRow &b);

// Where a registration's row goes: the row of the same pupil comes back (its place, now with this
// connection and address, connected again), otherwise a new row is appended. Returns its index and
// whether it is new.
std::pair<qsizetype, bool> placeRow(QList<MonitorRow> &rows, const MonitorRow &row);

// The connection has ended: its row shows it disconnected and belongs to no connection any more.
// Returns the row's index, or -1 when the connection has none.
qsizetype markDisconnected(QList<MonitorRow> &rows, quint64 connection);

constexpr int kMonitorColumns = 7;

// The newest row of a connection in the list, or -1.
qsizetype rowIndexOf(const QList<MonitorRow> &rows, quint64 connection);

// The newest row of a connection, and setting its progress; both do nothing without such a row.
std::optional<MonitorRow> rowOf(const QList<MonitorRow> &rows, quint64 connection);
qsizetype setRowProgress(QList<MonitorRow> &rows, quint64 connection, const QString &progress, bool done);

struct Completion
{
    enum class Show { Nothing, Percent, All };
    Show show = Show::Nothing;
    int percent = 0;
};

// Sums every row's progress: a done row counts its test's question count as answered and total, any
// other row the two numbers of its "answered/total" cell. A cell without "/" (download percentage,
// or anything unreadable) counts nothing. Percent is shown while answered differs from total;
// 100 when every row is done; otherwise nothing changes.
Completion overallCompletion(const QList<MonitorRow> &rows,
                             const std::function<int(const QString &variant)> &questionCount);

} // namespace server
