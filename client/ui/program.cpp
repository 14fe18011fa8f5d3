#include "client/ui/program.h"

#include "shared/lang.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/llang.h"
#include "shared/usererror.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimer>

namespace client {

SessionEnvironment PupilProgram::environment(const QString &clientFolder, SessionListener *listener)
{
    SessionEnvironment env;
    env.clientFolder = clientFolder;
    env.listener = listener;
    return env;
}

PupilProgram::PupilProgram(const QString &clientFolder, QObject *parent)
    : QObject(parent), m_reg(clientFolder), m_test(clientFolder), m_result(clientFolder),
      m_connection(environment(clientFolder, this)),
      m_delivery([this](const QString &path) { m_connection.session().sendResult(path); }), m_folder(clientFolder),
      m_wallClock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    m_reg.addRecaptioner([this](ui::Recaptioner &r) {
        m_test.LLang(r);
        m_result.LLang(r);
        m_about.LLang(r);
    });
    m_reg.testRunning = [this] { return m_test.isVisible(); };
    m_reg.confirmClose = [this] {
        // A result the server has not confirmed: the pupil hears where it stays before leaving.
        if (m_delivery.path().isEmpty() || m_delivery.delivered())
            return true;
        return ui::askYesNo(&m_reg,
                            LangText(QStringLiteral("msgResKeptCap"), QStringLiteral("Результаты не доставлены")),
                            LangText(QStringLiteral("msgResKept"),
                                     QStringLiteral("Сервер не подтвердил приём результатов. Они сохранены в файле:")) +
                                u' ' + QDir::toNativeSeparators(m_delivery.path()) + u'\n' +
                                LangText(QStringLiteral("msgCloseUndelivered"),
                                         QStringLiteral("Связь с сервером восстанавливается. Всё равно выйти?")));
    };
    connect(&m_reg, &TfrmReg::registerRequested, this, [this] {
        m_connection.session().setRegistration(m_reg.firstName(), m_reg.surname(), m_reg.klass(), m_reg.variant());
        m_connection.registerPupil(m_reg.host(), m_reg.port());
    });
    connect(&m_reg, &TfrmReg::coloursChanged, this, [this] {
        if (m_test.isVisible())
            m_test.setColours(m_reg.colors());
    });
    connect(&m_reg, &TfrmReg::aboutRequested, this, [this] { m_about.popUp(); });
    connect(&m_reg, &TfrmReg::closeRequested, this, [this] { m_connection.close(); });
    connect(&m_reg, &TfrmReg::finished, this, &PupilProgram::ended);
    connect(&m_connection, &Connection::socketError, this, [this](int code, const QString &text) {
        m_reg.setEnabled(true);
        m_reg.showStatus(text);
        if (!m_test.isVisible())
            m_reg.serverUnreachable(code);
    });

    connect(&m_connection, &Connection::failed, this, [this](const QString &text) {
        m_reg.showStatus(text);
        ui::error(m_test.isVisible() ? static_cast<QWidget *>(&m_test) : &m_reg, text);
    });

    m_test.onProgress = [this](int answered, int total) {
        m_questionShownAt = m_wallClock();
        saveProgress();
        m_connection.session().sendProgress(answered, total);
    };
    m_test.onSendResult = [this](const QString &) {
        ui::guarded(&m_test, [&] { m_delivery.send(); });
        // The test window closes now; while the connection is being restored this window says so.
        if (!m_connection.session().isConnected()) {
            m_reg.showStatus(
                LangText(QStringLiteral("msgRestoring"), QStringLiteral("восстановление связи с сервером...")));
            m_reg.show();
        }
    };
    m_test.onOptions = [this] { m_reg.openColoursFromTest(); };
    m_test.onAbout = [this] { m_about.popUp(); };
    // Leaving the test ends the connection; its end closes the program the usual way.
    m_test.onLeave = [this] { m_connection.close(); };
    connect(&m_test, &TfrmTest::finished, this, [this](const FinalResult &r) {
        ui::guarded(&m_test, [&] {
            m_delivery.write(m_test.resultPath(), r.file);
            m_final = r;
        });
    });
    // Closing the result window ends the connection, and with it the program.
    connect(&m_result, &TfrmResult::closed, this, [this] {
        finishDelivery(&m_reg);
        if (!m_ended)
            m_connection.close();
    });
}

void PupilProgram::start()
{
    // A program that was killed could not clear its test away: nothing in Tests is in use yet.
    QDir(QDir(m_folder).filePath(QStringLiteral("Tests"))).removeRecursively();
    m_reg.show();
    offerToContinue();
}

bool PupilProgram::offerToContinue()
{
    for (const QString &path : progressfile::find(m_folder)) {
        const std::optional<SavedProgress> saved = progressfile::read(path);
        if (!saved)
            continue; // torn or not a progress file: never offered, never trusted
        const bool yes =
            ui::askYesNo(&m_reg, LangText(QStringLiteral("msgContinueCap"), QStringLiteral("Продолжить тест")),
                         LangText(QStringLiteral("msgContinue"),
                                  QStringLiteral("Тест не был закончен. Продолжить его с того же места?")) +
                             QStringLiteral("\n%1 %2, %3, %4: %5 (%6)")
                                 .arg(saved->surname, saved->firstName, saved->klass, saved->variant, saved->testName)
                                 .arg(saved->answers.size()));
        if (!yes)
            return false; // the file stays: nothing the pupil did is thrown away by one click
        m_resume = saved;
        m_reg.setEntries(saved->firstName, saved->surname, saved->klass, saved->variant);
        m_connection.session().setRegistration(saved->firstName, saved->surname, saved->klass, saved->variant);
        m_connection.registerPupil(m_reg.host(), m_reg.port());
        return true;
    }
    return false;
}

QString PupilProgram::progressPath() const
{
    const std::optional<wire::Registration> &r = m_connection.session().registration();
    return r ? progressfile::pathFor(m_folder, r->firstName, r->surname, r->klass, r->variant) : QString();
}

void PupilProgram::saveProgress()
{
    const TestRun *run = m_test.run();
    const std::optional<wire::Registration> &r = m_connection.session().registration();
    if (!run || !r)
        return;
    SavedProgress p;
    p.firstName = r->firstName;
    p.surname = r->surname;
    p.klass = r->klass;
    p.variant = r->variant;
    p.testName = m_connection.session().testName();
    p.testHash = m_connection.session().testHash();
    if (run->isDynamic())
        p.order = run->usedQuestions();
    p.answers = run->givenAnswers();
    p.questionShownAtMs = m_questionShownAt;
    try {
        progressfile::write(progressPath(), p);
    } catch (const UserError &e) {
        // The test goes on; only a restart could not continue it.
        m_reg.showStatus(e.message());
    }
}

void PupilProgram::removeProgress()
{
    const QString path = progressPath();
    if (!path.isEmpty())
        QFile::remove(path);
}

void PupilProgram::connectionLost()
{
    const QString note = LangText(QStringLiteral("msgRestoring"), QStringLiteral("восстановление связи с сервером..."));
    m_test.setConnectionNote(note);
    m_reg.showStatus(note);
    // Once the result has gone the test window is closed: the registration window says it instead.
    if (!m_test.isVisible())
        m_reg.show();
}

void PupilProgram::connectionRestored()
{
    m_test.setConnectionNote({});
    m_connection.restored();
    if (m_test.run())
        m_reg.hide();
}

void PupilProgram::status(const QString &text)
{
    m_reg.showStatus(text);
}

void PupilProgram::downloadProgress(int percent)
{
    m_reg.showProgress(percent);
}

void PupilProgram::testStarted(const TTest &test, const wire::TestHeader &header)
{
    ui::guarded(&m_reg, [&] {
        m_test.setColours(m_reg.colors());
        const std::optional<SavedProgress> resume = std::exchange(m_resume, std::nullopt);
        const SessionCore &session = m_connection.session();
        if (resume && resume->testName == session.testName() && resume->testHash == session.testHash()) {
            const qint64 now = m_wallClock();
            m_questionShownAt = std::min(resume->questionShownAtMs, now);
            m_test.resume(test, header, m_reg.firstName(), m_reg.surname(), resume->order, resume->answers,
                          (now - m_questionShownAt) / 1000);
        } else {
            if (resume)
                ui::information(&m_reg, LangText(QStringLiteral("msgContinueCap"), QStringLiteral("Продолжить тест")),
                                LangText(QStringLiteral("msgOtherTest"),
                                         QStringLiteral("На сервере теперь другой тест. Тест начинается заново.")));
            m_questionShownAt = m_wallClock();
            m_test.start(test, header, m_reg.firstName(), m_reg.surname());
        }
        m_reg.hide();
        if (const TestRun *run = m_test.run()) {
            saveProgress();
            // A run that was finished before only sends its result again (see the session's catch-up).
            if (run->answered() > 0 && !run->isFinished())
                m_connection.session().sendProgress(run->answered(), run->questionsToAsk());
        }
    });
}

void PupilProgram::resultStored()
{
    m_delivery.stored();
    removeProgress();
    if (!m_final || !m_test.run())
        return;
    m_test.hide();
    m_result.showResult(*m_final, *m_test.run(), m_reg.colors());
}

void PupilProgram::finishDelivery(QWidget *parent)
{
    const QString kept = m_delivery.finish();
    if (!kept.isEmpty())
        tellResultKept(parent, kept);
}

void PupilProgram::uploadRefused()
{
    m_test.uploadRefused();
}

void PupilProgram::resultNotStored(const QString &reason)
{
    // The server's disk may be full: the file stays here and goes again later, and the pupil is told
    // once where it is, so the teacher can collect it if the server never takes it.
    QTimer::singleShot(m_test.interval(ResultDelivery::kResendAfterFailureMs), &m_test,
                       [this] { m_test.uploadRefused(); });
    if (!m_delivery.notStored())
        return;
    ui::information(&m_test, LangText(QStringLiteral("msgResKeptCap"), QStringLiteral("Результаты не доставлены")),
                    reason + QStringLiteral(".\n") +
                        LangText(QStringLiteral("msgResKept"),
                                 QStringLiteral("Сервер не подтвердил приём результатов. Они сохранены в файле:")) +
                        u' ' + QDir::toNativeSeparators(m_delivery.path()) + u'\n' +
                        LangText(QStringLiteral("msgResRetry"),
                                 QStringLiteral("Отправка будет повторена через 30 секунд. Если это не поможет, "
                                                "сообщите учителю.")));
}

// Whether the result arrived is the delivery's to say: it also knows a result still waiting to be sent.
void PupilProgram::connectionEnded(bool /*resultDelivered*/)
{
    if (m_ended)
        return;
    m_ended = true;
    m_test.hide();
    // However the program ends, nothing of the test stays in the pupil's folder; an undelivered result
    // and the answers of an unfinished test stay while they are needed.
    m_connection.session().removeTestFiles();
    if (m_delivery.delivered())
        removeProgress();
    // The connection went after the last answer but before the server had the result: the file stays,
    // and the pupil is told where, so the teacher can collect it. An open result window does this as
    // it closes.
    if (!m_result.isVisible())
        finishDelivery(&m_reg);
    m_reg.connectionEnded();
    if (m_result.isVisible())
        m_result.close();
}

} // namespace client
