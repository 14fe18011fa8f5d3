// The pupil's result file until the server has it: written once, offered again as asked, deleted
// only after the server confirmed it, and otherwise kept and named.
#include "client/core/delivery.h"

#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QtTest>

using namespace client;

// Each test function, and each data row, starts from init(), so every run gets a new temporary
// folder, an empty upload list and a new ResultDelivery.
class TstDelivery : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void keptUntilConfirmed_data();
    void keptUntilConfirmed();
    void nothingToSendBeforeItIsWritten();
    void unwritableFileIsAnError();

private:
    // Recreated by init() before every run, so a result file kept by one data row is never seen by
    // the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Every path the delivery hands to its upload callback, in order. The tests count send() calls
    // by this list's size.
    QStringList m_uploaded;
    std::unique_ptr<ResultDelivery> m_delivery;
    QString m_path;
    const results::ResultFile m_file{67, {results::questionLine(1, QStringLiteral("100% - верно"))},
                                     {results::answerRecord(1, QStringLiteral("a;"))}};
};

void TstDelivery::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_uploaded.clear();
    // The callback only records the path and uploads nothing. This lets the tests see when the
    // delivery offers the file and how often.
    m_delivery = std::make_unique<ResultDelivery>([this](const QString &path) { m_uploaded << path; });
    m_path = m_dir->filePath(QStringLiteral("Петров Иван.rst"));
}

void TstDelivery::keptUntilConfirmed_data()
{
    QTest::addColumn<QStringList>("answers"); // what the server says, in order
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<int>("told"); // how many "not stored" answers the pupil is told of
    QTest::newRow("stored at once") << QStringList{QStringLiteral("edlr")} << true << 0;
    QTest::newRow("busy, then stored") << QStringList{QStringLiteral("waitres"), QStringLiteral("edlr")} << true << 0;
    // Two "errres" answers but only one telling. notStored() returns true just once here, so the
    // pupil hears of a refusal only the first time.
    QTest::newRow("full disk twice, then stored")
        << QStringList{QStringLiteral("errres"), QStringLiteral("errres"), QStringLiteral("edlr")} << true << 1;
    // The file is never confirmed, so finish() must keep it and return its path.
    QTest::newRow("never stored") << QStringList{QStringLiteral("errres"), QStringLiteral("waitres")} << false << 1;
    QTest::newRow("no answer at all") << QStringList{} << false << 0;
}

void TstDelivery::keptUntilConfirmed()
{
    QFETCH(QStringList, answers);
    QFETCH(bool, deleted);
    QFETCH(int, told);
    // The file is written before anything is sent. nothingToSendBeforeItIsWritten shows that
    // send() does nothing without it.
    m_delivery->write(m_path, m_file);
    QCOMPARE(results::readResultFile(m_path), m_file);
    m_delivery->send();
    int tellings = 0;
    // Trace for "busy, then stored": send(), then "waitres" and a second send(), then "edlr" and
    // stored(). That gives two uploads, and no send() follows the confirmation.
    for (const QString &answer : answers) {
        if (answer == QStringLiteral("edlr"))
            m_delivery->stored();
        else if (answer == QStringLiteral("errres"))
            tellings += m_delivery->notStored() ? 1 : 0;
        if (answer != QStringLiteral("edlr"))
            m_delivery->send(); // offered again, as the pupil program does
    }
    QCOMPARE(tellings, told);
    // Even a confirmed file still exists at this point. It is deleted only in finish().
    QVERIFY(QFile::exists(m_path));
    const qsizetype sends = m_uploaded.size();
    m_delivery->send();
    // After stored(), a further send() adds no upload. Unconfirmed files grow the list by one.
    QCOMPARE(m_uploaded.size(), deleted ? sends : sends + 1); // a confirmed file is not sent again
    QCOMPARE(m_uploaded.first(), m_path);

    // finish() deletes a confirmed file and returns an empty string. Otherwise it keeps the file
    // and returns its path so it can be named to the pupil.
    QCOMPARE(m_delivery->finish(), deleted ? QString() : m_path);
    QCOMPARE(QFile::exists(m_path), !deleted);
    QCOMPARE(m_delivery->finish(), QString()); // told once
}

void TstDelivery::nothingToSendBeforeItIsWritten()
{
    m_delivery->send();
    QVERIFY(m_uploaded.isEmpty());
    QCOMPARE(m_delivery->finish(), QString());
}

void TstDelivery::unwritableFileIsAnError()
{
    const QString inMissingFolder = m_dir->filePath(QStringLiteral("нет/Петров Иван.rst"));
    // Writing into a folder that does not exist throws UserError. After that, the delivery has
    // nothing to offer.
    QVERIFY_THROWS_EXCEPTION(UserError, m_delivery->write(inMissingFolder, m_file));
    m_delivery->send();
    QVERIFY(m_uploaded.isEmpty());
}

QTEST_GUILESS_MAIN(TstDelivery)
#include "tst_delivery.moc"
