// The web page panel against pages served by the test itself on 127.0.0.1: the address box,
// go and Enter, back and forward, a refused and an unreachable address, the built-in home page,
// and the window opening and closing the panel.

#include "web/WebPanel.h"

#include "EngineView.h"
#include "WebTestSupport.h"
#include "link/GameLink.h"
#include "session/Session.h"
#include "support/FakeGame.h"
#include "window/AboutPanel.h"
#include "window/MainWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

using Nav = velmor::MainWindow::Nav;

using velmor::WebPanel;
using namespace velmor::test;

namespace {

// A port on 127.0.0.1 that nobody listens on.
quint16 ClosedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort(); // closed when probe goes
}

} // namespace

class WebPanelTest : public QObject {
    Q_OBJECT
private slots:
    void controls();
    void goAndEnterLoadTheTypedAddress_data();
    void goAndEnterLoadTheTypedAddress();
    void unusableAddressKeepsThePage_data();
    void unusableAddressKeepsThePage();
    void backAndForwardFollowTheHistory();
    void unreachableAddressShowsVelmorsOwnPage();
    void builtInHomePage();
    void homePageAndPagesShareOneHistory();
    void windowOpensAndClosesThePanel();
};

void WebPanelTest::controls() {
    QWidget window;
    WebPanel panel(QStringLiteral("http://127.0.0.1:1/home"), &window);
    QCOMPARE(panel.addressLabel()->text(), QStringLiteral("地址"));
    QCOMPARE(panel.addressLabel()->geometry(), QRect(0, 0, 28, 14));
    // Black on the system's window colour, which is the text boxes' white, not the dialog grey.
    QVERIFY(panel.addressLabel()->autoFillBackground());
    QCOMPARE(panel.addressLabel()->palette().color(panel.addressLabel()->backgroundRole()),
             QApplication::palette().color(QPalette::Base));
    QCOMPARE(panel.addressLabel()->palette().color(panel.addressLabel()->foregroundRole()),
             QColor(Qt::black));
    QVERIFY(panel.addressBox()->isEditable());
    QCOMPARE(panel.addressBox()->count(), 0);
    QCOMPARE(panel.addressBox()->currentText(), QStringLiteral("http://127.0.0.1:1/home"));
    QCOMPARE(panel.addressBox()->geometry(), QRect(32, 0, 217, 20));
    const struct {
        QPushButton* button;
        const char* caption;
        QRect at;
    } buttons[] = {{panel.goButton(), "转到", QRect(248, 0, 41, 17)},
                   {panel.backButton(), "←", QRect(288, 0, 17, 17)},
                   {panel.forwardButton(), "→", QRect(304, 0, 17, 17)},
                   {panel.closeButton(), "关闭网页", QRect(320, 0, 73, 17)}};
    for (const auto& b : buttons) {
        QCOMPARE(b.button->text(), QString::fromUtf8(b.caption));
        QCOMPARE(b.button->geometry(), b.at);
    }
    QCOMPARE(panel.HomeView()->geometry(), QRect(0, 16, 393, 361));
    QCOMPARE(velmor::test::Browser(panel)->geometry(), QRect(0, 16, 393, 361));
}

void WebPanelTest::goAndEnterLoadTheTypedAddress_data() {
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<bool>("withoutScheme"); // typed as host:port/path, completed to http://
    QTest::newRow("转到") << false << false;
    QTest::newRow("Enter") << true << false;
    QTest::newRow("转到, no scheme typed") << false << true;
}

void WebPanelTest::goAndEnterLoadTheTypedAddress() {
    QFETCH(bool, byEnter);
    QFETCH(bool, withoutScheme);
    PageServer server;
    Fixture f(server.url(QStringLiteral("/a")));
    QVERIFY(f.homeLoaded());

    // Typing alone navigates nowhere; only go or Enter does.
    const QString address = server.url(QStringLiteral("/b?q=1"));
    const QString typed = withoutScheme ? address.mid(QStringLiteral("http://").size()) : address;
    TypeAddress(f.panel, typed);
    if (byEnter)
        QTest::keyClick(f.panel.addressBox(), Qt::Key_Return);
    else
        QTest::mouseClick(f.panel.goButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(f.view()->title(), QStringLiteral("B"), kLoadTimeoutMs);
    QCOMPARE(f.view()->url(), QUrl(address));
    QCOMPARE(History(f.view()), QStringList({server.url(QStringLiteral("/a")), address}));
    QCOMPARE(server.pages(), QStringList({QStringLiteral("/a"), QStringLiteral("/b")}));
    // The box says the page's address, completed where the scheme was left out, and collects no
    // entries.
    QCOMPARE(f.panel.addressBox()->currentText(), address);
    QCOMPARE(f.panel.addressBox()->count(), 0);
}

void WebPanelTest::unusableAddressKeepsThePage_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a path without a host") << QStringLiteral("/b") << WebPanel::NotAnAddressReason;
    QTest::newRow("empty") << QString() << WebPanel::EmptyAddressReason;
    QTest::newRow("space in the host")
        << QStringLiteral("http://127.0.0 .1:%1/b") << WebPanel::NotAnAddressReason;
    QTest::newRow("another program's")
        << QStringLiteral("mailto:a@example.invalid") << WebPanel::OtherProgramReason;
}

void WebPanelTest::unusableAddressKeepsThePage() {
    QFETCH(QString, address);
    QFETCH(QString, reason);
    PageServer server;
    Fixture f(server.url(QStringLiteral("/a")));
    QVERIFY(f.homeLoaded());
    const QString port = server.url(QString()).section(QLatin1Char(':'), -1);
    if (address.contains(QLatin1String("%1")))
        address = address.arg(port);

    QSignalSpy started(f.view(), &QWebEngineView::loadStarted);
    TypeAddress(f.panel, address);
    f.panel.Command1_Click();
    // The address is refused and the page stays (the engine alone would start loading a blank
    // page at once).
    // The page area says why, over the page; the box keeps the text as typed.
    QCOMPARE(f.panel.showing(), WebPanel::Showing::Notice);
    QVERIFY(f.panel.Notice()->isVisible());
    QVERIFY(!f.view()->isVisible());
    QCOMPARE(f.panel.Notice()->text(), WebPanel::RefusedText.arg(address, reason));
    QCOMPARE(f.panel.addressBox()->currentText(), address);
    QVERIFY(!started.wait(1000));
    QCOMPARE(f.view()->title(), QStringLiteral("A"));
    // ← shows the page as it was, → the notice again.
    QTest::mouseClick(f.panel.backButton(), Qt::LeftButton);
    QCOMPARE(f.panel.showing(), WebPanel::Showing::Page);
    QVERIFY(f.view()->isVisible());
    QVERIFY(!f.panel.Notice()->isVisible());
    QCOMPARE(f.panel.addressBox()->currentText(), server.url(QStringLiteral("/a")));
    QTest::mouseClick(f.panel.forwardButton(), Qt::LeftButton);
    QCOMPARE(f.panel.showing(), WebPanel::Showing::Notice);
    QCOMPARE(f.panel.addressBox()->currentText(), address);
    QCOMPARE(started.count(), 0);
    // The next real navigation works, and the history holds no trace of the refused one.
    TypeAddress(f.panel, server.url(QStringLiteral("/c")));
    f.panel.Command1_Click();
    QTRY_COMPARE_WITH_TIMEOUT(f.view()->title(), QStringLiteral("C"), kLoadTimeoutMs);
    QCOMPARE(History(f.view()),
             QStringList({server.url(QStringLiteral("/a")), server.url(QStringLiteral("/c"))}));
    QCOMPARE(server.pages(), QStringList({QStringLiteral("/a"), QStringLiteral("/c")}));
}

void WebPanelTest::backAndForwardFollowTheHistory() {
    PageServer server;
    const QString a = server.url(QStringLiteral("/a")), b = server.url(QStringLiteral("/b"));
    Fixture f(a);
    QVERIFY(f.homeLoaded());

    // "←" with no earlier page does nothing: the history still starts at the home page.
    QTest::mouseClick(f.panel.backButton(), Qt::LeftButton);
    TypeAddress(f.panel, b);
    QTest::mouseClick(f.panel.goButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(f.view()->title(), QStringLiteral("B"), kLoadTimeoutMs);
    QCOMPARE(History(f.view()), QStringList({a, b}));

    // Follow the page's own link to C with a click (a page that navigates by script, without
    // the user, is skipped by the browser's back and forward); the address box follows it.
    QTest::mouseClick(f.view()->focusProxy(), Qt::LeftButton, {}, QPoint(40, 40));
    QTRY_COMPARE_WITH_TIMEOUT(f.view()->title(), QStringLiteral("C"), kLoadTimeoutMs);

    QTRY_COMPARE(f.panel.addressBox()->currentText(), server.url(QStringLiteral("/c")));
    // The box follows the page ← and → go to.
    const struct {
        QPushButton* button;
        const char* title;
    } steps[] = {{f.panel.backButton(), "B"},
                 {f.panel.backButton(), "A"},
                 {f.panel.forwardButton(), "B"},
                 {f.panel.forwardButton(), "C"}};
    for (const auto& step : steps) {
        QTest::mouseClick(step.button, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(f.view()->title(), QString::fromLatin1(step.title),
                                  kLoadTimeoutMs);
        QCOMPARE(f.panel.addressBox()->currentText(),
                 server.url(u'/' + QString::fromLatin1(step.title).toLower()));
    }
    // "→" with no later page does nothing: "←" then goes back one page from C.
    QTest::mouseClick(f.panel.forwardButton(), Qt::LeftButton);
    QTest::mouseClick(f.panel.backButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(f.view()->title(), QStringLiteral("B"), kLoadTimeoutMs);
    QCOMPARE(f.view()->history()->currentItemIndex(), 1);
}

void WebPanelTest::unreachableAddressShowsVelmorsOwnPage() {
    PageServer server;
    const QString a = server.url(QStringLiteral("/a"));
    Fixture f(a);
    QVERIFY(f.homeLoaded());

    const QString nowhere = QStringLiteral("http://127.0.0.1:%1/").arg(ClosedPort());
    QSignalSpy finished(f.view(), &QWebEngineView::loadFinished);
    TypeAddress(f.panel, nowhere);
    QTest::keyClick(f.panel.addressBox(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kLoadTimeoutMs);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    // The engine's own error page is there, in English, but covered by the program's own page.
    QVERIFY(PageText(f.view()).contains(QLatin1String("ERR_CONNECTION_REFUSED")));
    QTRY_VERIFY(f.panel.Notice() && f.panel.Notice()->isVisible());
    QCOMPARE(f.panel.Notice()->text(), WebPanel::UnreachablePageText.arg(nowhere));
    QVERIFY(!f.view()->isVisible());
    QCOMPARE(f.panel.showing(), WebPanel::Showing::Page);
    QCOMPARE(f.panel.addressBox()->currentText(), nowhere);

    // ← goes back to the page before it, → to the unreachable one, which is tried again.
    QTest::mouseClick(f.panel.backButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(f.view()->title(), QStringLiteral("A"), kLoadTimeoutMs);
    QTRY_VERIFY(f.view()->isVisible());
    QVERIFY(!f.panel.Notice()->isVisible());
    QCOMPARE(f.panel.addressBox()->currentText(), a);
    QTest::mouseClick(f.panel.forwardButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(f.panel.Notice()->isVisible(), kLoadTimeoutMs);
    QCOMPARE(f.panel.Notice()->text(), WebPanel::UnreachablePageText.arg(nowhere));
    QCOMPARE(f.panel.addressBox()->currentText(), nowhere);

    // And the panel goes on working.
    TypeAddress(f.panel, server.url(QStringLiteral("/b")));
    QTest::mouseClick(f.panel.goButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(f.view()->title(), QStringLiteral("B"), kLoadTimeoutMs);
    QTRY_VERIFY(f.view()->isVisible());
    QVERIFY(!f.panel.Notice()->isVisible());
}

void WebPanelTest::builtInHomePage() {
    QWidget window;
    WebPanel panel(QStringLiteral("qrc:/web/home.html"), &window);
    panel.setGeometry(0, 0, 393, 377);
    window.show();
    panel.LoadHomePage();
    // Shown by the light view: no engine.
    QCOMPARE(panel.showing(), WebPanel::Showing::Home);
    QVERIFY(panel.HomeView()->isVisible());
    QVERIFY(!panel.hasBrowser());
    QCOMPARE(panel.HomeView()->documentTitle(), QStringLiteral("Velmor修改器 使用说明"));
    QCOMPARE(panel.addressBox()->currentText(), WebPanel::HomePageName);
    const QString text = panel.HomeView()->toPlainText();
    for (const char* needed :
         {"物品修改", "屬性修改", "隊伍修改", "网页", "物品拣拾", "八卦图", "武将召回", "关于",
          "kernel.yama.ptrace_scope", "sudo", "velmor --run -- %command%",
          "只显示 http 和 https 网页", "Ctrl+Alt+H"})
        QVERIFY2(text.contains(QString::fromUtf8(needed)), needed);
    QVERIFY(!text.contains(QLatin1String("setcap")));
    // What a save during a hold does is said truly: it does not lengthen the hold.
    QVERIFY(!text.contains(QString::fromUtf8("要继续锁定，再按一次")));
    QVERIFY(!panel.hasBrowser());
}

void WebPanelTest::homePageAndPagesShareOneHistory() {
    PageServer server;
    const QString a = server.url(QStringLiteral("/a")), b = server.url(QStringLiteral("/b"));
    QWidget window;
    WebPanel panel(QStringLiteral("qrc:/web/home.html"), &window);
    panel.setGeometry(0, 0, 393, 377);
    window.show();
    panel.LoadHomePage();
    QVERIFY(!panel.hasBrowser());
    // Back and forward from the home page with nothing beside it do nothing.
    QTest::mouseClick(panel.backButton(), Qt::LeftButton);
    QTest::mouseClick(panel.forwardButton(), Qt::LeftButton);
    QCOMPARE(panel.showing(), WebPanel::Showing::Home);
    QVERIFY(!panel.hasBrowser());

    // The first web page brings the engine in.
    TypeAddress(panel, a);
    QTest::keyClick(panel.addressBox(), Qt::Key_Return);
    QVERIFY(panel.hasBrowser());
    QTRY_COMPARE_WITH_TIMEOUT(velmor::test::Browser(panel)->title(), QStringLiteral("A"),
                              kLoadTimeoutMs);
    QCOMPARE(panel.showing(), WebPanel::Showing::Page);
    QVERIFY(velmor::test::Browser(panel)->isVisible());
    QVERIFY(!panel.HomeView()->isVisible());

    // ← from the first web page: the home page; → the page again, unloaded.
    QSignalSpy started(velmor::test::Browser(panel), &QWebEngineView::loadStarted);
    QTest::mouseClick(panel.backButton(), Qt::LeftButton);
    QCOMPARE(panel.showing(), WebPanel::Showing::Home);
    QVERIFY(panel.HomeView()->isVisible());
    QVERIFY(!velmor::test::Browser(panel)->isVisible());
    QCOMPARE(panel.addressBox()->currentText(), WebPanel::HomePageName);
    QTest::mouseClick(panel.forwardButton(), Qt::LeftButton);
    QCOMPARE(panel.showing(), WebPanel::Showing::Page);
    QCOMPARE(velmor::test::Browser(panel)->title(), QStringLiteral("A"));
    QCOMPARE(panel.addressBox()->currentText(), a);
    QCOMPARE(started.count(), 0);

    // Within the pages, the engine's own history.
    TypeAddress(panel, b);
    QTest::keyClick(panel.addressBox(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(velmor::test::Browser(panel)->title(), QStringLiteral("B"),
                              kLoadTimeoutMs);
    QTest::mouseClick(panel.backButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(velmor::test::Browser(panel)->title(), QStringLiteral("A"),
                              kLoadTimeoutMs);
    QCOMPARE(panel.showing(), WebPanel::Showing::Page);
    QTest::mouseClick(panel.backButton(), Qt::LeftButton);
    QCOMPARE(panel.showing(), WebPanel::Showing::Home);

    // A new page from the home page starts afresh there: ← from it is the home page again, and
    // a link of the home page to a web page opens in the engine.
    emit panel.HomeView()->anchorClicked(QUrl(b));
    QCOMPARE(panel.showing(), WebPanel::Showing::Page);
    QTRY_COMPARE_WITH_TIMEOUT(velmor::test::Browser(panel)->title(), QStringLiteral("B"),
                              kLoadTimeoutMs);
    QTest::mouseClick(panel.backButton(), Qt::LeftButton);
    QCOMPARE(panel.showing(), WebPanel::Showing::Home);

    // The home page's own address goes to the home page; other links of it are not followed.
    TypeAddress(panel, a);
    QTest::keyClick(panel.addressBox(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(velmor::test::Browser(panel)->title(), QStringLiteral("A"),
                              kLoadTimeoutMs);
    TypeAddress(panel, QStringLiteral("qrc:/web/home.html"));
    QTest::keyClick(panel.addressBox(), Qt::Key_Return);
    QCOMPARE(panel.showing(), WebPanel::Showing::Home);
    QCOMPARE(panel.addressBox()->currentText(), WebPanel::HomePageName);
    // Its readable name, confirmed in the box, is the home page too.
    QTest::mouseClick(panel.forwardButton(), Qt::LeftButton);
    QCOMPARE(panel.showing(), WebPanel::Showing::Page);
    panel.addressBox()->setEditText(WebPanel::HomePageName);
    QTest::keyClick(panel.addressBox(), Qt::Key_Return);
    QCOMPARE(panel.showing(), WebPanel::Showing::Home);
    for (const char* link : {"file:///etc/passwd", "mailto:a@b.c", "qrc:/guides/wei.txt"}) {
        emit panel.HomeView()->anchorClicked(QUrl(QString::fromLatin1(link)));
        QCOMPARE(panel.showing(), WebPanel::Showing::Home);
    }
}

void WebPanelTest::windowOpensAndClosesThePanel() {
    PageServer server;
    const QString a = server.url(QStringLiteral("/a")), b = server.url(QStringLiteral("/b"));
    velmor::test::FakeGame game;
    velmor::Session session(game);
    velmor::MainWindow window(session, a);
    window.Form_Load();
    WebPanel* web = window.webPanel();
    // The browser starts only after the window's first paint, then loads the home page hidden.
    QVERIFY(!web->hasBrowser());
    QTRY_VERIFY_WITH_TIMEOUT(web->hasBrowser(), kLoadTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(velmor::test::Browser(*web)->title(), QStringLiteral("A"),
                              kLoadTimeoutMs);
    QVERIFY(!web->isVisible());
    QCOMPARE(web->addressBox()->currentText(), a);

    const QSize normal = window.size();
    window.navButton(Nav::Web)->click();
    QVERIFY(web->isVisible());
    QCOMPARE(window.size(), QSize(normal.width(), normal.height() + 2000 / 15));
    TypeAddress(*web, b);
    QTest::keyClick(web->addressBox(), Qt::Key_Enter);
    QTRY_COMPARE_WITH_TIMEOUT(velmor::test::Browser(*web)->title(), QStringLiteral("B"),
                              kLoadTimeoutMs);

    QTest::mouseClick(web->closeButton(), Qt::LeftButton);
    QVERIFY(!web->isVisible());
    QCOMPARE(window.size(), normal);
    QVERIFY(window.aboutPanel()->isVisible());

    // Reopened: the same page, history and address text.
    window.navButton(Nav::Web)->click();
    QCOMPARE(velmor::test::Browser(*web)->title(), QStringLiteral("B"));
    QCOMPARE(web->addressBox()->currentText(), b);
    QCOMPARE(History(velmor::test::Browser(*web)), QStringList({a, b}));
    QTest::mouseClick(web->backButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(velmor::test::Browser(*web)->title(), QStringLiteral("A"),
                              kLoadTimeoutMs);
    QCOMPARE(server.pages().first(), QStringLiteral("/a"));
}

QTEST_MAIN(WebPanelTest)
#include "WebPanelTest.moc"
