// The server's window-free rules: overall completion, the mark scale and its editing, update folding.
#include "server/core/monitor.h"
#include "server/core/scaleeditor.h"
#include "server/core/updates.h"

#include "shared/config.h"
#include "shared/markscale.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QtTest>

using namespace server;

namespace {

// Names and class stay empty; variant, progress text and done are what overallCompletion reads.
MonitorRow row(const char *variant, const char *progress, bool done = false)
{
    MonitorRow r;
    r.variant = QString::fromUtf8(variant);
    r.progress = QString::fromUtf8(progress);
    r.done = done;
    return r;
}

} // namespace

// Pure functions and value types, run without any window.
class TstServerCore : public QObject
{
    Q_OBJECT

private slots:
    void completion_data();
    void completion();
    void aPupilWhoComesBackKeepsOneRow();

    void markOf_data();
    void markOf();
    void evenBounds_data();
    void evenBounds();
    void scaleEditorKeepsFieldsOnlyWhenAnotherMarkIsChosen();
    void scaleInSettings();

    void updateListIsFoldedIntoSettings();
};

void TstServerCore::completion_data()
{
    QTest::addColumn<QList<MonitorRow>>("rows");
    QTest::addColumn<int>("show");
    QTest::addColumn<int>("percent");
    // Variant "1" has 20 questions, "2" has 10.
    QTest::newRow("3 and 7 of 10") << QList<MonitorRow>{row("2", "3/10"), row("2", "7/10")}
                                   << int(Completion::Show::Percent) << 50;
    // A done row counts its variant's full 20, so 20 + 5 of 20 + 20 = 25/40 = 62.5, shown as 62.
    QTest::newRow("done with 20 and 5 of 20")
        << QList<MonitorRow>{row("1", "Выполнено", true), row("1", "5/20")} << int(Completion::Show::Percent) << 62;
    // With every row done, the whole count is shown as All at 100.
    QTest::newRow("all done") << QList<MonitorRow>{row("1", "Выполнено", true), row("2", "Выполнено", true)}
                              << int(Completion::Show::All) << 100;
    // A lone row at 0/0 leaves nothing to show, and so does an empty monitor.
    QTest::newRow("only just registered") << QList<MonitorRow>{row("1", "0/0")} << int(Completion::Show::Nothing) << 0;
    // A percentage cell is left out of both sums: 1 of variant 2's 10 gives 10, not 1 of 30.
    QTest::newRow("download percentage counts nothing")
        << QList<MonitorRow>{row("1", "40%"), row("2", "1/10")} << int(Completion::Show::Percent) << 10;
    // The unreadable x/y row adds nothing to either sum: 5 of 10 gives 50.
    QTest::newRow("unreadable cell counts nothing")
        << QList<MonitorRow>{row("1", "x/y"), row("2", "5/10")} << int(Completion::Show::Percent) << 50;
    QTest::newRow("empty monitor") << QList<MonitorRow>{} << int(Completion::Show::Nothing) << 0;
}

void TstServerCore::completion()
{
    QFETCH(QList<MonitorRow>, rows);
    QFETCH(int, show);
    QFETCH(int, percent);
    // The count callback gives 20 questions for variant "1" and 10 for any other.
    const Completion c =
        overallCompletion(rows, [](const QString &variant) { return variant == QStringLiteral("1") ? 20 : 10; });
    QCOMPARE(int(c.show), show);
    // The percent is compared only when something is to be shown.
    if (c.show != Completion::Show::Nothing)
        QCOMPARE(c.percent, percent);
}

// A pupil whose connection ends shows as disconnected; registering again on a new connection (or
// after the server was restarted with the rows kept) brings back the same row, so the class's
// completion counts every pupil once and reaches 100.
void TstServerCore::aPupilWhoComesBackKeepsOneRow()
{
    // Every pupil built here is variant "2" at 0/0 in class 5А, with the given connection number.
    const auto pupil = [](const char *surname, quint64 connection) {
        MonitorRow r = row("2", "0/0");
        r.firstName = QStringLiteral("Иван");
        r.surname = QString::fromUtf8(surname);
        r.klass = QStringLiteral("5А");
        r.connection = connection;
        return r;
    };
    QList<MonitorRow> rows;
    // placeRow answers with the row's index and whether a new row was added.
    QCOMPARE(placeRow(rows, pupil("Петров", 1)), (std::pair<qsizetype, bool>{0, true}));
    QCOMPARE(placeRow(rows, pupil("Сидоров", 2)), (std::pair<qsizetype, bool>{1, true}));
    // Progress is set by connection number: Петров to 4/10, Сидоров done at 10/10.
    setRowProgress(rows, 1, QStringLiteral("4/10"), false);
    setRowProgress(rows, 2, QStringLiteral("10/10"), true);

    // The row index comes back the first time; once the row is marked disconnected its connection
    // no longer matches, so a second call gives −1.
    QCOMPARE(markDisconnected(rows, 1), 0);
    QVERIFY(rows[0].disconnected);
    QVERIFY(!rowOf(rows, 1)); // the old connection no longer finds it
    // Column 4 keeps the progress and adds a suffix in brackets while the pupil is disconnected.
    QVERIFY(rows[0].columns()[4].startsWith(QStringLiteral("4/10 (")));
    QCOMPARE(markDisconnected(rows, 1), -1);

    // The same class, names and variant on a new connection: the same row, with what was answered.
    MonitorRow again = pupil("Петров", 7);
    again.address = QStringLiteral("10.0.0.7");
    // Same class, names and variant: row 0 is reused rather than added. It takes the new
    // connection and address, loses the disconnected mark and the bracketed suffix.
    QCOMPARE(placeRow(rows, again), (std::pair<qsizetype, bool>{0, false}));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].connection, quint64(7));
    QCOMPARE(rows[0].address, QStringLiteral("10.0.0.7"));
    QVERIFY(!rows[0].disconnected);
    QCOMPARE(rows[0].columns()[4], QStringLiteral("4/10"));
    // Another variant is another row.
    MonitorRow otherVariant = pupil("Петров", 8);
    otherVariant.variant = QStringLiteral("1");
    // A differing variant makes a new row, which is removed again so completion counts only the
    // two pupils.
    QCOMPARE(placeRow(rows, otherVariant).second, true);
    rows.removeLast();

    // Connection 7 now owns row 0, so finishing it makes both rows done: All at 100.
    setRowProgress(rows, 7, QStringLiteral("10/10"), true);
    const Completion c = overallCompletion(rows, [](const QString &) { return 10; });
    QCOMPARE(int(c.show), int(Completion::Show::All));
    QCOMPARE(c.percent, 100);
}

void TstServerCore::markOf_data()
{
    QTest::addColumn<QList<int>>("bounds");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("mark");
    // Each case fits mark = 1 + the number of the first four bounds at or below the percent. For
    // example, 45 against 20, 40, 50, 80 passes two bounds, giving mark 3, and 40 against 20, 40,
    // 40, 80 passes three, giving mark 4.
    const QList<int> standard{20, 40, 60, 80, 100};
    QTest::newRow("0") << standard << 0 << 1;
    QTest::newRow("20 on a shared bound") << standard << 20 << 2;
    QTest::newRow("40 on a shared bound") << standard << 40 << 3;
    QTest::newRow("59") << standard << 59 << 3;
    QTest::newRow("60") << standard << 60 << 4;
    QTest::newRow("100") << standard << 100 << 5;
    QTest::newRow("gap takes the mark below it") << QList<int>{20, 40, 50, 80, 100} << 45 << 3;
    QTest::newRow("empty range loses to the next") << QList<int>{20, 40, 40, 80, 100} << 40 << 4;
}

void TstServerCore::markOf()
{
    QFETCH(QList<int>, bounds);
    QFETCH(int, percent);
    QFETCH(int, mark);
    QCOMPARE(MarkScale::markOf(bounds, percent), mark);
}

void TstServerCore::evenBounds_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("bounds");
    QTest::newRow("5") << 5 << QList<int>{20, 40, 60, 80, 100};
    // 100/6 ≈ 16.67 rounds to 17, so the bounds are 17, 34, 51, 68, 85, and the last is 100 rather
    // than 102; 100/8 = 12.5 rounds to 13.
    QTest::newRow("6") << 6 << QList<int>{17, 34, 51, 68, 85, 100};
    QTest::newRow("7") << 7 << QList<int>{14, 28, 42, 56, 70, 84, 100};
    QTest::newRow("8") << 8 << QList<int>{13, 26, 39, 52, 65, 78, 91, 100};
}

void TstServerCore::evenBounds()
{
    QFETCH(int, count);
    QFETCH(QList<int>, bounds);
    QCOMPARE(MarkScale::evenBounds(count), bounds);
}

void TstServerCore::scaleEditorKeepsFieldsOnlyWhenAnotherMarkIsChosen()
{
    // A step rounded up (60 marks: 1.6667 -> 2) would pass 100; no bound may.
    for (int count : {60, 67, 99, 100}) {
        // Each count yields exactly that many bounds, all within 0..100, ending at 100.
        const QList<int> b = MarkScale::evenBounds(count);
        QCOMPARE(b.size(), count);
        QVERIFY(std::all_of(b.begin(), b.end(), [](int v) { return v >= 0 && v <= 100; }));
        QCOMPARE(b.last(), 100);
    }

    ScaleEditor e;
    e.load(MarkScale::defaultScale());
    e.choose(1, 20, 40); // mark 2 as shown
    e.choose(2, 20, 45); // "До:" of mark 2 set to 45, then mark 3 chosen
    // Mark 3's lower bound follows the 45 typed as mark 2's upper bound.
    QCOMPARE(e.lower(2), 45);
    QCOMPARE(e.scale(false).bounds, (QList<int>{20, 45, 60, 80, 100}));
    // Typed but no other mark chosen: not kept.
    QCOMPARE(e.scale(true).bounds, (QList<int>{20, 45, 60, 80, 100}));
    // The flag passed to scale() comes back as the scale's strict setting.
    QVERIFY(e.scale(true).strict);
    // b0 is no stored bound: the first mark starts at 0 whatever the field held.
    e.choose(0, 45, 60);
    e.choose(1, 7, 20);
    QCOMPARE(e.lower(0), 0);
    // Rebuilding for 6 marks resets the choice to the first mark and replaces the edited bounds
    // with the even ones.
    e.rebuild(6);
    QCOMPARE(e.count(), 6);
    QCOMPARE(e.chosen(), 0);
    QCOMPARE(e.scale(false).bounds, (QList<int>{17, 34, 51, 68, 85, 100}));
}

void TstServerCore::scaleInSettings()
{
    QTemporaryDir dir;
    config::RootConfig c(dir.path());
    // With nothing saved in the settings, reading gives the default scale; a seven-mark strict
    // scale then survives a write and read.
    QCOMPARE(MarkScale::read(c), MarkScale::defaultScale());
    const MarkScale seven{MarkScale::evenBounds(7), true};
    seven.write(c);
    QCOMPARE(MarkScale::read(c), seven);

    // A [ball] section with count 3, and later one with a bound of 150, makes read throw UserError
    // instead of returning a scale.
    textfile::writeLines(c.path(), {QStringLiteral("[ball]"), QStringLiteral("count=3")});
    QVERIFY_THROWS_EXCEPTION(UserError, MarkScale::read(c));
    textfile::writeLines(c.path(), {QStringLiteral("[ball]"), QStringLiteral("count=5"), QStringLiteral("2=150")});
    QVERIFY_THROWS_EXCEPTION(UserError, MarkScale::read(c));
}

void TstServerCore::updateListIsFoldedIntoSettings()
{
    QTemporaryDir dir;
    // Without upd.ini there is nothing to fold, and false is returned.
    QVERIFY(!foldInstalledUpdate(dir.path()));
    textfile::writeLines(dir.filePath(QStringLiteral("upd.ini")),
                         {QStringLiteral("[files]"), QStringLiteral("name=server#client#"), QStringLiteral("[ver]"),
                          QStringLiteral("server=3.02"), QStringLiteral("client=3.01")});
    // Folding returns true and removes upd.ini; the server and client versions from its [ver]
    // section end up in the root settings.
    QVERIFY(foldInstalledUpdate(dir.path()));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("upd.ini"))));
    const config::RootConfig c(dir.path());
    QCOMPARE(c.installedVersion(config::RootConfig::Unit::Server), QStringLiteral("3.02"));
    QCOMPARE(c.installedVersion(config::RootConfig::Unit::Client), QStringLiteral("3.01"));
    // Translation, not named in upd.ini, reads "1".
    QCOMPARE(c.installedVersion(config::RootConfig::Unit::Translation), QStringLiteral("1"));
}

// No QApplication windows are needed, so the guiless main is enough.
QTEST_GUILESS_MAIN(TstServerCore)
#include "tst_server_core.moc"
