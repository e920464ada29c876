// Who owns the window titled TKS, asked of an X server of the test's own: windows made by
// forked X clients with exact and near-miss titles, with and without _NET_WM_PID, with a
// _NET_WM_PID that lies, on the root's children and under a client list published as a window
// manager does. The server's answer (X-Resource) wins over what a window says of itself; a
// server without the extension falls back to _NET_WM_PID. And a window that names another
// process of the test (a victim with the game's memory mapped) gets nothing of it changed. Of
// two windows titled TKS, the one of the user's own process is taken.

#include "ChildGame.h"
#include "XServer.h"
#include "attributes/AttributePanel.h"
#include "attributes/Holds.h"
#include "link/GameLink.h"
#include "link/LinuxProcessBackend.h"
#include "link/MemoryLayout.h"
#include "link/RefusedProcess.h"
#include "window/ProcessAdvice.h"

#include <QTest>
#include <cstring>
#include <memory>
#include <vector>

using namespace mdlvr;
using velmor::notices::PermissionAdvice;
using namespace velmor::test;

Q_DECLARE_METATYPE(std::vector<velmor::test::TestWindow>)

namespace {

// Publishes the windows as the root's _NET_CLIENT_LIST, or removes the list (empty).
void PublishClientList(const std::string& display, const std::vector<xcb_window_t>& windows) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t list = Atom(c, "_NET_CLIENT_LIST");
    if (windows.empty())
        xcb_delete_property(c, screen->root, list);
    else
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, list, XCB_ATOM_WINDOW, 32,
                            static_cast<std::uint32_t>(windows.size()), windows.data());
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

// Gives a window, any client's, both titles anew, as its client would.
void Retitle(const std::string& display, xcb_window_t window, const char* title) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    const auto n = static_cast<std::uint32_t>(std::strlen(title));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, Atom(c, "_NET_WM_NAME"),
                        Atom(c, "UTF8_STRING"), 8, n, title);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, n,
                        title);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

TestWindow Titled(const char* title, TestWindow::Pid pid = TestWindow::OwnPid) {
    return {QByteArray(title), QByteArray(title), pid, 0};
}

} // namespace

class WindowOwnerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<XServer> withResource, withoutResource;

private slots:
    void initTestCase() {
        withResource = std::make_unique<XServer>();
        withoutResource = std::make_unique<XServer>(QList<QByteArray>{"-extension", "X-Resource"});
        QVERIFY2(!withResource->display().empty(), "Xvfb did not start");
        QVERIFY2(!withoutResource->display().empty(), "Xvfb without X-Resource did not start");
    }

    // windows: made in this order; listed: how many of them, from the last, the published client
    // list names (0: no list, the root's children are looked at). owner: the window whose client
    // must be found (-1: none), or -2: the test's own pid, which a lying window names.
    void owner_data() {
        QTest::addColumn<bool>("resource");
        QTest::addColumn<std::vector<TestWindow>>("windows");
        QTest::addColumn<int>("listed");
        QTest::addColumn<int>("owner");
        using W = std::vector<TestWindow>;
        const TestWindow lying = Titled("TKS", TestWindow::OtherPid);
        QTest::newRow("title in both names") << true << W{Titled("TKS")} << 0 << 0;
        QTest::newRow("title in _NET_WM_NAME only")
            << true << W{{"TKS", {}, TestWindow::OwnPid, 0}} << 0 << 0;
        QTest::newRow("title in WM_NAME only")
            << true << W{{{}, "TKS", TestWindow::OwnPid, 0}} << 0 << 0;
        QTest::newRow("near miss: trailing space") << true << W{Titled("TKS ")} << 0 << -1;
        QTest::newRow("near miss: lower case") << true << W{Titled("tks")} << 0 << -1;
        QTest::newRow("near miss: TKS2") << true << W{Titled("TKS2")} << 0 << -1;
        QTest::newRow("no _NET_WM_PID: the server knows")
            << true << W{Titled("TKS", TestWindow::NoPid)} << 0 << 0;
        QTest::newRow("lying _NET_WM_PID: the server wins") << true << W{lying} << 0 << 0;
        QTest::newRow("two windows, the second matches")
            << true << W{Titled("Other"), Titled("TKS")} << 0 << 1;
        QTest::newRow("two windows, the first matches")
            << true << W{Titled("TKS"), Titled("TKS2")} << 0 << 0;
        QTest::newRow("client list: two windows, one matches")
            << true << W{Titled("TKS"), Titled("Other")} << 2 << 0;
        QTest::newRow("client list: an unlisted TKS is not a client")
            << true << W{Titled("TKS"), Titled("Other")} << 1 << -1;
        QTest::newRow("client list, lying _NET_WM_PID") << true << W{lying} << 1 << 0;
        QTest::newRow("no X-Resource: _NET_WM_PID") << false << W{Titled("TKS")} << 0 << 0;
        QTest::newRow("no X-Resource: a lie is believed") << false << W{lying} << 0 << -2;
        QTest::newRow("no X-Resource, no _NET_WM_PID: not found")
            << false << W{Titled("TKS", TestWindow::NoPid)} << 0 << -1;
        QTest::newRow("no X-Resource, client list")
            << false << W{Titled("Other"), Titled("TKS")} << 2 << 1;
    }
    void owner() {
        QFETCH(bool, resource);
        QFETCH(std::vector<TestWindow>, windows);
        QFETCH(int, listed);
        QFETCH(int, owner);
        const std::string display = (resource ? withResource : withoutResource)->display();
        std::vector<std::unique_ptr<WindowClient>> clients;
        std::vector<xcb_window_t> list;
        for (TestWindow window : windows) {
            window.otherPid = static_cast<std::uint32_t>(::getpid());
            clients.push_back(std::make_unique<WindowClient>(display, window));
            QVERIFY2(clients.back()->ok(), clients.back()->why().c_str());
        }
        for (std::size_t i = clients.size() - static_cast<std::size_t>(listed); i < clients.size();
             ++i)
            list.push_back(clients[i]->window());
        PublishClientList(display, list);

        // DISPLAY names no server: the backend looks only on the display it is given.
        const QByteArray saved = qgetenv("DISPLAY");
        qputenv("DISPLAY", ":65001");
        LinuxProcessBackend backend([](const RefusedProcess&) {}, display);
        const std::uint32_t found = backend.FindWindowProcess(GameWindowTitle);
        qputenv("DISPLAY", saved);
        PublishClientList(display, {});

        const std::uint32_t expected = owner == -1 ? 0u
                                       : owner == -2
                                           ? static_cast<std::uint32_t>(::getpid())
                                           : clients[static_cast<std::size_t>(owner)]->pid();
        QCOMPARE(found, expected);
    }

    // A window titled TKS whose _NET_WM_PID names a victim with the game's memory mapped: the
    // window's real owner (the X client, which has no game memory) is not the game, so reads,
    // a save and hold ticks change nothing of the victim.
    void aimedAtAnotherProcess() {
        ChildGame victim;
        QVERIFY(victim.ok());
        const std::vector<std::uint8_t> before = victim.memory();
        QVERIFY(!before.empty());
        TestWindow lying = Titled("TKS", TestWindow::OtherPid);
        lying.otherPid = static_cast<std::uint32_t>(victim.pid());
        WindowClient aimer(withResource->display(), lying);
        QVERIFY2(aimer.ok(), aimer.why().c_str());

        std::vector<std::string> lines;
        LinuxProcessBackend backend(
            [&](const RefusedProcess& r) { lines.push_back(velmor::notices::Advice(r)); },
            withResource->display());
        QCOMPARE(backend.FindWindowProcess(GameWindowTitle), aimer.pid());
        GameLink link(backend);
        QVERIFY(!link.AttachGame());
        QCOMPARE(link.ReadGameMemory(layout::Money, 2), 0u);

        velmor::Holds holds(link);
        velmor::AttributePanel panel(link, holds, nullptr);
        panel.cmdsxzj_Click();
        panel.cmdsxqn_Click();
        panel.cmdsxbc_Click();
        for (int i = 0; i < 3; ++i)
            holds.tmrsxzj_Timer();
        QVERIFY(!link.WriteGameMemory(layout::Money, 4321, 2));

        QCOMPARE(victim.memory(), before);
        QCOMPARE(link.gameProcess(), ProcessHandle(0));
        QCOMPARE(backend.openHandles(), 0);
        QCOMPARE(lines.size(), std::size_t(1)); // "no game memory" about the aimer, once
        QCOMPARE(lines[0], PermissionAdvice(EFAULT, aimer.pid()));
    }

    // Two windows titled TKS, both with the game's memory, another user's listed first: the
    // lookup lists both in order, and the link attaches to the first whose process is the
    // user's; when neither is, nothing is attached and the refusal names the first.
    void twoTksWindows_data() {
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("found"); // index of the window attached to, -1: none
        QTest::newRow("the user's own, listed second") << 0 << 1;
        QTest::newRow("the user's own, listed first") << 65534 << 0;
        QTest::newRow("neither is the user's") << 4242 << -1;
    }
    void twoTksWindows() {
        QFETCH(int, user);
        QFETCH(int, found);
        if (::geteuid() != 0)
            QSKIP("needs root, to make a window as another user");
        TestWindow others = Titled("TKS");
        others.uid = 65534;
        others.gameMoney = 111;
        TestWindow own = Titled("TKS");
        own.gameMoney = 222;
        WindowClient first(withResource->display(), others);
        WindowClient second(withResource->display(), own);
        QVERIFY2(first.ok(), first.why().c_str());
        QVERIFY2(second.ok(), second.why().c_str());
        std::vector<std::string> lines;
        LinuxProcessBackend backend(
            [&](const RefusedProcess& r) { lines.push_back(velmor::notices::Advice(r)); },
            withResource->display(), LinkUser{static_cast<uid_t>(user), static_cast<gid_t>(user)});
        QCOMPARE(backend.FindWindowProcesses(GameWindowTitle),
                 (std::vector<std::uint32_t>{first.pid(), second.pid()}));
        GameLink link(backend);
        QCOMPARE(link.AttachGame(), found >= 0);
        QCOMPARE(link.ReadGameMemory(layout::Money, 2), found < 0 ? 0u : found == 0 ? 111u : 222u);
        QCOMPARE(backend.openHandles(), found >= 0 ? 1 : 0);
        QCOMPARE(link.lastRefusal(), found >= 0 ? OpenRefusal::None : OpenRefusal::OtherUser);
        if (found < 0)
            QCOMPARE(lines.front(), velmor::notices::OtherUserAdvice(first.pid(), 65534, 4242));
    }

    // The user's own programs titled TKS without the game's memory (any program can take the
    // title), listed before the game's window: they are skipped without a word and the game is
    // attached, tick after tick; once the game's window is gone, the link says "not the game"
    // (and one line, of the first of them).
    void foreignWindowsFirstAreSkipped() {
        const std::string display = withResource->display();
        std::vector<std::unique_ptr<WindowClient>> clients;
        for (int i = 0; i < 3; ++i) {
            clients.push_back(std::make_unique<WindowClient>(display, Titled("TKS")));
            QVERIFY2(clients.back()->ok(), clients.back()->why().c_str());
        }
        TestWindow game = Titled("TKS");
        game.gameMoney = 321;
        auto gameClient = std::make_unique<WindowClient>(display, game);
        QVERIFY2(gameClient->ok(), gameClient->why().c_str());
        std::vector<OpenRefusal> told;
        std::vector<std::string> lines;
        LinuxProcessBackend backend(
            [&](const RefusedProcess& r) { lines.push_back(velmor::notices::Advice(r)); }, display);
        GameLink link(backend);
        link.setRefusalWatcher([&](OpenRefusal r) { told.push_back(r); });
        QCOMPARE(backend.FindWindowProcesses(GameWindowTitle).size(), std::size_t(4));
        for (int tick = 0; tick < 3; ++tick) {
            QVERIFY(link.AttachGame());
            QCOMPARE(backend.openHandles(), 1);
            QCOMPARE(link.ReadGameMemory(layout::Money, 2), 321u);
        }
        QVERIFY(told.empty());
        QVERIFY(lines.empty());

        gameClient.reset();
        QTRY_COMPARE(backend.FindWindowProcesses(GameWindowTitle).size(), std::size_t(3));
        QVERIFY(!link.AttachGame());
        QCOMPARE(backend.openHandles(), 0);
        QCOMPARE(told, std::vector<OpenRefusal>{OpenRefusal::NotTheGame});
        QCOMPARE(lines.size(), std::size_t(1));
        QCOMPARE(lines[0], PermissionAdvice(EFAULT, clients[0]->pid()));
    }

    // One link looking again and again, as a hold does, while the desktop changes between the
    // lookups: a title moved from one window to another with the same windows on screen, a new
    // window, a window gone (its questions, asked on the chance that nothing changed, get
    // errors), the game's window gone. Each lookup answers for the desktop as it is then.
    void repeatedLookupsFollowTheDesktop() {
        const std::string display = withResource->display();
        LinuxProcessBackend backend([](const RefusedProcess&) {}, display);
        auto a = std::make_unique<WindowClient>(display, Titled("Other"));
        auto b = std::make_unique<WindowClient>(display, Titled("TKS"));
        QVERIFY2(a->ok() && b->ok(), (a->why() + b->why()).c_str());
        QCOMPARE(backend.FindWindowProcess(GameWindowTitle), b->pid());
        QCOMPARE(backend.FindWindowProcess(GameWindowTitle), b->pid());

        Retitle(display, b->window(), "TKS2");
        Retitle(display, a->window(), "TKS");
        QCOMPARE(backend.FindWindowProcess(GameWindowTitle), a->pid());
        Retitle(display, a->window(), "Other");
        QCOMPARE(backend.FindWindowProcess(GameWindowTitle), 0u);

        auto c = std::make_unique<WindowClient>(display, Titled("TKS"));
        QVERIFY2(c->ok(), c->why().c_str());
        QCOMPARE(backend.FindWindowProcess(GameWindowTitle), c->pid());
        a.reset();
        b.reset();
        QTRY_COMPARE(backend.FindWindowProcess(GameWindowTitle), c->pid());
        QCOMPARE(backend.FindWindowProcess(GameWindowTitle), c->pid());
        c.reset();
        QTRY_COMPARE(backend.FindWindowProcess(GameWindowTitle), 0u);
    }

    void cleanupTestCase() {
        withResource.reset();
        withoutResource.reset();
    }
};

QTEST_MAIN(WindowOwnerTest)
#include "WindowOwnerTest.moc"
