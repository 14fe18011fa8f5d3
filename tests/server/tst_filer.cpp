// Tests of the filing worker's timing: filing waits while results keep coming, but never past its
// bound, and stopping files everything at once.
#include "server/core/filer.h"
#include "server/core/spool.h"

#include "../support/bytes.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString kData = QStringLiteral(TEST_DATA_DIR "/results/");
const QString kTest = u"Информатика&&Основы HTML(1).tst"_s;

} // namespace

class TstFiler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void filesAfterAPause();
    void eachResultRestartsTheWait();
    void waitsNoLongerThanTheBound();
    void waitsWhileResultsCome();

private:
    // Writes a receipt of the pupil into the spool; returns its path.
    QString spooled(const QString &surname);
    QStringList filedNames(const QSignalSpy &spy) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
};

void TstFiler::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = m_dir->path();
    QVERIFY(QDir().mkpath(m_root + u"/Pupils"_s));
    QVERIFY(QDir().mkpath(m_root + u"/Tests"_s));
    QVERIFY(QFile::copy(kData + u"Tests/"_s + kTest, m_root + u"/Tests/"_s + kTest));
}

QString TstFiler::spooled(const QString &surname)
{
    server::Receipt r;
    r.recordDate = u"15.03.07"_s;
    r.klass = u"5А"_s;
    r.firstName = u"Иван"_s;
    r.surname = surname;
    r.variant = u"1"_s;
    r.testFileName = kTest;
    r.scale = MarkScale::defaultScale();
    r.label = u"x.rst"_s;
    r.address = u"127.0.0.2"_s;
    r.received = QDateTime::currentDateTime();
    r.result = testbytes::fileBytes(kData + u"result-66-three-questions.rst"_s);
    return server::spool::write(m_root, r);
}

// The pupils named by the "filed" lines, in the order they were told.
QStringList TstFiler::filedNames(const QSignalSpy &spy) const
{
    QStringList names;
    for (const QList<QVariant> &args : spy)
        for (const QString &line : args.at(0).value<server::IntakeOutcome>().logLines)
            names.append(line.section(u", "_s, 1, 1));
    return names;
}

void TstFiler::filesAfterAPause()
{
    server::Filer filer(m_root, {100, 60000});
    QSignalSpy spy(&filer, &server::Filer::filed);
    for (const QString &surname : {u"Аверин"_s, u"Борисов"_s, u"Власов"_s})
        filer.file(spooled(surname));
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 3, 10000);
    QCOMPARE(filedNames(spy), (QStringList{u"Иван Аверин"_s, u"Иван Борисов"_s, u"Иван Власов"_s}));
    QVERIFY(server::spool::pending(m_root).isEmpty());
    QCOMPARE(QDir(m_root + u"/Pupils/5А"_s).entryList({u"*.ppl"_s}).size(), 3);
}

void TstFiler::eachResultRestartsTheWait()
{
    server::Filer filer(m_root, {1000, 60000});
    QSignalSpy spy(&filer, &server::Filer::filed);
    QStringList surnames;
    for (int i = 0; i < 8; ++i) {
        surnames.append(u"Иван Ученик%1"_s.arg(i));
        filer.file(spooled(u"Ученик%1"_s.arg(i)));
        QTest::qWait(200);
    }
    QCOMPARE(spy.size(), 0); // 1.6 s of results, none 1 s after the one before
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 8, 10000);
    QCOMPARE(filedNames(spy), surnames);
}

void TstFiler::waitsNoLongerThanTheBound()
{
    // No pause ever comes, as far as the filer knows: the bound alone starts filing.
    server::Filer filer(m_root, {60000, 100});
    QSignalSpy spy(&filer, &server::Filer::filed);
    filer.file(spooled(u"Аверин"_s));
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 10000);
    QVERIFY(server::spool::pending(m_root).isEmpty());
}

void TstFiler::waitsWhileResultsCome()
{
    server::Filer filer(m_root, {60000, 60000});
    QSignalSpy spy(&filer, &server::Filer::filed);
    const QString first = spooled(u"Аверин"_s);
    filer.file(first);
    filer.file(first); // handed over twice, filed once
    filer.file(spooled(u"Борисов"_s));
    QTest::qWait(300);
    QCOMPARE(spy.size(), 0);
    QCOMPARE(server::spool::pending(m_root).size(), 2);
    // Stopping does not wait for the pause.
    filer.drain();
    QCOMPARE(filedNames(spy), (QStringList{u"Иван Аверин"_s, u"Иван Борисов"_s}));
    QVERIFY(server::spool::pending(m_root).isEmpty());
}

QTEST_GUILESS_MAIN(TstFiler)
#include "tst_filer.moc"
