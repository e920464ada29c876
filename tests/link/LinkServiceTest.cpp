// The root link service and the window's side of it, over a socket pair inside the test: the
// link reads and writes a game through them; the service opens only the process its own lookup
// found and touches only the game's regions, whatever the window asks; the refusal of an open
// reaches the window; and the service ends, closing what it opened, when the window's end closes.

#include "ChildGame.h"
#include "ForwardingBackend.h"
#include "link/GameLink.h"
#include "link/LinkService.h"
#include "link/LinuxProcessBackend.h"
#include "link/MemoryLayout.h"
#include "link/ServiceBackend.h"

#include <QTest>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace mdlvr;
using velmor::test::ChildGame;
namespace L = mdlvr::layout;

namespace {

// The real backend, with the window lookup answered by the test.
class Aimed final : public velmor::test::ForwardingBackend {
public:
    Aimed(LinuxProcessBackend& real, std::uint32_t pid) : ForwardingBackend(real), pid_(pid) {}
    std::vector<std::uint32_t> FindWindowProcesses(std::string_view) override { return {pid_}; }

private:
    std::uint32_t pid_;
};

// A service on a thread of the test, serving `backend`, and the window's backend talking to it.
class Served {
public:
    explicit Served(ProcessBackend& backend) {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
            return;
        service_ = ends[0];
        window_ = std::make_unique<ServiceBackend>(ends[1]);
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

LinkUser Self() { return {::getuid(), ::getgid()}; }

} // namespace

class LinkServiceTest : public QObject {
    Q_OBJECT

private slots:
    void editsTheGameThroughTheService() {
        ChildGame game;
        QVERIFY(game.ok());
        LinuxProcessBackend real([](const mdlvr::RefusedProcess&) {}, {}, Self());
        Aimed aimed(real, static_cast<std::uint32_t>(game.pid()));
        Served served(aimed);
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
        QCOMPARE(served.window().FindWindowProcess(GameWindowTitle), pid);
        QVERIFY(served.window().OpenProcess(pid) != 0);
        QCOMPARE(real.openHandles(), 1);
        served.close();
        QCOMPARE(real.openHandles(), 0);
    }

    // The window asks what GameLink never would: bytes beside the regions (mapped in the game),
    // a region's last byte and one more, a pid of its own choosing, a token it made up. The
    // service refuses them all and the game's bytes stay as they were.
    void refusesWhatTheWindowMayNotName() {
        ChildGame game, other;
        QVERIFY(game.ok() && other.ok());
        const std::vector<std::uint8_t> before = game.memory(), otherBefore = other.memory();
        LinuxProcessBackend real([](const mdlvr::RefusedProcess&) {}, {}, Self());
        Aimed aimed(real, static_cast<std::uint32_t>(game.pid()));
        Served served(aimed);
        ServiceBackend& window = served.window();

        // Before any lookup no pid is open to the window, the game's included.
        QCOMPARE(window.OpenProcess(static_cast<std::uint32_t>(game.pid())), ProcessHandle(0));
        QCOMPARE(window.FindWindowProcess("Velmor修改器"), 0u); // the service looks for the game only
        QCOMPARE(window.FindWindowProcess(GameWindowTitle), static_cast<std::uint32_t>(game.pid()));
        QCOMPARE(window.OpenProcess(static_cast<std::uint32_t>(other.pid())), ProcessHandle(0));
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
        QCOMPARE(other.memory(), otherBefore);
        QCOMPARE(real.openHandles(), 1);
    }

    // An open refused by the service's backend reaches the window with its reason.
    void refusalReachesTheWindow() {
        LinuxProcessBackend real([](const mdlvr::RefusedProcess&) {}, {}, LinkUser{::geteuid(), ::getegid()});
        Aimed aimed(real, static_cast<std::uint32_t>(::getpid())); // no game memory here
        Served served(aimed);
        GameLink link(served.window());
        QVERIFY(!link.AttachGame());
        QCOMPARE(link.lastRefusal(), OpenRefusal::NotTheGame);
    }

    // Once the service is gone, every call fails as with a game that cannot be reached.
    void serviceGone() {
        int ends[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
        ::close(ends[0]);
        ServiceBackend window(ends[1]);
        GameLink link(window);
        QVERIFY(!link.AttachGame());
        QCOMPARE(window.FindWindowProcess(GameWindowTitle), 0u);
        std::uint8_t b = 0;
        QVERIFY(!window.ReadMemory(1, L::Money, &b, 1));
    }
};

QTEST_GUILESS_MAIN(LinkServiceTest)
#include "LinkServiceTest.moc"
