// The Linux backend without a game window: its advice when the game may not be opened (given
// once per cause) and the refusal the link keeps, whose processes it opens (the owner read from
// a status file, and processes with the rights of other users and groups, capabilities, or not
// dumpable), its memory access on processes that have the game's addresses mapped (the test
// process itself and children made like the game), and writes bound to the process that was
// checked: one that ends during a write, or executes a set-user-id program after the checks.

#include "ChildGame.h"
#include "ForwardingBackend.h"
#include "link/GameLink.h"
#include "link/LinuxProcessBackend.h"
#include "link/MemoryLayout.h"
#include "link/OwnerCheck.h"
#include "link/ProcessMemory.h"
#include "window/ProcessAdvice.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace mdlvr;
using namespace velmor::notices;
using velmor::test::ChildGame;
using Rights = velmor::test::ChildGame::Rights;
namespace L = mdlvr::layout;

namespace {

// The game's party block and records mapped in the test process at the game's own addresses,
// read and write, until the end of the scope; not mapped when something of the process
// already lies there.
class GameAddresses {
public:
    static constexpr std::uintptr_t Base = 0x756000;
    static constexpr std::size_t Size = 0x29000;
    GameAddresses() {
        void* const wanted = reinterpret_cast<void*>(Base);
        void* const got = ::mmap(wanted, Size, PROT_READ | PROT_WRITE,
                                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (got == wanted)
            base_ = got;
        else if (got != MAP_FAILED)
            ::munmap(got, Size);
    }
    ~GameAddresses() {
        if (base_)
            ::munmap(base_, Size);
    }
    GameAddresses(const GameAddresses&) = delete;
    GameAddresses& operator=(const GameAddresses&) = delete;
    bool mapped() const { return base_ != nullptr; }
    void* base() const { return base_; }

private:
    void* base_ = nullptr;
};

// The real backend, with the window lookup answered by the test: the game is whichever pid the
// test names.
class Aimed final : public velmor::test::ForwardingBackend {
public:
    Aimed(LinuxProcessBackend& real, std::uint32_t pid) : ForwardingBackend(real), pid_(pid) {}
    std::vector<std::uint32_t> FindWindowProcesses(std::string_view) override { return {pid_}; }

private:
    std::uint32_t pid_;
};

// Sets or clears an environment variable for the lifetime of the object.
class EnvSetting {
public:
    EnvSetting(const char* name, const QByteArray& value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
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

// The line a refusal is expected to give, told by kind, since it names the process.
enum class Line { None, OtherUser, OtherGroup, Capability, Undumpable, OtherNamespace };

std::string Status(const char* uid, const char* gid, const char* capPrm = "0000000000000000",
                   const char* capEff = "0000000000000000") {
    return std::string("Name:\ttks\nUmask:\t0022\nState:\tS (sleeping)\nUid:\t") + uid +
           "\nGid:\t" + gid + "\nFDSize:\t64\nGroups:\t24 27 1000\nCapInh:\t0000000000000000\n" +
           "CapPrm:\t" + capPrm + "\nCapEff:\t" + capEff + "\nCapBnd:\t000001ffffffffff\n";
}

} // namespace

Q_DECLARE_METATYPE(Rights)
Q_DECLARE_METATYPE(OpenRefusal)
Q_DECLARE_METATYPE(Line)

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
            QVERIFY(text.indexOf(QLatin1String("--run")) <
                    text.indexOf(QLatin1String("ptrace_scope")));
        QVERIFY(!text.contains(QLatin1String("setcap")));
        QVERIFY(!text.contains(QLatin1String("sudo -E")));
    }

    // A process that may not be inspected (a non-dumpable process of the same user) and a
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
            LinuxProcessBackend backend([&](const RefusedProcess& r) {
                const std::string out = velmor::notices::Advice(r) + "\n";
                if (::write(pipeFds[1], out.data(), out.size()) < 0)
                    ::_exit(5);
            });
            bool refused = true;
            for (int i = 0; i < 3; ++i) {
                refused = refused && backend.OpenProcess(static_cast<std::uint32_t>(sealed)) == 0;
                backend.ExplainRefusal(static_cast<std::uint32_t>(sealed));
                refused = refused && backend.OpenProcess(static_cast<std::uint32_t>(root)) == 0;
                backend.ExplainRefusal(static_cast<std::uint32_t>(root));
            }
            refused = refused && backend.OpenProcess(0x7FFFFFF0u) == 0; // no such process
            backend.ExplainRefusal(0x7FFFFFF0u);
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
                 UndumpableAdvice(sealed) + "\n" +
                     OtherUserAdvice(static_cast<std::uint32_t>(root), 0, 65534) + "\n");
    }

    // Velmor as root edits only the game of the user who asked for root: the game runs as
    // "nobody" (65534) and the invoking user comes from SUDO_UID or PKEXEC_UID. Refused: not
    // attached, one line, and the game's memory unchanged by a save's write.
    void onlyTheInvokingUsersGame_data() {
        QTest::addColumn<QByteArray>("sudoUid");
        QTest::addColumn<QByteArray>("pkexecUid");
        QTest::addColumn<bool>("attached");
        QTest::addColumn<int>("heldUid");  // the game keeps this user's rights too (-1: none)
        QTest::addColumn<int>("namedUid"); // the user the refusal names
        QTest::newRow("root alone: root's own processes only")
            << QByteArray() << QByteArray() << false << -1 << 65534;
        QTest::newRow("sudo by the game's user")
            << QByteArray("65534") << QByteArray() << true << -1 << 0;
        QTest::newRow("sudo by another user")
            << QByteArray("4242") << QByteArray() << false << -1 << 65534;
        QTest::newRow("pkexec by the game's user")
            << QByteArray() << QByteArray("65534") << true << -1 << 0;
        QTest::newRow("sudo by another user, pkexec's naming the game's")
            << QByteArray("4242") << QByteArray("65534") << false << -1 << 65534;
        QTest::newRow("SUDO_UID not a number")
            << QByteArray("65534x") << QByteArray() << false << -1 << 65534;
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
        LinuxProcessBackend backend([&](const RefusedProcess& r) { lines.push_back(Advice(r)); });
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

    // The owner as a status file tells it, judged for user 1000 (group 1000) and for root:
    // every uid and gid must be the user's, and an ordinary user holds no capability.
    void statusOwner_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("user");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<int>("id");
        auto text = [](const char* uid, const char* gid, const char* capPrm = "0000000000000000",
                       const char* capEff = "0000000000000000") {
            return QString::fromStdString(Status(uid, gid, capPrm, capEff));
        };
        const char* own = "1000\t1000\t1000\t1000";
        QTest::newRow("the user's own")
            << text(own, own) << 1000 << true << int(OwnerVerdict::Allowed) << 0;
        QTest::newRow("another user's") << text("1001\t1001\t1001\t1001", own) << 1000 << true
                                        << int(OwnerVerdict::OtherUser) << 1001;
        QTest::newRow("root holds it (set-user-id)")
            << text("1000\t0\t0\t0", own) << 1000 << true << int(OwnerVerdict::OtherUser) << 0;
        QTest::newRow("file system uid only") << text("1000\t1000\t1000\t0", own) << 1000 << true
                                              << int(OwnerVerdict::OtherUser) << 0;
        QTest::newRow("set-group-id")
            << text(own, "1000\t50\t50\t50") << 1000 << true << int(OwnerVerdict::OtherGroup) << 50;
        QTest::newRow("another group throughout")
            << text(own, "27\t27\t27\t27") << 1000 << true << int(OwnerVerdict::OtherGroup) << 27;
        QTest::newRow("file capability (permitted)")
            << text(own, own, "0000000000080000") << 1000 << true << int(OwnerVerdict::Capabilities)
            << 0;
        QTest::newRow("effective capability")
            << text(own, own, "0000000000000000", "0000000000000020") << 1000 << true
            << int(OwnerVerdict::Capabilities) << 0;
        QTest::newRow("root's own process, with every capability, for root")
            << text("0\t0\t0\t0", "0\t0\t0\t0", "000001ffffffffff", "000001ffffffffff") << 0 << true
            << int(OwnerVerdict::Allowed) << 0;
        QTest::newRow("spaces instead of tabs")
            << QStringLiteral(
                   "Uid: 1000 1000 1000 1000\nGid: 1000 1000 1000 1000\nCapPrm: 0\nCapEff: 0\n")
            << 1000 << true << int(OwnerVerdict::Allowed) << 0;
        QTest::newRow("no Gid line")
            << QStringLiteral("Uid:\t1000\t1000\t1000\t1000\nCapPrm:\t0\nCapEff:\t0\n") << 1000
            << false << 0 << 0;
        QTest::newRow("three uids") << text("1000\t1000\t1000", own) << 1000 << false << 0 << 0;
        QTest::newRow("a uid that is no number")
            << text("1000\t1000x\t1000\t1000", own) << 1000 << false << 0 << 0;
        QTest::newRow("no capability lines")
            << QStringLiteral("Uid:\t1000\t1000\t1000\t1000\nGid:\t1000\t1000\t1000\t1000\n")
            << 1000 << false << 0 << 0;
        QTest::newRow("empty") << QString() << 1000 << false << 0 << 0;
    }
    void statusOwner() {
        QFETCH(QString, status);
        QFETCH(int, user);
        QFETCH(bool, parsed);
        QFETCH(int, verdict);
        QFETCH(int, id);
        const std::string text = status.toStdString();
        const std::optional<ProcessCredentials> c = ParseProcessStatus(text);
        QCOMPARE(c.has_value(), parsed);
        if (!parsed)
            return;
        const OwnerVerdict v =
            CheckOwner(*c, LinkUser{static_cast<uid_t>(user), static_cast<gid_t>(user)});
        QCOMPARE(int(v.kind), verdict);
        QCOMPARE(v.id, unsigned(id));
    }

    // The verdict for a process in a user namespace, as the user's kernel judges tracing it:
    // capabilities and ids count inside their namespace only. User 1000 (group 1000) and root.
    void namespaceVerdict_data() {
        QTest::addColumn<int>("kind"); // UserNamespace::Kind
        QTest::addColumn<int>("owner");
        QTest::addColumn<int>("uid");   // every uid of the process
        QTest::addColumn<bool>("caps"); // it holds every capability (in its namespace)
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<unsigned>("id");
        const int same = UserNamespace::Same, below = UserNamespace::Below,
                  outside = UserNamespace::Outside;
        const int allowed = OwnerVerdict::Allowed, other = OwnerVerdict::OtherNamespace;
        QTest::newRow("the user's namespace, mapped root")
            << below << 1000 << 1000 << true << 1000 << allowed << 0u;
        QTest::newRow("the user's namespace, her subordinate ids")
            << below << 1000 << 100000 << false << 1000 << allowed << 0u;
        QTest::newRow("root's namespace, the user's uid, no capability")
            << below << 0 << 1000 << false << 1000 << other << 0u;
        QTest::newRow("another user's namespace")
            << below << 1001 << 1000 << false << 1000 << other << 1001u;
        QTest::newRow("outside the user's namespace")
            << outside << 0 << 1000 << false << 1000 << other << OwnerVerdict::OutsideOwner;
        QTest::newRow("the same namespace: capabilities count")
            << same << 0 << 1000 << true << 1000 << int(OwnerVerdict::Capabilities) << 0u;
        QTest::newRow("root, in a namespace root made")
            << below << 0 << 0 << true << 0 << allowed << 0u;
        QTest::newRow("root, in a user's namespace")
            << below << 1000 << 1000 << true << 0 << other << 1000u;
    }
    void namespaceVerdict() {
        QFETCH(int, kind);
        QFETCH(int, owner);
        QFETCH(int, uid);
        QFETCH(bool, caps);
        QFETCH(int, user);
        QFETCH(int, verdict);
        QFETCH(unsigned, id);
        ProcessCredentials c;
        c.uids.fill(static_cast<uid_t>(uid));
        c.gids.fill(static_cast<gid_t>(uid));
        c.capEffective = c.capPermitted = caps ? 0x1ffffffffffull : 0;
        const UserNamespace where{UserNamespace::Kind(kind), static_cast<uid_t>(owner)};
        const OwnerVerdict v =
            CheckOwner(c, LinkUser{static_cast<uid_t>(user), static_cast<gid_t>(user)}, where);
        QCOMPARE(int(v.kind), verdict);
        QCOMPARE(v.id, id);
    }

    // A game process with the rights of each row, opened for its user: attached or refused,
    // the refusal the link keeps and the one line said. As root the game and its user are
    // "nobody" (65534); rows that need another identity run only as root.
    void ownerChecks_data() {
        QTest::addColumn<Rights>("rights");
        QTest::addColumn<bool>("needsRoot");
        QTest::addColumn<bool>("attached");
        QTest::addColumn<OpenRefusal>("refusal");
        QTest::addColumn<Line>("line");
        const int nobody = 65534;
        QTest::newRow("the user's own game")
            << Rights{} << false << true << OpenRefusal::None << Line::None;
        QTest::newRow("not dumpable") << Rights{-1, -1, -1, false, false} << false << false
                                      << OpenRefusal::AccessDenied << Line::Undumpable;
        QTest::newRow("another user's game")
            << Rights{0} << true << false << OpenRefusal::OtherUser << Line::OtherUser;
        QTest::newRow("set-group-id, root's group")
            << Rights{nobody, -1, 0} << true << false << OpenRefusal::OtherUser << Line::OtherGroup;
        QTest::newRow("a capability (as a file capability gives)")
            << Rights{nobody, -1, -1, true} << true << false << OpenRefusal::AccessDenied
            << Line::Capability;
        QTest::newRow("set-user-id root, not dumpable")
            << Rights{nobody, 0, -1, false, false} << true << false << OpenRefusal::OtherUser
            << Line::OtherUser;
        using NS = ChildGame::Namespace;
        QTest::newRow("mapped root in a user namespace of the user's own")
            << Rights{.userNamespace = NS::OwnMappedRoot} << false << true << OpenRefusal::None
            << Line::None;
        QTest::newRow("the user's uid in a user namespace root made")
            << Rights{.userNamespace = NS::MadeByRoot} << true << false << OpenRefusal::OtherUser
            << Line::OtherNamespace;
    }
    void ownerChecks() {
        QFETCH(Rights, rights);
        QFETCH(bool, needsRoot);
        QFETCH(bool, attached);
        QFETCH(OpenRefusal, refusal);
        QFETCH(Line, line);
        const bool root = ::geteuid() == 0;
        if (needsRoot && !root)
            QSKIP("needs root, to run a process with another user's or group's rights");
        // As root the user is nobody, whose own game is nobody's; "another user's" is root's.
        const LinkUser user = root ? LinkUser{65534, 65534} : LinkUser{::getuid(), ::getgid()};
        if (root && rights.uid < 0)
            rights.uid = 65534;
        ChildGame game(rights);
        QVERIFY(game.ok());
        // A game that is not dumpable cannot be looked at from outside without root either.
        const bool inspectable = root || rights.dumpable;
        const std::vector<std::uint8_t> before = game.memory();
        QVERIFY(!before.empty() || !inspectable);

        std::vector<std::string> lines;
        LinuxProcessBackend backend([&](const RefusedProcess& r) { lines.push_back(Advice(r)); },
                                    {}, user);
        Aimed aimed(backend, static_cast<std::uint32_t>(game.pid()));
        GameLink link(aimed);
        QCOMPARE(link.AttachGame(), attached);
        QCOMPARE(link.lastRefusal(), refusal);
        QCOMPARE(backend.LastOpenRefusal(), refusal);
        QCOMPARE(link.WriteGameMemory(L::Money, 4321, 2), attached);
        const auto pid = static_cast<std::uint32_t>(game.pid());
        std::string expected;
        switch (line) {
        case Line::None:
            break;
        case Line::OtherUser:
            expected = OtherUserAdvice(
                pid, static_cast<uid_t>(rights.heldUid >= 0 ? rights.heldUid : rights.uid),
                user.uid);
            break;
        case Line::OtherGroup:
            expected = OtherGroupAdvice(pid, static_cast<gid_t>(rights.heldGid), user.gid);
            break;
        case Line::Capability:
            // The mask is whatever root's permitted set is on this kernel.
            QCOMPARE(lines.size(), std::size_t(1));
            QVERIFY2(lines[0].rfind(CapabilityAdvice(pid, 0, user.uid).substr(0, 70), 0) == 0,
                     lines[0].c_str());
            QVERIFY2(lines[0].find("0000000000000000") == std::string::npos, lines[0].c_str());
            expected = lines[0];
            break;
        case Line::Undumpable:
            expected = UndumpableAdvice(pid);
            break;
        case Line::OtherNamespace:
            expected = OtherNamespaceAdvice(pid, 0, user.uid);
            break;
        }
        QCOMPARE(lines, expected.empty() ? std::vector<std::string>{}
                                         : std::vector<std::string>{expected});
        if (attached)
            QCOMPARE(game.money(), std::uint16_t(4321));
        else if (inspectable)
            QCOMPARE(game.memory(), before);
    }

    // The refusals a process gives without any other identity: no game memory, and a process
    // that ended (no refusal at all, and nothing said).
    void refusalWithoutOwnerChecks() {
        std::vector<std::string> lines;
        LinuxProcessBackend backend([&](const RefusedProcess& r) { lines.push_back(Advice(r)); },
                                    {}, LinkUser{::geteuid(), ::getegid()});
        QCOMPARE(backend.OpenProcess(static_cast<std::uint32_t>(::getpid())), ProcessHandle(0));
        QCOMPARE(backend.LastOpenRefusal(), OpenRefusal::NotTheGame);
        backend.ExplainRefusal(static_cast<std::uint32_t>(::getpid()));
        ChildGame ended;
        QVERIFY(ended.ok());
        const auto pid = static_cast<std::uint32_t>(ended.pid());
        ended.end();
        QCOMPARE(backend.OpenProcess(pid), ProcessHandle(0));
        QCOMPARE(backend.LastOpenRefusal(), OpenRefusal::None);
        backend.ExplainRefusal(pid);
        QCOMPARE(lines, std::vector<std::string>{
                            PermissionAdvice(EFAULT, static_cast<std::uint32_t>(::getpid()))});
    }

    // A game gone between the lookup and the open is a missing game: the attach fails as with
    // no window, with no refusal, no notice and no line; ended and reaped, or ended and not
    // yet reaped (its memory and maps already gone).
    void gameGoneBeforeTheOpen() {
        for (const bool reaped : {true, false}) {
            ChildGame game;
            QVERIFY(game.ok());
            const auto pid = static_cast<std::uint32_t>(game.pid());
            if (reaped) {
                game.end();
            } else {
                ::kill(game.pid(), SIGKILL);
                siginfo_t info{};
                QCOMPARE(::waitid(P_PID, static_cast<id_t>(game.pid()), &info, WEXITED | WNOWAIT),
                         0);
            }
            std::vector<std::string> lines;
            LinuxProcessBackend backend(
                [&](const RefusedProcess& r) { lines.push_back(Advice(r)); }, {},
                LinkUser{::geteuid(), ::getegid()});
            Aimed aimed(backend, pid);
            GameLink link(aimed);
            std::vector<OpenRefusal> told;
            link.setRefusalWatcher([&](OpenRefusal r) { told.push_back(r); });
            QVERIFY(!link.AttachGame());
            QCOMPARE(link.lastRefusal(), OpenRefusal::None);
            QVERIFY(told.empty());
            QVERIFY2(lines.empty(), lines.empty() ? "" : lines[0].c_str());
        }
    }

    // A game that ends right after the bytes of a write went out: the write did not reach a
    // game, and says so. The same write without the ending is a success. A batch whose game
    // ends after its first write reports none of its writes.
    void gameEndingDuringAWrite() {
        const bool root = ::geteuid() == 0;
        for (const bool batch : {false, true}) {
            for (const bool endIt : {false, true}) {
                ChildGame game(Rights{root ? 65534 : -1});
                QVERIFY(game.ok());
                LinuxProcessBackend backend([](const RefusedProcess&) {}, {},
                                            root ? LinkUser{65534, 65534}
                                                 : LinkUser{::getuid(), ::getgid()});
                const ProcessHandle h = backend.OpenProcess(static_cast<std::uint32_t>(game.pid()));
                QVERIFY(h != 0);
                if (endIt)
                    backend.setWriteHooks({}, [&] { game.end(); });
                const std::uint8_t in[2] = {0x21, 0x43};
                if (batch) {
                    const MemoryWrite writes[] = {{L::Money, in, 2}, {L::Wisdom, in, 2}};
                    bool written[2] = {};
                    QCOMPARE(backend.WriteMemoryMany(h, writes, written),
                             std::size_t(endIt ? 0 : 2));
                    QCOMPARE(written[0], !endIt);
                    QCOMPARE(written[1], !endIt);
                } else {
                    QCOMPARE(backend.WriteMemory(h, L::Money, in, 2), !endIt);
                }
                if (!endIt)
                    QCOMPARE(game.money(), std::uint16_t(0x4321));
                backend.CloseProcess(h);
            }
        }
    }

    // A game of nobody's that passed the checks and then executes a set-user-id root program
    // (which maps the game's addresses itself): no write meant for the game reaches it. Once
    // with the exec exactly between the checks and the write, then over many tries with writes
    // racing the exec.
    void execAfterTheChecksGetsNoWrite() {
        if (::geteuid() != 0)
            QSKIP(
                "needs root, to make a set-user-id root program and run the game as another user");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(::chmod(dir.path().toLocal8Bit().constData(), 0755) == 0);
        const QByteArray target = dir.filePath(QStringLiteral("exec-target")).toLocal8Bit();
        QVERIFY(QFile::copy(QStringLiteral(EXEC_TARGET_PATH), QString::fromLocal8Bit(target)));
        QVERIFY(::chown(target.constData(), 0, 0) == 0 && ::chmod(target.constData(), 04755) == 0);
        const LinkUser nobody{65534, 65534};
        const std::uint8_t in[2] = {0x21, 0x43};

        // A write alone, and a batch whose first write meets the exec: none of it goes in.
        for (const bool batch : {false, true}) {
            ChildGame game(Rights{65534}, target.constData());
            QVERIFY(game.ok());
            LinuxProcessBackend backend([](const RefusedProcess&) {}, {}, nobody);
            const ProcessHandle h = backend.OpenProcess(static_cast<std::uint32_t>(game.pid()));
            QVERIFY(h != 0);
            std::string ready;
            backend.setWriteHooks(
                [&] {
                    if (!ready.empty())
                        return;
                    game.execRequested();
                    ready = game.execLine();
                },
                {});
            if (batch) {
                const MemoryWrite writes[] = {{L::Money, in, 2}, {L::Money, in, 2}};
                bool written[2] = {true, true};
                QCOMPARE(backend.WriteMemoryMany(h, writes, written), std::size_t(0));
                QVERIFY(!written[0] && !written[1]);
            } else {
                QVERIFY(!backend.WriteMemory(h, L::Money, in, 2));
            }
            QCOMPARE(ready, std::string("ready 0")); // it ran, and as root
            game.tellExec("money");
            QCOMPARE(game.execLine(), std::string("1234"));
        }

        int wroteBefore = 0;
        for (int attempt = 0; attempt < 40; ++attempt) {
            ChildGame game(Rights{65534}, target.constData());
            QVERIFY(game.ok());
            LinuxProcessBackend backend([](const RefusedProcess&) {}, {}, nobody);
            const ProcessHandle h = backend.OpenProcess(static_cast<std::uint32_t>(game.pid()));
            QVERIFY(h != 0);
            game.execRequested();
            // Writes until the checked image is gone; none may reach the program after it.
            int written = 0;
            for (int i = 0; i < 200000 && backend.WriteMemory(h, L::Money, in, 2); ++i)
                ++written;
            wroteBefore += written > 0;
            QVERIFY(!backend.WriteMemory(h, L::Money, in, 2));
            QCOMPARE(game.execLine(), std::string("ready 0"));
            game.tellExec("money");
            QCOMPARE(game.execLine(), std::string("1234"));
        }
        qInfo("%d of 40 tries wrote to the game before it executed the program", wroteBefore);
    }

    // A process without the game's memory at its addresses is not attached (it is not the
    // game), and says so once.
    void noGameMemoryNoAttach() {
        std::vector<std::string> lines;
        LinuxProcessBackend backend([&](const RefusedProcess& r) { lines.push_back(Advice(r)); });
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(backend.OpenProcess(static_cast<std::uint32_t>(::getpid())), ProcessHandle(0));
            backend.ExplainRefusal(static_cast<std::uint32_t>(::getpid()));
        }
        QCOMPARE(backend.openHandles(), 0);
        QCOMPARE(lines.size(), std::size_t(1));
        QCOMPARE(lines[0], PermissionAdvice(EFAULT, static_cast<std::uint32_t>(::getpid())));
    }

    // The test process maps the game's addresses and opens itself, as the backend would open
    // the game: reads and writes reach the bytes, an access running off the mapping fails
    // instead of transferring part of it, and the protection is judged at each access through
    // the same handle: a page made read-only refuses the next write, one made write-only (or
    // inaccessible) the next read.
    void memoryOfAProcess() {
        const GameAddresses mem;
        if (!mem.mapped())
            QSKIP("the game's addresses are taken in the test process");
        constexpr std::size_t size = GameAddresses::Size;
        void* const got = mem.base();
        auto* const bytes = static_cast<std::uint8_t*>(got);
        auto at = [&](std::uint32_t address) { return bytes + (address - 0x756000u); };
        std::vector<std::string> diagnostics;
        LinuxProcessBackend backend(
            [&](const RefusedProcess& r) { diagnostics.push_back(Advice(r)); });
        const ProcessHandle h = backend.OpenProcess(static_cast<std::uint32_t>(::getpid()));

        std::uint8_t in[3] = {0x34, 0x12, 0xAB};
        const bool wrote = h != 0 && backend.WriteMemory(h, L::Money, in, 2);
        std::uint8_t out[3] = {};
        const bool read = h != 0 && backend.ReadMemory(h, L::Money, out, 3);
        std::uint8_t end[4] = {};
        const bool readOffEnd = h != 0 && backend.ReadMemory(h, 0x756000u + size - 2, end, 4);
        ::mprotect(got, size, PROT_READ);
        const bool wroteReadOnly = h != 0 && backend.WriteMemory(h, L::Money, in + 2, 1);
        const bool readReadOnly = h != 0 && backend.ReadMemory(h, L::Money, out, 1);
        ::mprotect(got, size, PROT_WRITE);
        const bool readWriteOnly = h != 0 && backend.ReadMemory(h, L::Money, out, 1);
        const bool wroteWriteOnly = h != 0 && backend.WriteMemory(h, L::Money + 1, in + 1, 1);
        // The page past the party block's: a write that crosses into it is refused whole.
        ::mprotect(got, size, PROT_READ | PROT_WRITE);
        ::mprotect(bytes + 0x1000, 0x1000, PROT_NONE);
        const bool readNone = h != 0 && backend.ReadMemory(h, 0x757000u, out, 1);
        const bool wroteAcross = h != 0 && backend.WriteMemory(h, 0x756FFFu, in, 2);
        ::mprotect(got, size, PROT_READ | PROT_WRITE);
        const std::uint8_t money = *at(L::Money);
        const std::uint8_t edge = *at(0x756FFFu);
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
        QVERIFY(readReadOnly);
        QVERIFY(!readWriteOnly);
        QVERIFY(wroteWriteOnly);
        QVERIFY(!readNone);
        QVERIFY(!wroteAcross);
        QCOMPARE(money, std::uint8_t(0x34));
        QCOMPARE(edge, std::uint8_t(0));
        QCOMPARE(backend.openHandles(), 0);
    }

    // A write of several fields (a hold tick, a save) through the link is judged once, at the
    // time of that call: a field on a page the game made read-only is refused and the others
    // still go in, in order; a page made read-only between two calls on the same handle
    // refuses the second call; a field outside the game's regions never reaches the game.
    void fieldWritesJudgedAtEachCall() {
        const GameAddresses mem;
        if (!mem.mapped())
            QSKIP("the game's addresses are taken in the test process");
        constexpr std::size_t size = GameAddresses::Size;
        void* const got = mem.base();
        auto* const bytes = static_cast<std::uint8_t*>(got);
        auto word = [&](std::uint32_t address) {
            std::uint16_t v = 0;
            std::memcpy(&v, bytes + (address - 0x756000u), 2);
            return v;
        };
        LinuxProcessBackend backend([](const RefusedProcess&) {});
        Aimed aimed(backend, static_cast<std::uint32_t>(::getpid()));
        GameLink link(aimed);
        const bool attached = link.AttachGame();
        // Money's page, the protagonist's record on the next one, and an address off the regions.
        const std::uint32_t life = L::RecordField(0, L::Field::LifeCur);
        const auto call = [&](std::uint32_t value) {
            const FieldWrite fields[] = {{L::Money, value, 2},
                                         {life, value, 2},
                                         {0x756000u, value, 2},
                                         {L::Wisdom, value, 2}};
            std::array<bool, 4> written{};
            link.WriteGameFields(fields, written);
            return written;
        };
        using W = std::array<bool, 4>;
        const W all = call(0x1111);
        const std::array<std::uint16_t, 3> afterAll{word(L::Money), word(life), word(L::Wisdom)};
        ::mprotect(got, 0x1000, PROT_READ); // the party block's page only
        const W partyReadOnly = call(0x2222);
        const std::array<std::uint16_t, 3> afterParty{word(L::Money), word(life), word(L::Wisdom)};
        ::mprotect(got, size, PROT_READ);
        const W readOnly = call(0x3333);
        ::mprotect(got, size, PROT_READ | PROT_WRITE);
        const W writableAgain = call(0x4444);
        const std::uint16_t lifeAtEnd = word(life);

        QVERIFY(attached);
        QCOMPARE(all, (W{true, true, false, true}));
        QCOMPARE(afterAll, (std::array<std::uint16_t, 3>{0x1111, 0x1111, 0x1111}));
        QCOMPARE(partyReadOnly, (W{false, true, false, false}));
        QCOMPARE(afterParty, (std::array<std::uint16_t, 3>{0x1111, 0x2222, 0x1111}));
        QCOMPARE(readOnly, (W{false, false, false, false}));
        QCOMPARE(writableAgain, (W{true, true, false, true}));
        QCOMPARE(lifeAtEnd, std::uint16_t(0x4444));
    }

    // The protection judged from the maps file, both ways it can be read: the kernel's query of
    // the mapping at an address, and its text (a kernel without the query). Pages of the test
    // process's own mapping, each protection in turn; a range across two mappings needs both.
    void protectionBothWays_data() {
        QTest::addColumn<bool>("text");
        QTest::newRow("the kernel's query") << false;
        QTest::newRow("the text") << true;
    }
    void protectionBothWays() {
        QFETCH(bool, text);
        constexpr std::size_t page = 0x1000;
        void* const block =
            ::mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(block != MAP_FAILED);
        const auto at = reinterpret_cast<std::uintptr_t>(block);
        ::munmap(reinterpret_cast<void*>(at + 2 * page), page); // a gap after two pages
        ProcessMemory memory;
        QVERIFY(memory.open(::getpid()));
        if (text)
            memory.readMapsAsText();
        std::uint8_t b[2] = {1, 2};
        struct Case {
            int prot;
            bool read, write;
        };
        bool all = true;
        for (const Case c : {Case{PROT_READ | PROT_WRITE, true, true}, Case{PROT_READ, true, false},
                             Case{PROT_WRITE, false, true}, Case{PROT_NONE, false, false}}) {
            ::mprotect(block, page, c.prot);
            all = all && memory.read(at + 8, b, 1) == c.read &&
                  memory.write(at + 8, b, 1) == c.write && memory.mapped(at + 8, 1);
        }
        ::mprotect(block, page, PROT_READ | PROT_WRITE);
        ::mprotect(reinterpret_cast<void*>(at + page), page, PROT_READ);
        const bool acrossRead = memory.read(at + page - 1, b, 2);
        const bool acrossWrite = memory.write(at + page - 1, b, 2);
        const bool intoGap =
            memory.read(at + 2 * page - 1, b, 2) || memory.mapped(at + 2 * page, 1);
        ::munmap(block, 2 * page);
        QVERIFY(all);
        QVERIFY(acrossRead);
        QVERIFY(!acrossWrite);
        QVERIFY(!intoGap);
    }

    // The accesses of one operation ask the maps once for a mapping they share; every access
    // outside an operation, and every later operation, asks again. Both ways of reading it.
    void operationAsksTheMapsOnce_data() { protectionBothWays_data(); }
    void operationAsksTheMapsOnce() {
        QFETCH(bool, text);
        constexpr std::size_t page = 0x1000;
        void* const block =
            ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(block != MAP_FAILED);
        const auto at = reinterpret_cast<std::uintptr_t>(block);
        ProcessMemory memory;
        QVERIFY(memory.open(::getpid()));
        if (text)
            memory.readMapsAsText();
        std::uint8_t b[2] = {1, 2};
        auto lookups = [&](auto&& accesses) {
            const int before = memory.mapsLookups();
            const bool ok = accesses();
            return ok ? memory.mapsLookups() - before : -1;
        };
        const auto fourWrites = [&] {
            bool ok = true;
            for (const std::size_t offset : {std::size_t{0}, std::size_t{8}, page, page + 8})
                ok = memory.write(at + offset, b, 2) && ok;
            return ok;
        };
        const int alone = lookups(fourWrites);
        const int asOne = lookups([&] {
            const ProcessMemory::Operation operation(memory);
            return fourWrites() && memory.read(at, b, 2);
        });
        const int again = lookups([&] {
            const ProcessMemory::Operation operation(memory);
            return fourWrites();
        });
        ::munmap(block, 2 * page);
        QCOMPARE(alone, 4);
        QCOMPARE(asOne, 1);
        QCOMPARE(again, 1);
    }

    void unopenable() {
        LinuxProcessBackend backend([](const RefusedProcess&) {});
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
        LinuxProcessBackend backend([](const RefusedProcess&) {});
        const std::uint32_t pid = backend.FindWindowProcess("TKS");
        qputenv("DISPLAY", display);
        if (display.isNull())
            qunsetenv("DISPLAY");
        QCOMPARE(pid, 0u);
    }
};

QTEST_GUILESS_MAIN(LinuxBackendTest)
#include "LinuxBackendTest.moc"
