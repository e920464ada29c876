// The engine's crash address typed into the web panel of a window linked to the running
// stand-in game: the program goes on, and a hold started before keeps the game's life up
// while the game drains it.

#include "EngineView.h"
#include "WebTestSupport.h"
#include "attributes/AttributePanel.h"
#include "data/StatusCaptions.h"
#include "link/GameLink.h"
#include "link/LinuxProcessBackend.h"
#include "link/MemoryLayout.h"
#include "session/Session.h"
#include "support/SimGame.h"
#include "ui/TypedLengthEdit.h"
#include "web/WebPanel.h"
#include "window/MainWindow.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QWebEngineView>
#include <QtTest>

using Nav = velmor::MainWindow::Nav;

using velmor::test::SimGame;
namespace L = mdlvr::layout;

// Runs the whole program window against a simulated game and checks that typed crash addresses
// disturb neither the page nor a running hold. The hold is set up first, with the game's drain
// off, then the drain is turned on and the engine brought in by a real page. Only after that are
// the crash addresses typed and the life value sampled for two seconds.
class WebPanelEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void crashAddressLeavesTheProgramAndItsHold() {
        SimGame sim{{QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("--drain")}};
        QVERIFY(sim.start());
        // With the drain off, life can settle at exactly 7777 for the check below.
        QCOMPARE(sim.command(QStringLiteral("drain off")), QStringLiteral("ok"));
        mdlvr::LinuxProcessBackend backend;
        velmor::Session session(backend);
        mdlvr::GameLink& link = session.link();
        velmor::MainWindow window(session, QStringLiteral("qrc:/web/home.html"));
        window.Form_Load();
        velmor::WebPanel* web = window.webPanel();

        window.navButton(Nav::Attributes)->click();
        window.attributePanel()->heldBox(1)->setText(QStringLiteral("7777"));
        window.attributePanel()->saveButton(0)->click();
        QCOMPARE(window.attributePanel()->title(), velmor::captions::AttributeSaveOk);
        const std::uint32_t life = L::RecordField(0, L::Field::LifeCur);
        // The hold writes from the running event loop, so the value is polled for instead of read
        // once.
        QTRY_COMPARE(sim.get(life, 2), 7777u);
        QCOMPARE(sim.command(QStringLiteral("drain on")), QStringLiteral("ok"));

        // A first web page brings the engine in while the hold runs.
        velmor::test::PageServer server;
        window.navButton(Nav::Web)->click();
        velmor::test::TypeAddress(*web, server.url(QStringLiteral("/a")));
        QTest::keyClick(web->addressBox(), Qt::Key_Return);
        QVERIFY(web->hasBrowser());
        QTRY_COMPARE_WITH_TIMEOUT(velmor::test::Browser(*web)->title(), QStringLiteral("A"), 30000);
        // Each address is submitted twice, by Return and by the button, so both ways into the
        // panel are covered.
        for (const char* address : {"chrome://inducebrowsercrashforrealz", "chrome://crash"}) {
            web->addressBox()->lineEdit()->clear();
            QTest::keyClicks(web->addressBox(), QString::fromLatin1(address));
            QTest::keyClick(web->addressBox(), Qt::Key_Return);
            QTest::mouseClick(web->goButton(), Qt::LeftButton);
        }
        // Still here, still holding: undisturbed, 2 s of draining would cost 100 life.
        std::uint32_t lowest = 0xFFFF;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 2000) {
            // Waiting this way keeps the event loop turning, without which the hold's timers could
            // not run.
            QTest::qWait(40);
            lowest = std::min(lowest, sim.get(life, 2));
        }
        // The margin of 25 is half a second of draining, so life may dip to 7752 between two
        // writes but no further.
        QVERIFY2(lowest >= 7777 - 25, qPrintable(QString::number(lowest)));
        QCOMPARE(velmor::test::Browser(*web)->title(), QStringLiteral("A"));
        QCOMPARE(web->addressBox()->currentText(), QStringLiteral("chrome://crash"));
        QCOMPARE(sim.command(QStringLiteral("drain off")), QStringLiteral("ok"));
        // Quiets the window's timers before the window, the session and the game are torn down in
        // that order.
        for (QTimer* t : window.findChildren<QTimer*>())
            t->stop();
    }
};

QTEST_MAIN(WebPanelEndToEndTest)
#include "WebPanelEndToEndTest.moc"
