// Run as root without the user's consent to an engine without its sandbox, the web panel makes
// no browser: the window opens and closes the panel as usual, and a notice stands where pages
// would be. A user who sets QTWEBENGINE_DISABLE_SANDBOX=1 gets the browser.

#include "EngineView.h"
#include "link/GameLink.h"
#include "session/Session.h"
#include "support/FakeGame.h"
#include "web/WebPanel.h"
#include "window/AboutPanel.h"
#include "window/MainWindow.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QWebEngineView>
#include <QtTest>
#include <unistd.h>

using Nav = velmor::MainWindow::Nav;

using velmor::WebPanel;

namespace {

// Processes whose parent is this one and whose program is the engine's helper.
int EngineChildren() {
    int n = 0;
    const QString self = QString::number(::getpid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // pid (comm) state ppid ...: the name may hold spaces, so read after its last ')'.
        const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (after.value(1) != self.toLatin1())
            continue;
        QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmd.open(QIODevice::ReadOnly) && cmd.readAll().contains("QtWebEngineProcess"))
            ++n;
    }
    return n;
}

} // namespace

class WebPanelRootTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (::geteuid() != 0)
            QSKIP("the panel goes without a browser only when run as root");
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    }

    void noBrowserAndTheNotice() {
        velmor::test::FakeGame game;
        velmor::Session session(game);
        velmor::MainWindow window(session, QStringLiteral("qrc:/web/home.html"));
        window.Form_Load();
        WebPanel* web = window.webPanel();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(1500); // past the first paint, when the home page would start loading

        const QSize normal = window.size();
        window.navButton(Nav::Web)->click();
        QVERIFY(web->isVisible());
        QVERIFY(window.size().height() > normal.height());
        for (QWidget* w :
             {static_cast<QWidget*>(web->addressLabel()), static_cast<QWidget*>(web->addressBox()),
              static_cast<QWidget*>(web->goButton()), static_cast<QWidget*>(web->closeButton()),
              static_cast<QWidget*>(web->backButton()),
              static_cast<QWidget*>(web->forwardButton())})
            QVERIFY(w->isVisible());
        // The home page shows, without the engine.
        QCOMPARE(web->showing(), WebPanel::Showing::Home);
        QVERIFY(web->HomeView()->isVisible());
        QVERIFY(!web->Notice());

        // A web page is asked for: the notice stands in its place.
        web->addressBox()->lineEdit()->clear();
        QTest::keyClicks(web->addressBox(), QStringLiteral("http://127.0.0.1:1/"));
        QTest::keyClick(web->addressBox(), Qt::Key_Return);
        QVERIFY(web->Notice());
        QVERIFY(web->Notice()->isVisible());
        QVERIFY(!web->HomeView()->isVisible());
        QCOMPARE(web->Notice()->geometry(), QRect(0, 16, 393, 361));
        for (const char* needed :
             {"root", "velmor --run -- <游戏命令>", "kernel.yama.ptrace_scope"})
            QVERIFY2(web->Notice()->text().contains(QString::fromUtf8(needed)), needed);

        // Going somewhere again, back and forward break nothing; back returns to the home page.
        QTest::mouseClick(web->goButton(), Qt::LeftButton);
        QTest::mouseClick(web->backButton(), Qt::LeftButton);
        QCOMPARE(web->showing(), WebPanel::Showing::Home);
        QTest::mouseClick(web->forwardButton(), Qt::LeftButton);
        QCOMPARE(web->showing(), WebPanel::Showing::Notice);
        QTest::qWait(1500);
        QVERIFY(!web->hasBrowser());
        QVERIFY(!velmor::test::Browser(*web));
        QVERIFY(web->findChildren<QWebEngineView*>().isEmpty());
        QCOMPARE(EngineChildren(), 0);

        QTest::mouseClick(web->closeButton(), Qt::LeftButton);
        QVERIFY(!web->isVisible());
        QCOMPARE(window.size(), normal);
        QVERIFY(window.aboutPanel()->isVisible());
    }

    // The user's own choice: the engine starts, and the look-up above would have seen it.
    void variableSetByTheUserGivesTheBrowser() {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        QWidget window;
        WebPanel panel(QStringLiteral("qrc:/web/home.html"), &window);
        QVERIFY(panel.browserAllowed());
        window.resize(393, 377);
        window.show();
        panel.LoadHomePage();
        QVERIFY(!panel.hasBrowser());
        panel.addressBox()->lineEdit()->clear();
        panel.addressBox()->setEditText(QStringLiteral("http://127.0.0.1:1/"));
        panel.Command1_Click();
        QVERIFY(panel.hasBrowser());
        QVERIFY(!panel.Notice());
        QTRY_VERIFY_WITH_TIMEOUT(velmor::test::Browser(panel)->url().toString().startsWith(
                                     QStringLiteral("http://127.0.0.1:1")),
                                 30000);
        QVERIFY(EngineChildren() > 0);
    }
};

QTEST_MAIN(WebPanelRootTest)
#include "WebPanelRootTest.moc"
