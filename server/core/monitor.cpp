/*
 * Keeps the monitor's rows, found by pupil or by connection, and sums their progress into the
 * class's completion. placeRow reuses a returning pupil's row, the connection calls find their row
 * through rowIndexOf, and overallCompletion reads the done flags and answered/total cells those
 * calls leave.
 */
#include "server/core/monitor.h"

#include "shared/lang.h"

namespace server {

QStringList MonitorRow::columns() const
{
    const QString shown = disconnected
                              ? progress + QStringLiteral(" (") +
                                    LangText(QStringLiteral("msgRowDisconnected"), QStringLiteral("нет связи")) + u')'
                              : progress;
    return {firstName, surname, variant, klass, shown, topic, address};
}

bool samePupil(const MonitorRow &a, const MonitorRow &b)
{
    // Address and connection are left out, so a pupil who reconnects from another computer gets
    // the same row back.
    return a.klass == b.klass && a.firstName == b.firstName && a.surname == b.surname && a.variant == b.variant;
}

std::pair<qsizetype, bool> placeRow(QList<MonitorRow> &rows, const MonitorRow &row)
{
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        if (samePupil(rows[i], row)) {
            MonitorRow &back = rows[i];
            back.connection = row.connection;
            back.address = row.address;
            back.topic = row.topic;
            back.disconnected = false;
            // What the pupil had answered stays until the pupil program tells again; a pupil who had
            // finished starts the row again.
            if (back.done || back.progress.indexOf(u'/') < 0)
                back.progress = row.progress;
            back.done = false;
            return {i, false};
        }
    }
    rows.append(row);
    return {rows.size() - 1, true};
}

qsizetype markDisconnected(QList<MonitorRow> &rows, quint64 connection)
{
    const qsizetype i = rowIndexOf(rows, connection);
    if (i >= 0) {
        rows[i].disconnected = true;
        // With its connection cleared to 0, the row no longer matches later events of the ended
        // connection.
        rows[i].connection = 0;
    }
    return i;
}

qsizetype rowIndexOf(const QList<MonitorRow> &rows, quint64 connection)
{
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        if (rows[i].connection == connection)
            return i;
    return -1;
}

std::optional<MonitorRow> rowOf(const QList<MonitorRow> &rows, quint64 connection)
{
    const qsizetype i = rowIndexOf(rows, connection);
    return i < 0 ? std::nullopt : std::optional<MonitorRow>(rows[i]);
}

qsizetype setRowProgress(QList<MonitorRow> &rows, quint64 connection, const QString &progress, bool done)
{
    const qsizetype i = rowIndexOf(rows, connection);
    if (i >= 0) {
        rows[i].progress = progress;
        rows[i].done = done;
    }
    return i;
}

Completion overallCompletion(const QList<MonitorRow> &rows,
                             const std::function<int(const QString &variant)> &questionCount)
{
    qint64 answered = 0;
    qint64 total = 0;
    bool allDone = true;
    for (const MonitorRow &row : rows) {
        if (row.done) {
            // A done row counts its test's question count whatever its cell says, for example 10
            // of 10 for a variant with 10 questions.
            const int count = questionCount(row.variant);
            answered += count;
            total += count;
            continue;
        }
        allDone = false;
        const qsizetype slash = row.progress.indexOf(u'/');
        if (slash < 0)
            continue;
        bool okA = false, okT = false;
        const int a = row.progress.left(slash).toInt(&okA);
        const int t = row.progress.mid(slash + 1).toInt(&okT);
        if (okA && okT && a >= 0 && t >= 0) {
            answered += a;
            total += t;
        }
    }
    Completion c;
    // Example: rows at 3/10 and 5/10 give 8 of 20, which is 40%; answered*100 is computed in 64
    // bits, and a total claiming more answered than asked is capped at 100.
    if (answered != total && total > 0) {
        c.show = Completion::Show::Percent;
        c.percent = int(std::min<qint64>(answered * 100 / total, 100));
    }
    // This check comes last, so it overrides a percentage; an empty list leaves Nothing.
    if (allDone && !rows.isEmpty()) {
        c.show = Completion::Show::All;
        c.percent = 100;
    }
    return c;
}

} // namespace server
