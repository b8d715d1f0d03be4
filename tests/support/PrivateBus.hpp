#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace spinewise {

/// A private message bus of the test's own (a dbus-daemon it starts and
/// stops, in a process group of its own that ends with it), with as many
/// connections to it as the test asks for. Its configuration names no
/// service folders: nothing installed on the machine is activated on it.
/// The daemon also ends when the test process dies without stopping it (an
/// abort, a crash): its shell keeps a lifeline, a pipe only the test holds
/// open, and kills it at the pipe's end of file.
class PrivateBus {
public:
    PrivateBus() {
        // posix_spawn, not QProcess: the thread sanitizer stops a test that
        // forks (or vforks) beside running threads, and fixtures run some.
        std::array<int, 2> out{};
        std::array<int, 2> lifeline{};
        if (pipe2(out.data(), O_CLOEXEC) != 0 || pipe2(lifeline.data(), O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe for dbus-daemon");
        lifeline_ = lifeline[1];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, lifeline[0], STDIN_FILENO);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        std::array<std::string, 5> args{
            "sh", "-c",
            "dbus-daemon --config-file=\"$1\" --print-address --nofork </dev/null & read -r _; kill -KILL $!",
            "private-bus", SPINEWISE_PRIVATE_BUS_CONFIG};
        std::array<char*, 6> argv{args[0].data(), args[1].data(), args[2].data(),
                                  args[3].data(), args[4].data(), nullptr};
        const int spawned = posix_spawnp(&daemon_, "sh", &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(lifeline[0]);
        const std::string line = spawned == 0 ? readLine(out[0]) : std::string();
        close(out[0]);
        if (line.empty()) {
            stop();
            throw std::runtime_error("dbus-daemon did not start");
        }
        address_ = QString::fromStdString(line);
    }
    ~PrivateBus() {
        for (const auto& name : names_) QDBusConnection::disconnectFromBus(name);
        stop();
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    /// What DBUS_SESSION_BUS_ADDRESS names for a process that is to use this bus.
    const QString& address() const { return address_; }

    /// A new connection that owns the well-known names `services`.
    QDBusConnection connect(const QStringList& services = {}) {
        const QString name = QStringLiteral("connection-%1").arg(names_.size());
        names_.push_back(name);
        QDBusConnection connection = QDBusConnection::connectToBus(address_, name);
        if (!connection.isConnected()) throw std::runtime_error("cannot connect to the private bus");
        for (const QString& service : services) {
            if (!connection.registerService(service)) throw std::runtime_error("cannot own " + service.toStdString());
        }
        return connection;
    }

private:
    static constexpr int kPatienceMs = 5000;

    /// The first line written on `fd`, without its newline; empty when none
    /// comes within the patience.
    static std::string readLine(int fd) {
        std::string line;
        pollfd ready{.fd = fd, .events = POLLIN, .revents = 0};
        char byte = 0;
        while (poll(&ready, 1, kPatienceMs) == 1 && read(fd, &byte, 1) == 1) {
            if (byte == '\n') return line;
            line += byte;
        }
        return {};
    }

    void stop() {
        if (lifeline_ >= 0) close(std::exchange(lifeline_, -1));
        if (daemon_ <= 0) return;
        kill(-daemon_, SIGKILL);
        waitpid(daemon_, nullptr, 0);
        daemon_ = 0;
    }

    /// The shell of the daemon; its process group.
    pid_t daemon_ = 0;
    /// The write end of the lifeline, open while the bus is to live.
    int lifeline_ = -1;
    QString address_;
    std::vector<QString> names_;
};

}  // namespace spinewise
