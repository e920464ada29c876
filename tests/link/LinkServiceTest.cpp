// The root link service and the window's side of it, over a socket pair inside the test: the
// link reads and writes a game through them, found by the window's own look-up; the service
// opens only a process its own checks allow, whichever the window names, and touches only the
// game's regions, whatever the window asks; the refusal of an open reaches the window; what is
// no request gets a refusal and the service goes on; and the service ends, closing what it
// opened, when the window's end closes.

#include "link/LinkService.h"

#include "ChildGame.h"
#include "link/GameLink.h"
#include "link/LinkWire.h"
#include "link/LinuxProcessBackend.h"
#include "link/MemoryLayout.h"
#include "link/ServiceBackend.h"

#include <QTest>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace mdlvr;
using velmor::test::ChildGame;
namespace L = mdlvr::layout;

namespace {

// The window's look-up, answered by the test: the owners of the windows titled "TKS".
class Lookup final : public ProcessBackend {
public:
    explicit Lookup(std::vector<std::uint32_t> pids) : pids_(std::move(pids)) {}
    std::vector<std::uint32_t> FindWindowProcesses(std::string_view) override { return pids_; }
    ProcessHandle OpenProcess(std::uint32_t) override { return 0; }
    bool ReadMemory(ProcessHandle, std::uint32_t, void*, std::size_t) override { return false; }
    bool WriteMemory(ProcessHandle, std::uint32_t, const void*, std::size_t) override {
        return false;
    }
    void CloseProcess(ProcessHandle) override {}

private:
    std::vector<std::uint32_t> pids_;
};

// A service on a thread of the test, serving `backend`, and the window's backend talking to it.
class Served {
public:
    // found: the pids the window's look-up finds.
    Served(ProcessBackend& backend, std::vector<std::uint32_t> found) {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
            return;
        service_ = ends[0];
        window_ =
            std::make_unique<ServiceBackend>(ends[1], std::make_unique<Lookup>(std::move(found)));
        thread_ = std::thread([this, &backend] { ServeLink(service_, backend); });
    }
    ~Served() { close(); }
    ServiceBackend& window() { return *window_; }
    // The window's end goes; the service's loop ends.
    void close() {
        window_.reset();
        if (thread_.joinable())
            thread_.join();
        if (service_ >= 0)
            ::close(service_);
        service_ = -1;
    }

private:
    int service_ = -1;
    std::unique_ptr<ServiceBackend> window_;
    std::thread thread_;
};

LinkUser Self() {
    return {::getuid(), ::getgid()};
}

// A service on a thread and the raw window end of its socket: datagrams as the test makes them.
class RawServed {
public:
    explicit RawServed(ProcessBackend& backend) {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
            return;
        service_ = ends[0];
        window_ = ends[1];
        thread_ = std::thread([this, &backend] { ServeLink(service_, backend); });
    }
    ~RawServed() {
        close();
        if (thread_.joinable())
            thread_.join();
        if (service_ >= 0)
            ::close(service_);
    }
    // Sends the bytes as one datagram; the reply's bytes, empty when none came.
    QByteArray ask(const QByteArray& datagram) {
        if (::send(window_, datagram.constData(), static_cast<std::size_t>(datagram.size()),
                   MSG_NOSIGNAL) != datagram.size())
            return {};
        pollfd p{window_, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1)
            return {};
        QByteArray reply(int(sizeof(wire::Reply) + wire::MaxTransfer), '\0');
        const ssize_t n = ::recv(window_, reply.data(), static_cast<std::size_t>(reply.size()), 0);
        return n > 0 ? reply.left(int(n)) : QByteArray();
    }
    void close() {
        if (window_ >= 0)
            ::close(window_);
        window_ = -1;
    }
    bool serving() const { return thread_.joinable(); }
    void join() { thread_.join(); }

private:
    int service_ = -1, window_ = -1;
    std::thread thread_;
};

QByteArray Datagram(const wire::Request& r, const QByteArray& payload = {}) {
    return QByteArray(reinterpret_cast<const char*>(&r), sizeof r) + payload;
}

wire::Reply ReplyOf(const QByteArray& bytes) {
    wire::Reply reply{};
    std::memcpy(&reply, bytes.constData(), std::min(sizeof reply, std::size_t(bytes.size())));
    return reply;
}

} // namespace

class LinkServiceTest : public QObject {
    Q_OBJECT

private slots:
    void editsTheGameThroughTheService() {
        ChildGame game;
        QVERIFY(game.ok());
        LinuxProcessBackend real([](const RefusedProcess&) {}, {}, Self());
        // A window of another program titled "TKS" listed first is skipped.
        Served served(
            real, {static_cast<std::uint32_t>(::getpid()), static_cast<std::uint32_t>(game.pid())});
        {
            GameLink link(served.window());
            QVERIFY(link.AttachGame());
            QCOMPARE(link.ReadGameMemory(L::Money, 2), std::uint32_t(ChildGame::SeededMoney));
            QVERIFY(link.WriteGameMemory(L::Money, 4321, 2));
            QCOMPARE(game.money(), std::uint16_t(4321));
            // A block longer than one message comes in parts, whole.
            std::vector<std::uint8_t> block(L::InventoryRegion.last - L::InventoryRegion.first + 1);
            QVERIFY(link.ReadGameBlock(L::InventoryRegion.first, block));
            const std::vector<std::uint8_t> memory = game.memory();
            QVERIFY(std::equal(block.begin(), block.end(),
                               memory.begin() + (L::InventoryRegion.first - ChildGame::Base)));
            std::vector<std::uint8_t> records(40000);
            QVERIFY(link.ReadGameBlock(L::CharacterRecord, records));
            QVERIFY(std::equal(records.begin(), records.end(),
                               memory.begin() + (L::CharacterRecord - ChildGame::Base)));
            QCOMPARE(real.openHandles(), 1);
        }
        // A process the window leaves open is closed by the service when the window's end goes.
        const auto pid = static_cast<std::uint32_t>(game.pid());
        QCOMPARE(served.window().FindWindowProcesses(GameWindowTitle),
                 (std::vector<std::uint32_t>{static_cast<std::uint32_t>(::getpid()), pid}));
        QVERIFY(served.window().OpenProcess(pid) != 0);
        QCOMPARE(real.openHandles(), 1);
        served.close();
        QCOMPARE(real.openHandles(), 0);
    }

    // The window may name any pid: the service's own checks of that process decide, as they
    // would for a lying X server's answer. Refused: a process of no game memory (the test
    // itself), one of another user, one that does not exist, pid 0. Allowed: the user's game.
    void opensOnlyWhatItsChecksAllow() {
        ChildGame game;
        QVERIFY(game.ok());
        const auto pid = static_cast<std::uint32_t>(game.pid());
        LinuxProcessBackend mine([](const RefusedProcess&) {}, {}, Self());
        // The same game, for a service serving another user.
        LinuxProcessBackend theirs([](const RefusedProcess&) {}, {},
                                   LinkUser{::getuid() + 1, ::getgid()});
        Served served(mine, {}), served2(theirs, {});
        struct Case {
            ServiceBackend& window;
            std::uint32_t pid;
            OpenRefusal refusal;
        };
        const Case refused[] = {
            {served.window(), static_cast<std::uint32_t>(::getpid()), OpenRefusal::NotTheGame},
            {served2.window(), pid, OpenRefusal::OtherUser},
            {served.window(), 0x7FFFFFF0u, OpenRefusal::None},
            {served.window(), 0, OpenRefusal::None},
        };
        for (const Case& c : refused) {
            QCOMPARE(c.window.OpenProcess(c.pid), ProcessHandle(0));
            QCOMPARE(c.window.LastOpenRefusal(), c.refusal);
        }
        QCOMPARE(mine.openHandles(), 0);
        QCOMPARE(theirs.openHandles(), 0);
        QVERIFY(served.window().OpenProcess(pid) != 0);
        QCOMPARE(mine.openHandles(), 1);
    }

    // The window asks what GameLink never would: bytes beside the regions (mapped in the game),
    // a region's last byte and one more, a token it made up. The service refuses them all and
    // the game's bytes stay as they were.
    void refusesWhatTheWindowMayNotName() {
        ChildGame game;
        QVERIFY(game.ok());
        const std::vector<std::uint8_t> before = game.memory();
        LinuxProcessBackend real([](const RefusedProcess&) {}, {}, Self());
        Served served(real, {});
        ServiceBackend& window = served.window();
        const ProcessHandle h = window.OpenProcess(static_cast<std::uint32_t>(game.pid()));
        QVERIFY(h != 0);

        const std::uint8_t bytes[4] = {0xDE, 0xAD, 0xBE, 0xEF};
        std::uint8_t out[4] = {};
        QVERIFY(!window.WriteMemory(h, L::PartyBlock - 2, bytes, 2));
        QVERIFY(!window.WriteMemory(h, L::PartyRegion.last, bytes, 2));
        QVERIFY(!window.ReadMemory(h, L::PartyBlock - 4, out, 4));
        QVERIFY(!window.WriteMemory(h + 1, L::Money, bytes, 2));
        QVERIFY(!window.ReadMemory(h + 1, L::Money, out, 2));
        // The same handle, asked properly, works: the refusals came from the service's rules.
        QVERIFY(window.ReadMemory(h, L::PartyRegion.last, out, 1));
        QCOMPARE(game.memory(), before);
        QCOMPARE(real.openHandles(), 1);
    }

    // What is no request (an empty datagram, one shorter than a request, an operation that does
    // not exist, a write whose bytes do not match its size, a read with bytes after it, one
    // longer than any request) gets the refusal, and the service goes on: a proper request
    // after them all is answered, and only the socket's end ends the loop.
    void malformedDatagramsAreRefused() {
        ChildGame game;
        QVERIFY(game.ok());
        const std::vector<std::uint8_t> before = game.memory();
        LinuxProcessBackend real([](const RefusedProcess&) {}, {}, Self());
        RawServed raw(real);
        wire::Request open{};
        open.op = wire::Op::Open;
        open.pid = static_cast<std::uint32_t>(game.pid());
        const wire::Reply opened = ReplyOf(raw.ask(Datagram(open)));
        QVERIFY(opened.ok);
        wire::Request unknown{};
        unknown.op = static_cast<wire::Op>(1); // the look-up the service no longer makes
        wire::Request unknown2 = unknown;
        unknown2.op = static_cast<wire::Op>(0xEE);
        wire::Request write{};
        write.op = wire::Op::Write;
        write.handle = opened.handle;
        write.address = L::Money;
        write.size = 2;
        wire::Request read = write;
        read.op = wire::Op::Read;
        const QList<QByteArray> malformed{
            QByteArray(),
            Datagram(open).left(int(sizeof open) - 1),
            Datagram(unknown),
            Datagram(unknown2),
            Datagram(write, QByteArray("\x01", 1)),
            Datagram(write, QByteArray("\x01\x02\x03", 3)),
            Datagram(read, QByteArray("\x01\x02", 2)),
            QByteArray(int(sizeof(wire::Request) + wire::MaxTransfer + 1), '\x02'),
        };
        for (const QByteArray& datagram : malformed) {
            const QByteArray reply = raw.ask(datagram);
            QCOMPARE(reply.size(), int(sizeof(wire::Reply)));
            QCOMPARE(ReplyOf(reply).ok, std::uint8_t(0));
        }
        QCOMPARE(game.memory(), before);
        const QByteArray money = raw.ask(Datagram(read));
        QCOMPARE(money.size(), int(sizeof(wire::Reply) + 2));
        QVERIFY(ReplyOf(money).ok);
        QCOMPARE(std::uint8_t(money[int(sizeof(wire::Reply))]),
                 std::uint8_t(ChildGame::SeededMoney & 0xFF));
        QCOMPARE(real.openHandles(), 1);
        // The end of the socket ends the service, which closes what it opened.
        raw.close();
        raw.join();
        QCOMPARE(real.openHandles(), 0);
    }

    // An open refused by the service's backend reaches the window with its reason.
    void refusalReachesTheWindow() {
        LinuxProcessBackend real([](const RefusedProcess&) {}, {},
                                 LinkUser{::geteuid(), ::getegid()});
        Served served(real, {static_cast<std::uint32_t>(::getpid())}); // no game memory here
        GameLink link(served.window());
        QVERIFY(!link.AttachGame());
        QCOMPARE(link.lastRefusal(), OpenRefusal::NotTheGame);
    }

    // Once the service is gone, every call fails as with a game that cannot be reached.
    void serviceGone() {
        int ends[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
        ::close(ends[0]);
        ServiceBackend window(ends[1], std::make_unique<Lookup>(std::vector<std::uint32_t>{
                                           static_cast<std::uint32_t>(::getpid())}));
        GameLink link(window);
        QVERIFY(!link.AttachGame());
        QCOMPARE(window.OpenProcess(static_cast<std::uint32_t>(::getpid())), ProcessHandle(0));
        std::uint8_t b = 0;
        QVERIFY(!window.ReadMemory(1, L::Money, &b, 1));
    }
};

QTEST_GUILESS_MAIN(LinkServiceTest)
#include "LinkServiceTest.moc"
