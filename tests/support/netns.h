// Two network namespaces joined by a veth pair, each with a system bus and an Avahi daemon of its
// own that use only their end of the pair: multicast DNS between them never reaches the machine's
// own interfaces. Needs root; start() says why not where it cannot be made.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <memory>

namespace netns {

class LinkedPair
{
public:
    static constexpr int kSides = 2;

    LinkedPair()
    {
        const QString tag = QString::number(::getpid());
        for (int side = 0; side < kSides; ++side) {
            const QChar letter = side == 0 ? u'a' : u'b';
            m_names[side] = QStringLiteral("veldnssd-%1-%2").arg(tag).arg(letter);
            m_links[side] = QStringLiteral("vd%1%2").arg(tag).arg(letter); // at most 15 characters
            m_addresses[side] = QStringLiteral("10.77.0.%1").arg(side + 1);
        }
    }

    ~LinkedPair() { stop(); }

    // Makes the namespaces, the link and the daemons; empty when all is running, else the reason.
    QString start()
    {
        if (::geteuid() != 0)
            return QStringLiteral("network namespaces need root");
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        removeLeftovers();
        for (int side = 0; side < kSides; ++side) {
            if (!run({QStringLiteral("netns"), QStringLiteral("add"), m_names[side]}))
                return QStringLiteral("no network namespace can be made here (ip netns add failed)");
            m_made[side] = true;
        }
        if (!run({QStringLiteral("link"), QStringLiteral("add"), m_links[0], QStringLiteral("netns"), m_names[0],
                  QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"),
                  m_links[1], QStringLiteral("netns"), m_names[1]}))
            return QStringLiteral("no veth pair can be made here");
        for (int side = 0; side < kSides; ++side) {
            const QStringList in{QStringLiteral("-n"), m_names[side]};
            if (!run(in + QStringList{QStringLiteral("addr"), QStringLiteral("add"),
                                      m_addresses[side] + QStringLiteral("/24"), QStringLiteral("dev"),
                                      m_links[side]}) ||
                !run(in +
                     QStringList{QStringLiteral("link"), QStringLiteral("set"), m_links[side], QStringLiteral("up")}) ||
                !run(in + QStringList{QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
                                      QStringLiteral("up")}))
                return QStringLiteral("the veth pair cannot be set up");
            const QString problem = startDaemons(side);
            if (!problem.isEmpty())
                return problem;
        }
        return {};
    }

    // Stops the daemons and removes the namespaces (with them the link); safe to call again.
    void stop()
    {
        for (auto &process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(3000)) {
                    process->kill();
                    process->waitForFinished(3000);
                }
            }
        }
        m_processes.clear();
        for (int side = 0; side < kSides; ++side)
            if (m_made[side]) {
                run({QStringLiteral("netns"), QStringLiteral("delete"), m_names[side]});
                m_made[side] = false;
            }
    }

    QString name(int side) const { return m_names[side]; }
    QString address(int side) const { return m_addresses[side]; }
    QString busAddress(int side) const { return QStringLiteral("unix:path=") + busPath(side); }

    // A command run inside a namespace, with that side's system bus.
    QStringList inside(int side, const QString &program, const QStringList &arguments = {}) const
    {
        return QStringList{QStringLiteral("netns"),
                           QStringLiteral("exec"),
                           m_names[side],
                           QStringLiteral("env"),
                           QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS=") + busAddress(side),
                           program} +
               arguments;
    }

    // Moves the calling thread into a side's network namespace (its sockets are made there from now).
    bool enter(int side) const
    {
        const int fd =
            ::open((QStringLiteral("/run/netns/") + m_names[side]).toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool ok = ::setns(fd, CLONE_NEWNET) == 0;
        ::close(fd);
        return ok;
    }

    // What a side's Avahi daemon has written so far.
    QString daemonLog(int side) const { return m_logs[side]; }

private:
    // Namespaces of an earlier run that was killed before it could clean up: the daemons it left
    // in them are ended, then the namespaces removed.
    static void removeLeftovers()
    {
        const QStringList names =
            QDir(QStringLiteral("/run/netns")).entryList({QStringLiteral("veldnssd-*")}, QDir::Files);
        for (const QString &name : names) {
            const QString owner = name.section(u'-', 1, 1);
            if (owner.isEmpty() || QFile::exists(QStringLiteral("/proc/") + owner))
                continue;
            QProcess pids;
            pids.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("pids"), name});
            if (pids.waitForFinished(5000))
                for (const QByteArray &pid : pids.readAllStandardOutput().split('\n'))
                    if (pid.trimmed().toInt() > 1)
                        ::kill(pid.trimmed().toInt(), SIGTERM);
            run({QStringLiteral("netns"), QStringLiteral("delete"), name});
        }
    }

    QString busPath(int side) const { return m_dir.filePath(QStringLiteral("bus-%1").arg(side)); }

    static bool run(const QStringList &arguments)
    {
        QProcess ip;
        ip.setProcessChannelMode(QProcess::MergedChannels);
        ip.start(QStringLiteral("ip"), arguments);
        return ip.waitForFinished(10000) && ip.exitStatus() == QProcess::NormalExit && ip.exitCode() == 0;
    }

    bool write(const QString &path, const QByteArray &text) const
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }

    QProcess *spawn(const QStringList &arguments)
    {
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess *p = m_processes.back().get();
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QStringLiteral("ip"), arguments);
        return p->waitForStarted(5000) ? p : nullptr;
    }

    // The bus first (its socket is a file, so the daemon and the test reach it from any namespace),
    // then the Avahi daemon in a private mount namespace with a /run of its own, so its pid file and
    // socket never meet the machine's.
    QString startDaemons(int side)
    {
        const QString busConf = m_dir.filePath(QStringLiteral("bus-%1.conf").arg(side));
        const QByteArray bus =
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
            "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig><type>system</type>"
            "<listen>unix:path=" +
            busPath(side).toLocal8Bit() +
            "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
            "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n";
        const QString avahiConf = m_dir.filePath(QStringLiteral("avahi-%1.conf").arg(side));
        const QByteArray avahi = "[server]\nhost-name=" + m_names[side].toLatin1() +
                                 "\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=" + m_links[side].toLatin1() +
                                 "\nenable-dbus=yes\n[wide-area]\nenable-wide-area=no\n[publish]\npublish-hinfo=no\n"
                                 "publish-workstation=no\n";
        if (!write(busConf, bus) || !write(avahiConf, avahi))
            return QStringLiteral("cannot write the daemons' settings");
        if (!spawn({QStringLiteral("netns"), QStringLiteral("exec"), m_names[side], QStringLiteral("dbus-daemon"),
                    QStringLiteral("--config-file=") + busConf, QStringLiteral("--nofork")}))
            return QStringLiteral("dbus-daemon cannot be started");
        if (!waitFor([&] { return QFile::exists(busPath(side)); }))
            return QStringLiteral("the private system bus did not come up");
        QProcess *daemon =
            spawn(inside(side, QStringLiteral("unshare"),
                         {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                          QStringLiteral("sh"), QStringLiteral("-c"),
                          QStringLiteral("mount -t tmpfs tmpfs /run && mkdir /run/avahi-daemon && exec avahi-daemon "
                                         "--no-drop-root --no-chroot --no-rlimits -f ") +
                              avahiConf}));
        if (!daemon)
            return QStringLiteral("avahi-daemon cannot be started");
        if (!waitFor([&] {
                daemon->waitForReadyRead(100);
                m_logs[side] += QString::fromLocal8Bit(daemon->readAll());
                return m_logs[side].contains(QStringLiteral("Server startup complete")) ||
                       daemon->state() == QProcess::NotRunning;
            }) ||
            daemon->state() == QProcess::NotRunning)
            return QStringLiteral("avahi-daemon did not start: ") + m_logs[side];
        return {};
    }

    template <typename F> static bool waitFor(F &&done, int ms = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            if (done())
                return true;
            QTest::qWait(50);
        }
        return done();
    }

    QTemporaryDir m_dir;
    QString m_names[kSides];
    QString m_links[kSides];
    QString m_addresses[kSides];
    QString m_logs[kSides];
    bool m_made[kSides] = {false, false};
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

} // namespace netns
