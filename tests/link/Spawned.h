#pragma once
// A program started by the test with its standard streams on pipes the test holds, so they
// outlive the program itself: what a child of the program inherited can still be talked to
// after the program has ended. Lines are read with a time limit.

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace velmor::test {

class Spawned {
public:
    // env: extra NAME=VALUE entries over the test's environment.
    Spawned(const QStringList& argv, const QStringList& env = {}) {
        int in[2], out[2], err[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
            ::pipe2(err, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        std::vector<QByteArray> args, vars;
        for (const QString& a : argv)
            args.push_back(a.toLocal8Bit());
        for (char** e = environ; *e; ++e) {
            const QByteArray entry(*e);
            bool replaced = false;
            for (const QString& x : env)
                replaced = replaced ||
                           entry.startsWith(x.section(QLatin1Char('='), 0, 0).toLocal8Bit() + '=');
            if (!replaced)
                vars.push_back(entry);
        }
        for (const QString& x : env)
            vars.push_back(x.toLocal8Bit());
        std::vector<char*> a, v;
        for (QByteArray& b : args)
            a.push_back(b.data());
        a.push_back(nullptr);
        for (QByteArray& b : vars)
            v.push_back(b.data());
        v.push_back(nullptr);
        if (::posix_spawnp(&pid_, a[0], &actions, nullptr, a.data(), v.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        in_ = in[1];
        out_ = out[0];
        err_ = err[0];
    }
    ~Spawned() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {in_, out_, err_})
            if (fd >= 0)
                ::close(fd);
    }
    Spawned(const Spawned&) = delete;
    Spawned& operator=(const Spawned&) = delete;

    pid_t pid() const { return pid_; }

    // One line of standard output without its newline; empty when none came in time.
    QByteArray readLine(int timeoutMs = 15000) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            const qsizetype eol = outBuffer_.indexOf('\n');
            if (eol >= 0) {
                const QByteArray line = outBuffer_.left(eol);
                outBuffer_.remove(0, eol + 1);
                return line;
            }
            const qint64 left = timeoutMs - clock.elapsed();
            pollfd p{out_, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
                return {};
            char chunk[512];
            const ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n <= 0)
                return {};
            outBuffer_.append(chunk, n);
        }
    }
    // A protocol command to whoever reads the standard input, and its one-line answer.
    QByteArray command(const QByteArray& line, int timeoutMs = 5000) {
        const QByteArray out = line + '\n';
        if (::write(in_, out.constData(), static_cast<std::size_t>(out.size())) != out.size())
            return {};
        return readLine(timeoutMs);
    }
    // Waits for the program's end: its exit code, or -1 on a signal or after the time limit.
    int wait(int timeoutMs = 15000) {
        QElapsedTimer clock;
        clock.start();
        while (!ended_) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            if (clock.elapsed() > timeoutMs)
                return -1;
            ::usleep(20000);
        }
        return code_;
    }
    bool running() {
        if (ended_)
            return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            ended_ = true;
            code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return !ended_;
    }
    // Everything on standard error once every writer has closed it.
    QByteArray errors() {
        QByteArray all;
        char chunk[512];
        ssize_t n;
        while ((n = ::read(err_, chunk, sizeof chunk)) > 0)
            all.append(chunk, n);
        return all;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    QByteArray outBuffer_;
    bool ended_ = false;
    int code_ = -1;
};

} // namespace velmor::test
