// What an X server answers is not believed: a fake server on a loopback port lies with one count
// in one kind of reply (the setup's screen, the client list's length, the root's children, a
// title's length, X-Resource's ids and their lengths, _NET_WM_PID's length), and each lie makes
// the lookup fail (no owner named, nothing read beyond the reply: the sanitizer build reports
// any such read). The same server telling the truth names its window's owner.

#include "FakeXServer.h"
#include "link/LinuxProcessBackend.h"

#include <QTest>

using namespace mdlvr;
using velmor::test::FakeXServer;
using Lie = FakeXServer::Lie;
using Pids = std::vector<std::uint32_t>;

Q_DECLARE_METATYPE(Lie)

class XRepliesTest : public QObject {
    Q_OBJECT

private slots:
    // No authority file is read or sent to the fake server.
    void initTestCase() { qputenv("XAUTHORITY", "/nonexistent/velmor-test-authority"); }

    void lies_data() {
        QTest::addColumn<Lie>("lie");
        QTest::addColumn<bool>("resource");   // the server has X-Resource
        QTest::addColumn<bool>("clientList"); // and a window manager's client list
        QTest::addColumn<bool>("found");
        QTest::newRow("the truth, X-Resource") << Lie::None << true << true << true;
        QTest::newRow("the truth, the root's children") << Lie::None << true << false << true;
        QTest::newRow("the truth, _NET_WM_PID") << Lie::None << false << true << true;
        QTest::newRow("a setup screen cut short") << Lie::SetupScreen << true << true << false;
        QTest::newRow("client list longer than its reply")
            << Lie::ClientListLength << true << true << false;
        QTest::newRow("more children than sent") << Lie::TreeChildren << true << false << false;
        QTest::newRow("children lie under a client list")
            << Lie::TreeChildren << true << true << false;
        QTest::newRow("a title longer than its reply") << Lie::TitleLength << true << true << false;
        QTest::newRow("more X-Resource ids than sent") << Lie::ResIdCount << true << true << false;
        QTest::newRow("an X-Resource id longer than its reply")
            << Lie::ResIdLength << true << true << false;
        QTest::newRow("_NET_WM_PID longer than its reply")
            << Lie::PidLength << false << true << false;
    }
    void lies() {
        QFETCH(Lie, lie);
        QFETCH(bool, resource);
        QFETCH(bool, clientList);
        QFETCH(bool, found);
        FakeXServer server(lie, 4242, resource, clientList);
        QVERIFY2(!server.display().empty(), "no loopback port for the fake server");
        LinuxProcessBackend backend(RefusalDiagnostics{}, server.display());
        // Twice: a lookup after a lie asks again on a connection of its own.
        for (int round = 1; round <= 2; ++round) {
            QCOMPARE(backend.FindWindowProcesses("TKS"), found ? Pids{4242} : Pids{});
            if (lie != Lie::SetupScreen)
                QVERIFY(server.replies() > 0); // the server was asked, and answered
        }
        QCOMPARE(server.connections(), found ? 1 : 2);
    }
};

QTEST_GUILESS_MAIN(XRepliesTest)
#include "XRepliesTest.moc"
