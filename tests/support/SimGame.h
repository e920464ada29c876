#pragma once
// Drives the stand-in game for end-to-end tests (tks-sim on Linux, on the X display of the
// environment; tks-sim-win32 on Windows): starts it, waits for its window, and talks its line
// protocol (see tools/tks-sim/SimCore.h), so a test can set up and inspect the game without going
// through the code under test. Both stand-ins speak the same protocol, so every end-to-end case
// runs against either.
//
// Every step waits a few seconds at most. When one times out or gets an unexpected answer, the
// driver records a test failure at the caller's line, with the reason (no display, the program
// ended, no reply ...), marks itself broken and gives 0 / false / an empty string from then on,
// so a test ends at its next check instead of waiting again.
//
//     SimGame sim({"--seed", "7"});
//     QVERIFY(sim.start());
//     QVERIFY(sim.reset());
//     QCOMPARE(link.ReadGameMemory(mdlvr::layout::Money, 2), sim.field("money"));
//
// The game's addresses are its own (tools/tks-sim/GameAddresses.h, namespace tks::game), never
// the editor's: a test compares what the editor did with what the game holds where it keeps it.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <source_location>

namespace velmor::test {

class SimGame {
public:
    // Waiting limits: for the window to appear, and for one reply.
    static constexpr int StartTimeoutMs = 15000;
    static constexpr int ReplyTimeoutMs = 5000;

    explicit SimGame(QStringList extraArgs = {});
    ~SimGame(); // kills the game if it still runs
    SimGame(const SimGame&) = delete;
    SimGame& operator=(const SimGame&) = delete;

    // Starts the stand-in and waits for its "ready" line; also checks that the one window titled
    // TKS on the display is this process's. False (after recording the failure) when it did not.
    bool start(std::source_location where = std::source_location::current());
    // kill() then start(), with the same arguments.
    bool restart(std::source_location where = std::source_location::current());
    // Kill the process (SIGKILL; TerminateProcess on Windows), reap it and wait until its window
    // is gone from the display.
    void kill(std::source_location where = std::source_location::current());

    // Protocol commands; a failure is recorded when the game does not answer "ok".
    std::uint32_t get(std::uint32_t address, int width,
                      std::source_location where = std::source_location::current());
    bool set(std::uint32_t address, int width, std::int64_t value,
             std::source_location where = std::source_location::current());
    // A two-byte field by the game's own name, at the game's own address ("field NAME [N]"):
    // field("money"), field("life", 24), field("team", 3), field("qty", 0).
    std::uint32_t field(const QString& name, int index = -1,
                        std::source_location where = std::source_location::current());
    // One drain step of `life` now ("step N"), whatever the drain switch says.
    bool step(int life = 25, std::source_location where = std::source_location::current());
    // The starting save game again, protection and drain off ("reset"): a known state.
    bool reset(std::source_location where = std::source_location::current());
    // The fields of "dump" without its "ok", e.g. "money=3456 wisdom=61 ...".
    QString dump(std::source_location where = std::source_location::current());
    // Any line; gives the reply as it came ("ok ...", "error ..."), without recording a failure
    // for an "error" reply. Empty when there was no reply.
    QString command(const QString& line,
                    std::source_location where = std::source_location::current());

    bool running() const;
    bool broken() const { return broken_; }
    // The game's process id (0 when it is not running).
    std::uint32_t pid() const { return running() ? pid_ : 0; }

private:
    void fail(const QString& message, const std::source_location& where);
    QByteArray readLine(int timeoutMs, const std::source_location& where);
    // Sends a command whose answer is "ok <number>" and gives the number (0 on any other answer,
    // which fails the test unless the game is known to be broken).
    std::uint32_t number(const QString& line, const std::source_location& where);

    QStringList args_;
    std::unique_ptr<QProcess> process_;
    std::uint32_t pid_ = 0;
    bool broken_ = false;
    QString reason_; // of the first failure since the last start
};

} // namespace velmor::test
