#include "SimGame.h"

#include "link/GameLink.h"
#include "link/PlatformBackend.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QTest>
#include <QThread>
#include <string>

#ifndef TKS_SIM_PATH
#error "TKS_SIM_PATH must name the stand-in game's executable"
#endif

namespace velmor::test {

namespace {

// Pid of the owner of the window titled TKS on the display, 0 when there is none; found by the
// platform's own backend, as the editor finds the game.
std::uint32_t WindowOwner() {
    return mdlvr::CreatePlatformBackend()->FindWindowProcess(mdlvr::GameWindowTitle);
}

// Waits until no window titled TKS belongs to pid; false when it is still there.
bool WaitWindowGone(std::uint32_t pid, int timeoutMs) {
    // The window is looked for before the clock is read, so there is at least one look however
    // short the timeout.
    QElapsedTimer clock;
    clock.start();
    while (WindowOwner() == pid) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

SimGame::SimGame(QStringList extraArgs) : args_(std::move(extraArgs)) {}

SimGame::~SimGame() {
    if (!running())
        return;
    // kill() would record a failure when a wait runs out; here the results of both waits are
    // dropped.
    process_->kill();
    process_->waitForFinished(ReplyTimeoutMs);
    WaitWindowGone(pid_, ReplyTimeoutMs); // quietly: a destructor may run outside any test
}

bool SimGame::running() const {
    // An exit is noticed only when QProcess handles its events, in an event loop or in one of its
    // waitFor calls.
    return process_ && process_->state() != QProcess::NotRunning;
}

void SimGame::fail(const QString& message, const std::source_location& where) {
    if (!broken_)
        reason_ = message;
    broken_ = true;
    // qFail records the failure but does not leave the test function, so the callers here return
    // their own empty value afterwards.
    QTest::qFail(qPrintable(QStringLiteral("tks-sim: ") + message), where.file_name(),
                 static_cast<int>(where.line()));
}

bool SimGame::start(std::source_location where) {
    if (running())
        kill(where);
    // Cleared after the kill above, so trouble in ending the old game is recorded but does not
    // mark the new run as broken.
    broken_ = false;
    reason_.clear();
#ifndef _WIN32
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        fail(QStringLiteral("no X display: DISPLAY is not set. The end-to-end tests show the "
                            "stand-in game's window; run them under an X server, e.g. "
                            "'Xvfb -displayfd 1' and then DISPLAY=:<number> ctest -L e2e"),
             where);
        return false;
    }
#endif
    // A game that ended by itself still has its QProcess here; replacing it also drops output left
    // unread, which could pass for an answer.
    process_ = std::make_unique<QProcess>();
    process_->setProgram(QStringLiteral(TKS_SIM_PATH));
    // End with the test even if it crashes: its end closes the game's standard input.
    process_->setArguments(args_ + QStringList{QStringLiteral("--quit-on-eof")});
#ifndef _WIN32
    // The Linux stand-in is a Qt program; the tests run offscreen, its window must not.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process_->setProcessEnvironment(env);
#endif
    // Standard output stays free for the protocol; the game's messages go to the test's own
    // standard error.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start();
    if (!process_->waitForStarted(StartTimeoutMs)) {
        fail(QStringLiteral("could not start %1: %2")
                 .arg(QStringLiteral(TKS_SIM_PATH), process_->errorString()),
             where);
        return false;
    }
    const QByteArray ready = readLine(StartTimeoutMs, where);
    if (broken_)
        return false;
    const QList<QByteArray> words = ready.split(' ');
    bool numeric = false;
    // "ready 4242" gives pid_ 4242; another first word, another count of words or text that is no
    // number leaves 0 and numeric false.
    pid_ = words.size() == 2 && words[0] == "ready" ? words[1].toUInt(&numeric) : 0;
    if (!numeric || pid_ != static_cast<std::uint32_t>(process_->processId())) {
        fail(QStringLiteral("expected 'ready %1', got '%2'")
                 .arg(process_->processId())
                 .arg(QString::fromUtf8(ready)),
             where);
        return false;
    }
    // An end-to-end test finds the game by its title: a second TKS window would be ambiguous.
    // Under a window manager the window is listed only once the manager has taken it in, and
    // an earlier game's window may be listed a moment after its end: the list is asked again
    // until it settles on this game.
    std::uint32_t owner = WindowOwner();
    // The window gets a StartTimeoutMs of its own, after those for launching and for the ready
    // line, so a failing start can take about 45 s (three times 15 s).
    QElapsedTimer clock;
    clock.start();
    while (owner != pid_ && clock.elapsed() < StartTimeoutMs) {
        QThread::msleep(20);
        owner = WindowOwner();
    }
    // The process is left running after this failure, but broken_ keeps commands from it until the
    // next start(), which kills it first.
    if (owner != pid_) {
        fail(owner == 0 ? QStringLiteral("its window titled TKS is not found on DISPLAY=%1")
                              .arg(qEnvironmentVariable("DISPLAY"))
                        : QStringLiteral("another window titled TKS (pid %1) is on DISPLAY=%2; "
                                         "close it first")
                              .arg(owner)
                              .arg(qEnvironmentVariable("DISPLAY")),
             where);
        return false;
    }
    return true;
}

bool SimGame::restart(std::source_location where) {
    // start() calls kill() for a running game only; this call also waits for the window of one
    // that ended by itself.
    kill(where);
    return start(where);
}

void SimGame::kill(std::source_location where) {
    if (!process_)
        return;
    if (running()) {
        process_->kill();
        if (!process_->waitForFinished(ReplyTimeoutMs)) {
            fail(QStringLiteral("pid %1 did not end after it was killed").arg(pid_), where);
            // process_ is kept, so the destructor or the next start() can try again.
            return;
        }
    }
    // The window system drops the window a moment after the process is gone.
    if (!WaitWindowGone(pid_, ReplyTimeoutMs))
        fail(QStringLiteral("the window of pid %1 stayed after the process ended").arg(pid_),
             where);
    process_.reset();
}

QByteArray SimGame::readLine(int timeoutMs, const std::source_location& where) {
    QElapsedTimer clock;
    clock.start();
    // Buffered output is looked at before the state, so an answer that came just before the
    // program ended is still returned.
    while (!process_->canReadLine()) {
        if (process_->state() == QProcess::NotRunning) {
            fail(QStringLiteral("the program ended (exit code %1) without answering; its "
                                "messages are above")
                     .arg(process_->exitCode()),
                 where);
            return {};
        }
        // The limit is for the whole line, not for each piece of it: with 5000 ms allowed and 1200
        // gone, the next wait gets 3800.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) {
            fail(QStringLiteral("no answer within %1 ms").arg(timeoutMs), where);
            return {};
        }
        process_->waitForReadyRead(static_cast<int>(left));
    }
    // Trimming takes off the line ending, "\n" or "\r\n", so that callers can compare with a bare
    // "ok".
    return process_->readLine().trimmed();
}

QString SimGame::command(const QString& line, std::source_location where) {
    // Asked before running(), so the message names the first failure even if the game has ended
    // since.
    if (broken_) {
        fail(QStringLiteral("not usable after an earlier failure (%1)").arg(reason_), where);
        return {};
    }
    if (!running()) {
        fail(QStringLiteral("'%1' sent while the game is not running").arg(line), where);
        return {};
    }
    // One line is read back per call, so `line` must be a single command without a newline of its
    // own.
    process_->write(line.toUtf8() + '\n');
    process_->waitForBytesWritten(ReplyTimeoutMs);
    return QString::fromUtf8(readLine(ReplyTimeoutMs, where));
}

std::uint32_t SimGame::number(const QString& line, const std::source_location& where) {
    const QString reply = command(line, where);
    bool numeric = false;
    const std::uint32_t value =
        reply.startsWith(QLatin1String("ok ")) ? reply.mid(3).toUInt(&numeric) : 0;
    // When command() itself failed, broken_ is already set and a second record would only repeat
    // it. Otherwise the fail() here breaks the driver.
    if (!numeric && !broken_)
        fail(QStringLiteral("'%1' was answered '%2'").arg(line, reply), where);
    return numeric ? value : 0;
}

std::uint32_t SimGame::get(std::uint32_t address, int width, std::source_location where) {
    return number(QStringLiteral("get 0x%1 %2").arg(address, 0, 16).arg(width), where);
}

bool SimGame::set(std::uint32_t address, int width, std::int64_t value,
                  std::source_location where) {
    // The address goes out in hexadecimal, width and value in decimal: set(0x1A2B, 2, 0xFFFF)
    // sends "set 0x1a2b 2 65535".
    const QString line = QStringLiteral("set 0x%1 %2 %3").arg(address, 0, 16).arg(width).arg(value);
    const QString reply = command(line, where);
    if (reply != QLatin1String("ok")) {
        if (!broken_)
            fail(QStringLiteral("'%1' was answered '%2'").arg(line, reply), where);
        return false;
    }
    return true;
}

std::uint32_t SimGame::field(const QString& name, int index, std::source_location where) {
    // Only a negative index is left out; 0 is a real one, so field("qty", 0) sends "field qty 0".
    return number(index < 0 ? QStringLiteral("field %1").arg(name)
                            : QStringLiteral("field %1 %2").arg(name).arg(index),
                  where);
}

bool SimGame::step(int life, std::source_location where) {
    const QString line = QStringLiteral("step %1").arg(life);
    const QString reply = command(line, where);
    if (reply != QLatin1String("ok")) {
        if (!broken_)
            fail(QStringLiteral("'%1' was answered '%2'").arg(line, reply), where);
        return false;
    }
    return true;
}

bool SimGame::reset(std::source_location where) {
    const QString reply = command(QStringLiteral("reset"), where);
    if (reply != QLatin1String("ok")) {
        if (!broken_)
            fail(QStringLiteral("'reset' was answered '%1'").arg(reply), where);
        return false;
    }
    return true;
}

QString SimGame::dump(std::source_location where) {
    const QString reply = command(QStringLiteral("dump"), where);
    if (!reply.startsWith(QLatin1String("ok "))) {
        if (!broken_)
            fail(QStringLiteral("'dump' was answered '%1'").arg(reply), where);
        return {};
    }
    return reply.mid(3);
}

} // namespace velmor::test
