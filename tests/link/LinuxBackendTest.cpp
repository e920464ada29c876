// The Linux backend without a game window: its advice when the game may not be opened (given
// once per cause), whose processes it opens, and its memory access on processes that have the
// game's addresses mapped: the test process itself and children made like the game.

#include "ChildGame.h"
#include "ForwardingBackend.h"
#include "link/GameLink.h"
#include "link/LinuxProcessBackend.h"
#include "link/MemoryLayout.h"

#include <QTest>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace mdlvr;
using velmor::test::ChildGame;
namespace L = mdlvr::layout;

namespace {

// The real backend, with the window lookup answered by the test: the game is whichever pid the
// test names.
class Aimed final : public velmor::test::ForwardingBackend {
public:
    Aimed(LinuxProcessBackend& real, std::uint32_t pid) : ForwardingBackend(real), pid_(pid) {}
    std::uint32_t FindWindowProcess(std::string_view) override { return pid_; }

private:
    std::uint32_t pid_;
};

// Sets or clears an environment variable for the lifetime of the object.
class EnvSetting {
public:
    EnvSetting(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)),
        had_(qEnvironmentVariableIsSet(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvSetting() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

} // namespace

class LinuxBackendTest : public QObject {
    Q_OBJECT

private slots:
    // The invoking user is this test's own, whatever started it.
    void initTestCase() {
        qunsetenv("SUDO_UID");
        qunsetenv("PKEXEC_UID");
    }

    void permissionAdvice_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("isPermission");
        QTest::newRow("EPERM") << EPERM << true;
        QTest::newRow("EACCES") << EACCES << true;
        QTest::newRow("ENOMEM") << ENOMEM << false;
    }
    void permissionAdvice() {
        QFETCH(int, error);
        QFETCH(bool, isPermission);
        const QString text = QString::fromStdString(PermissionAdvice(error, 4242));
        QVERIFY2(text.contains(QLatin1String("4242")), qPrintable(text));
        QVERIFY2(text.contains(QString::fromLocal8Bit(std::strerror(error))), qPrintable(text));
        QVERIFY(!text.contains(QLatin1Char('\n'))); // one line on stderr
        // A refusal tells the user the ways out, starting the game through Velmor first; any
        // other cause does not pretend to. A capability on the program is never advised.
        for (const char* remedy : {"velmor --run -- <game command>", "ptrace_scope", "sudo"})
            QVERIFY2(text.contains(QLatin1String(remedy)) == isPermission, qPrintable(text));
        if (isPermission)
            QVERIFY(text.indexOf(QLatin1String("--run")) < text.indexOf(QLatin1String("ptrace_scope")));
        QVERIFY(!text.contains(QLatin1String("setcap")));
        QVERIFY(!text.contains(QLatin1String("sudo -E")));
    }

    // A process that may not be read (EPERM: a non-dumpable process of the same user) and a
    // process of another user: one line for each cause, however often the game is attached; a
    // game that vanished (ESRCH) gives none. Run as "nobody", so no privilege overrides the
    // refusals.
    void diagnosticsOncePerCause() {
        if (::geteuid() != 0)
            QSKIP("needs root to run the refused side as another user");
        const pid_t root = ::getpid();
        int pipeFds[2];
        QCOMPARE(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
            int ready[2];
            if (::pipe(ready) != 0)
                ::_exit(3);
            const pid_t sealed = ::fork();
            if (sealed == 0) {
                ::prctl(PR_SET_DUMPABLE, 0);
                if (::write(ready[1], "r", 1) != 1)
                    ::_exit(3);
                ::pause();
                ::_exit(0);
            }
            char r = 0;
            if (sealed < 0 || ::read(ready[0], &r, 1) != 1)
                ::_exit(3);
            // The lines name the pids, which the parent learns from the first bytes.
            const std::string pids = std::to_string(sealed) + "\n";
            if (::write(pipeFds[1], pids.data(), pids.size()) < 0)
                ::_exit(5);
            LinuxProcessBackend backend([&](const std::string& line) {
                const std::string out = line + "\n";
                if (::write(pipeFds[1], out.data(), out.size()) < 0)
                    ::_exit(5);
            });
            bool refused = true;
            for (int i = 0; i < 3; ++i) {
                refused = refused && backend.OpenProcess(static_cast<std::uint32_t>(sealed)) == 0;
                refused = refused && backend.OpenProcess(static_cast<std::uint32_t>(root)) == 0;
            }
            refused = refused && backend.OpenProcess(0x7FFFFFF0u) == 0; // no such process
            ::kill(sealed, SIGKILL);
            ::waitpid(sealed, nullptr, 0);
            ::_exit(refused && backend.openHandles() == 0 ? 0 : 4);
        }
        ::close(pipeFds[1]);
        std::string lines;
        char buffer[512];
        ssize_t n;
        while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
            lines.append(buffer, static_cast<std::size_t>(n));
        ::close(pipeFds[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        const std::size_t firstEnd = lines.find('\n');
        QVERIFY(firstEnd != std::string::npos);
        const auto sealed = static_cast<std::uint32_t>(std::stoul(lines.substr(0, firstEnd)));
        QCOMPARE(lines.substr(firstEnd + 1),
                 PermissionAdvice(EPERM, sealed) + "\n" +
                     OtherUserAdvice(static_cast<std::uint32_t>(root), 0, 65534) + "\n");
    }

    // Velmor as root edits only the game of the user who asked for root: the game runs as
    // "nobody" (65534) and the invoking user comes from SUDO_UID or PKEXEC_UID. Refused: not
    // attached, one line, and the game's memory unchanged by a save's write.
    void onlyTheInvokingUsersGame_data() {
        QTest::addColumn<QByteArray>("sudoUid");
        QTest::addColumn<QByteArray>("pkexecUid");
        QTest::addColumn<bool>("attached");
        QTest::addColumn<int>("heldUid"); // the game keeps this user's rights too (-1: none)
        QTest::addColumn<int>("namedUid"); // the user the refusal names
        QTest::newRow("root alone: root's own processes only")
            << QByteArray() << QByteArray() << false << -1 << 65534;
        QTest::newRow("sudo by the game's user") << QByteArray("65534") << QByteArray() << true << -1 << 0;
        QTest::newRow("sudo by another user") << QByteArray("4242") << QByteArray() << false << -1 << 65534;
        QTest::newRow("pkexec by the game's user") << QByteArray() << QByteArray("65534") << true << -1 << 0;
        QTest::newRow("sudo by another user, pkexec's naming the game's")
            << QByteArray("4242") << QByteArray("65534") << false << -1 << 65534;
        QTest::newRow("SUDO_UID not a number") << QByteArray("65534x") << QByteArray() << false << -1 << 65534;
        QTest::newRow("sudo by the game's user, the game holding root's rights (set-user-id)")
            << QByteArray("65534") << QByteArray() << false << 0 << 0;
    }
    void onlyTheInvokingUsersGame() {
        QFETCH(QByteArray, sudoUid);
        QFETCH(QByteArray, pkexecUid);
        QFETCH(bool, attached);
        QFETCH(int, heldUid);
        QFETCH(int, namedUid);
        if (::geteuid() != 0)
            QSKIP("needs root, as Velmor run through sudo has");
        ChildGame game(65534, heldUid);
        QVERIFY(game.ok());
        const std::vector<std::uint8_t> before = game.memory();
        QVERIFY(!before.empty());

        EnvSetting sudo("SUDO_UID", sudoUid), pkexec("PKEXEC_UID", pkexecUid);
        std::vector<std::string> lines;
        LinuxProcessBackend backend([&](const std::string& l) { lines.push_back(l); });
        Aimed aimed(backend, static_cast<std::uint32_t>(game.pid()));
        GameLink link(aimed);
        bool any = false;
        for (int i = 0; i < 3; ++i)
            any = link.AttachGame() || any;
        const bool wrote = link.WriteGameMemory(L::Money, 4321, 2);
        const std::uint32_t read = link.ReadGameMemory(L::Money, 2);

        QCOMPARE(any, attached);
        QCOMPARE(wrote, attached);
        if (attached) {
            QVERIFY(lines.empty());
            QCOMPARE(read, 4321u);
            QCOMPARE(game.money(), std::uint16_t(4321));
        } else {
            QCOMPARE(lines.size(), std::size_t(1));
            QVERIFY2(lines[0].find("runs as user " + std::to_string(namedUid)) != std::string::npos,
                     lines[0].c_str());
            QCOMPARE(read, 0u);
            QCOMPARE(game.memory(), before);
        }
    }

    // A handle whose process has ended while its pid now names a live process (packed by hand,
    // as pid reuse would leave it): reads and writes fail and the live process is untouched.
    void endedProcessBehindItsPid() {
        ChildGame ended;
        QVERIFY(ended.ok());
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, ended.pid(), 0));
        QVERIFY(pidfd >= 0);
        ended.end();
        ChildGame live;
        QVERIFY(live.ok());
        const std::vector<std::uint8_t> before = live.memory();
        QVERIFY(!before.empty());

        LinuxProcessBackend backend([](const std::string&) {});
        const ProcessHandle h = LinuxProcessBackend::PackHandle(pidfd, live.pid());
        std::uint8_t out[2] = {0xEE, 0xEE};
        const bool read = backend.ReadMemory(h, L::Money, out, 2);
        const std::uint8_t in[2] = {0x21, 0x43};
        const bool wrote = backend.WriteMemory(h, L::Money, in, 2);
        ::close(pidfd);

        QVERIFY(!read);
        QVERIFY(!wrote);
        QCOMPARE(live.memory(), before);
        QCOMPARE(live.money(), ChildGame::SeededMoney);
        // The same pid through its own live pidfd is reachable: the refusal came from the check.
        const int livePidfd = static_cast<int>(::syscall(SYS_pidfd_open, live.pid(), 0));
        QVERIFY(livePidfd >= 0);
        const bool wroteLive =
            backend.WriteMemory(LinuxProcessBackend::PackHandle(livePidfd, live.pid()), L::Money, in, 2);
        ::close(livePidfd);
        QVERIFY(wroteLive);
        QCOMPARE(live.money(), std::uint16_t(0x4321));
    }

    // A process without the game's memory at its addresses is not attached (it is not the
    // game), and says so once.
    void noGameMemoryNoAttach() {
        std::vector<std::string> lines;
        LinuxProcessBackend backend([&](const std::string& l) { lines.push_back(l); });
        for (int i = 0; i < 2; ++i)
            QCOMPARE(backend.OpenProcess(static_cast<std::uint32_t>(::getpid())), ProcessHandle(0));
        QCOMPARE(backend.openHandles(), 0);
        QCOMPARE(lines.size(), std::size_t(1));
        QCOMPARE(lines[0], PermissionAdvice(EFAULT, static_cast<std::uint32_t>(::getpid())));
    }

    // The test process maps the game's addresses and opens itself, as the backend would open
    // the game: reads and writes reach the bytes, a read-only page refuses writes and an
    // access running off the mapping fails instead of transferring part of it.
    void memoryOfAProcess() {
        constexpr std::size_t size = 0x29000;
        void* const wanted = reinterpret_cast<void*>(std::uintptr_t{0x756000});
        void* const got = ::mmap(wanted, size, PROT_READ | PROT_WRITE,
                                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (got != wanted) {
            if (got != MAP_FAILED)
                ::munmap(got, size);
            QSKIP("the game's addresses are taken in the test process");
        }
        auto* const bytes = static_cast<std::uint8_t*>(got);
        auto at = [&](std::uint32_t address) { return bytes + (address - 0x756000u); };
        std::vector<std::string> diagnostics;
        LinuxProcessBackend backend([&](const std::string& l) { diagnostics.push_back(l); });
        const ProcessHandle h = backend.OpenProcess(static_cast<std::uint32_t>(::getpid()));

        std::uint8_t in[3] = {0x34, 0x12, 0xAB};
        const bool wrote = h != 0 && backend.WriteMemory(h, L::Money, in, 2);
        std::uint8_t out[3] = {};
        const bool read = h != 0 && backend.ReadMemory(h, L::Money, out, 3);
        std::uint8_t end[4] = {};
        const bool readOffEnd = h != 0 && backend.ReadMemory(h, 0x756000u + size - 2, end, 4);
        ::mprotect(got, size, PROT_READ);
        const bool wroteReadOnly = h != 0 && backend.WriteMemory(h, L::Money, in + 2, 1);
        const std::uint8_t money = *at(L::Money);
        ::munmap(got, size);
        if (h != 0)
            backend.CloseProcess(h);

        QVERIFY(h != 0);
        QVERIFY(diagnostics.empty());
        QVERIFY(wrote);
        QVERIFY(read);
        QCOMPARE(out[0], std::uint8_t(0x34));
        QCOMPARE(out[1], std::uint8_t(0x12));
        QCOMPARE(out[2], std::uint8_t(0));
        QVERIFY(!readOffEnd);
        QVERIFY(!wroteReadOnly);
        QCOMPARE(money, std::uint8_t(0x34));
        QCOMPARE(backend.openHandles(), 0);
    }

    void unopenable() {
        LinuxProcessBackend backend([](const std::string&) {});
        QCOMPARE(backend.OpenProcess(0), ProcessHandle(0));
        QCOMPARE(backend.OpenProcess(0xFFFFFFFFu), ProcessHandle(0));
        QCOMPARE(backend.openHandles(), 0);
        std::uint8_t b = 0;
        QVERIFY(!backend.ReadMemory(0, L::Money, &b, 1));
        QVERIFY(!backend.WriteMemory(0, L::Money, &b, 1));
    }

    void noXServer() {
        // Without a display the game cannot be found, which is no error.
        const QByteArray display = qgetenv("DISPLAY");
        qputenv("DISPLAY", ":65000");
        LinuxProcessBackend backend([](const std::string&) {});
        const std::uint32_t pid = backend.FindWindowProcess("TKS");
        qputenv("DISPLAY", display);
        if (display.isNull())
            qunsetenv("DISPLAY");
        QCOMPARE(pid, 0u);
    }
};

QTEST_GUILESS_MAIN(LinuxBackendTest)
#include "LinuxBackendTest.moc"
