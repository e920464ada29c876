// What pages may do in the web panel: only web pages and the built-in home page are shown,
// whether typed or reached by a page's links, scripts, forms, redirects or frames; nothing is
// handed to the desktop's opener; no file chooser; permissions refused at once; a page's console
// stays out of the program's standard error. Pages come from a server on 127.0.0.1, and the
// desktop's openers on PATH are stand-ins that log every start.

#include "EngineView.h"
#include "OpenerStandIns.h"
#include "WebTestSupport.h"
#include "web/WebAddressRule.h"
#include "web/WebPanel.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QWebEngineSettings>
#include <string_view>

using velmor::WebPanel;
using namespace velmor::test;

namespace {

// Pages that try a navigation to `to` the way `how` says:
//   link      a link filling the top of the page, clicked by the test
//   redirect  the same link to /redirect, which answers 302 with `to`
//   form      a form posting to `to`, its submit button clicked by the test
//   script    the page's script sets location after loading
//   frame     an inline frame showing `to`
//   popup     a click opening `to` in a new window
QByteArray NavPage(const QString& how, const QString& to) {
    const QByteArray quoted = to.toHtmlEscaped().toUtf8();
    const QByteArray head = "<title>NAV</title><body style='margin:0'>";
    if (how == QLatin1String("link"))
        return head + "<a style='display:block;height:200px' href='" + quoted + "'>go</a>";
    if (how == QLatin1String("redirect"))
        return head + "<a style='display:block;height:200px' href='/redirect?to=" +
               QUrl::toPercentEncoding(to) + "'>go</a>";
    if (how == QLatin1String("form"))
        return head + "<form style='margin:0' method='get' action='" + quoted +
               "'><input type='submit' value='go' style='width:300px;height:200px'></form>";
    const QByteArray js =
        QJsonDocument(QJsonArray{to}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    if (how == QLatin1String("script"))
        return head + "<script>setTimeout(function(){location.href=" + js + ";},100);</script>";
    if (how == QLatin1String("frame"))
        return head + "<iframe style='width:300px;height:200px' src='" + quoted + "'></iframe>";
    if (how == QLatin1String("popup"))
        return head + "<a style='display:block;height:200px' href='#' onclick='window.open(" + js +
               ");return false;'>go</a>";
    return {};
}

const QByteArray kUploadPage =
    "<title>UPLOAD</title><body style='margin:0'>"
    "<input type='file' style='display:block;width:300px;height:200px' "
    "onclick=\"document.title='CLICKED'\" onchange=\"document.title='GOT '+this.files.length\">";

const QByteArray kPermissionPage =
    "<title>PERMISSIONS</title><script>"
    "function report(k,v){fetch('/report?'+k+'='+encodeURIComponent(v));}"
    "Notification.requestPermission().then(function(p){report('notifications',p);});"
    "navigator.geolocation.getCurrentPosition(function(){report('geolocation','granted');},"
    "  function(e){report('geolocation',e.code==e.PERMISSION_DENIED?'denied':'error '+e.code);});"
    "</script>";

// Escape sequences that would retitle a terminal, clear it and fake a password prompt.
const QByteArray kConsolePage =
    "<title>CONSOLE</title><script>"
    "var m='\\x1b]0;retitled\\x07\\x1b[2J\\x1b[31mPassword: \\x1b[8m console-marker';"
    "console.log(m);console.info(m);console.warn(m);console.error(m);"
    "setTimeout(function(){document.title='CONSOLE-DONE';},300);"
    "</script>";

// Dialogs in a loop: shown, each would hold the window until answered.
const QByteArray kDialogPage =
    "<title>DIALOGS</title><script>"
    "setTimeout(function(){for(var i=0;i<50;i++)alert(i);"
    "var c=confirm('x');var p=prompt('y','z');document.title='ANSWERED '+c+' '+p;},100);"
    "</script>";

// Takes whatever is dragged over it and says so, then says how many files were dropped.
const QByteArray kDropPage =
    "<title>DROP</title><body style='margin:0;height:300px'><script>"
    "document.addEventListener('dragover',function(e){e.preventDefault();document.title='OVER';});"
    "document.addEventListener('drop',function(e){e.preventDefault();"
    "document.title='DROPPED '+e.dataTransfer.files.length;});"
    "</script>";

std::optional<PageServer::Reply> Pages(const QString& path, const QUrlQuery& query) {
    PageServer::Reply r;
    if (path == QLatin1String("/nav"))
        r.body = NavPage(query.queryItemValue(QStringLiteral("how"), QUrl::FullyDecoded),
                         query.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded));
    else if (path == QLatin1String("/redirect")) {
        r.status = "302 Found";
        r.headers =
            "Location: " + query.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded).toUtf8() +
            "\r\n";
    } else if (path == QLatin1String("/upload"))
        r.body = kUploadPage;
    else if (path == QLatin1String("/permissions"))
        r.body = kPermissionPage;
    else if (path == QLatin1String("/console"))
        r.body = kConsolePage;
    else if (path == QLatin1String("/dialogs"))
        r.body = kDialogPage;
    else if (path == QLatin1String("/drop"))
        r.body = kDropPage;
    else if (path == QLatin1String("/report"))
        r.body = "ok";
    else
        return std::nullopt;
    return r;
}

// The console child: loads `url` in a panel (or, as the control, in a plain page), waits for the
// page to finish writing and exits. Its standard error is what the parent inspects.
int RunConsoleChild(const QString& url, bool plain) {
    QWidget window;
    WebPanel panel(url, &window);
    QWebEngineView plainView;
    QWebEngineView* view = plain ? &plainView : velmor::test::Browser(panel);
    if (plain)
        plainView.load(QUrl(url));
    else
        panel.LoadHomePage();
    window.show();
    return QTest::qWaitFor([&] { return view->title() == QLatin1String("CONSOLE-DONE"); },
                           kLoadTimeoutMs)
               ? 0
               : 3;
}

} // namespace

class WebPanelSafetyTest : public QObject {
    Q_OBJECT

    OpenerStandIns openers;
    QString localFile;
    std::unique_ptr<PageServer> server;
    std::unique_ptr<Fixture> f;

    QString opened() const { return openers.opened(); }
    QString nav(const QString& how, const QString& to) const {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("how"), how);
        q.addQueryItem(QStringLiteral("to"), QString::fromLatin1(QUrl::toPercentEncoding(to)));
        return server->url(QStringLiteral("/nav?") + q.toString(QUrl::FullyEncoded));
    }
    // Types an address and presses Enter, then waits for the title.
    bool go(const QString& address, const QString& title) {
        TypeAddress(f->panel, address);
        QTest::keyClick(f->panel.addressBox(), Qt::Key_Return);
        return QTest::qWaitFor(
            [&] { return f->view()->title() == title && !f->view()->page()->isLoading(); },
            kLoadTimeoutMs);
    }
    QString expand(QString address) const {
        return address.replace(QLatin1String("%PORT%"), QString::number(server->port()))
            .replace(QLatin1String("%FILE%"), QUrl::fromLocalFile(localFile).toString());
    }

private slots:
    void initTestCase();
    void openerStandInSeesAnUnguardedPage();
    void typedAddresses_data();
    void typedAddresses();
    void pageNavigations_data();
    void pageNavigations();
    void fileChooserRefused();
    void permissionsRefusedAtOnce();
    void dialogsShowNothing();
    void dropsGiveThePageNothing();
    void consoleStaysOutOfStandardError();
    void cleanupTestCase();
};

void WebPanelSafetyTest::initTestCase() {
    // The desktop's opener, asked directly, reaches the stand-ins.
    QVERIFY(openers.install());

    localFile = openers.path(QStringLiteral("local.html"));
    QFile local(localFile);
    QVERIFY(local.open(QIODevice::WriteOnly));
    local.write("<title>LOCAL</title>local file");
    local.close();

    server = std::make_unique<PageServer>(Pages);
    f = std::make_unique<Fixture>(server->url(QStringLiteral("/a")));
    QVERIFY(f->homeLoaded());
}

// The check below means something: a page without the panel's rules, allowed to use unknown
// schemes, does reach the stand-in opener through the engine.
void WebPanelSafetyTest::openerStandInSeesAnUnguardedPage() {
    QWebEngineView plain;
    plain.page()->settings()->setUnknownUrlSchemePolicy(
        QWebEngineSettings::AllowAllUnknownUrlSchemes);
    plain.resize(300, 300);
    plain.show();
    plain.load(QUrl(nav(QStringLiteral("script"), QStringLiteral("someapp://unguarded"))));
    QTRY_VERIFY_WITH_TIMEOUT(opened().contains(QLatin1String("someapp://unguarded")),
                             kLoadTimeoutMs);
    openers.forget();
}

void WebPanelSafetyTest::typedAddresses_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("title"); // the page it loads; empty: refused
    QTest::newRow("http") << "http://127.0.0.1:%PORT%/b"
                          << "B";
    QTest::newRow("scheme in capitals") << "HTTP://127.0.0.1:%PORT%/c"
                                        << "C";
    QTest::newRow("home page") << "qrc:/web/home.html"
                               << "Velmor修改器 使用说明";
    QTest::newRow("local file") << "%FILE%"
                                << "";
    QTest::newRow("system file") << "file:///etc/passwd"
                                 << "";
    QTest::newRow("javascript") << "javascript:document.title='SCRIPT'"
                                << "";
    QTest::newRow("data") << "data:text/html,<title>DATA</title>"
                          << "";
    QTest::newRow("view-source") << "view-source:http://127.0.0.1:%PORT%/b"
                                 << "";
    QTest::newRow("engine page") << "chrome://version"
                                 << "";
    QTest::newRow("about page") << "about:version"
                                << "";
    QTest::newRow("blank") << "about:blank"
                           << "";
    QTest::newRow("other resource") << "qrc:/guides/wei.txt"
                                    << "";
    QTest::newRow("unknown scheme") << "someapp://open?x=1"
                                    << "";
    QTest::newRow("mail") << "mailto:someone@example.invalid"
                          << "";
    QTest::newRow("ftp") << "ftp://127.0.0.1:%PORT%/"
                         << "";
    QTest::newRow("blob") << "blob:http://127.0.0.1:%PORT%/0b5c1d"
                          << "";
}

void WebPanelSafetyTest::typedAddresses() {
    QFETCH(QString, address);
    QFETCH(QString, title);
    address = expand(address);
    if (f->view()->url() != QUrl(server->url(QStringLiteral("/a"))))
        QVERIFY(go(server->url(QStringLiteral("/a")), QStringLiteral("A")));
    QTest::qWait(100); // the page's icon look-up and the like have settled
    const QStringList history = History(f->view());
    const QUrl url = f->view()->url();

    QSignalSpy started(f->view(), &QWebEngineView::loadStarted);
    TypeAddress(f->panel, address);
    QTest::mouseClick(f->panel.goButton(), Qt::LeftButton);
    if (velmor::web::IsHomePageAddress(QUrl(address))) {
        // The built-in home page shows in its light view; the pages wait behind it unchanged.
        QCOMPARE(f->panel.showing(), WebPanel::Showing::Home);
        QCOMPARE(f->panel.HomeView()->documentTitle(), title);
        QVERIFY(!started.wait(1000));
        QCOMPARE(History(f->view()), history);
        QCOMPARE(f->panel.addressBox()->currentText(), WebPanel::HomePageName);
        QTest::mouseClick(f->panel.forwardButton(), Qt::LeftButton);
        QCOMPARE(f->panel.showing(), WebPanel::Showing::Page);
        QCOMPARE(f->panel.addressBox()->currentText(), url.toString());
    } else if (!title.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(f->view()->title(), title, kLoadTimeoutMs);
        QCOMPARE(History(f->view()), history + QStringList{QUrl(address).toString()});
        QCOMPARE(f->panel.addressBox()->currentText(), QUrl(address).toString());
    } else {
        // Refused: the page area says why, over the page, which waits unchanged behind it.
        QCOMPARE(f->panel.showing(), WebPanel::Showing::Notice);
        QCOMPARE(f->panel.Notice()->text(),
                 WebPanel::RefusedText.arg(
                     address, WebPanel::RefusalReason(velmor::web::RefusalOf(QUrl(address)))));
        QCOMPARE(f->panel.addressBox()->currentText(), address);
        QVERIFY(!started.wait(1000));
        QCOMPARE(f->view()->title(), QStringLiteral("A"));
        QCOMPARE(f->view()->url(), url);
        QCOMPARE(History(f->view()), history);
        QTest::mouseClick(f->panel.backButton(), Qt::LeftButton);
        QCOMPARE(f->panel.showing(), WebPanel::Showing::Page);
        QCOMPARE(f->panel.addressBox()->currentText(), url.toString());
    }
    QCOMPARE(opened(), QString());
}

void WebPanelSafetyTest::pageNavigations_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("outcome"); // "loads", "stays", or the engine's "error page"
    const QString web = QStringLiteral("http://127.0.0.1:%PORT%/b");
    const QStringList outside = {"someapp://open?x=1", "mailto:someone@example.invalid"};
    const QStringList local = {"%FILE%", "data:text/html,<title>DATA</title>"};
    const QStringList engine = {"view-source:http://127.0.0.1:%PORT%/b", "chrome://version",
                                "qrc:/guides/wei.txt", "ftp://127.0.0.1:%PORT%/"};
    for (const char* how : {"link", "redirect", "form", "script", "frame"}) {
        // The same way to a web page works, so the refusals below are the rule's doing.
        QTest::addRow("%s to a web page", how) << how << web << "loads";
        for (const QString& to : how == std::string_view("redirect") ? outside : outside + local)
            QTest::addRow("%s to %s", how, qPrintable(to.left(12))) << how << to << "stays";
    }
    for (const QString& to : engine)
        QTest::addRow("link to %s", qPrintable(to.left(12))) << "link" << to << "stays";
    // A web address that redirects to a local file, inline data or an engine page is stopped by
    // the engine itself before the panel is asked: the panel shows its own page for that.
    for (const QString& to : local + QStringList{"chrome://version"})
        QTest::addRow("redirect to %s", qPrintable(to.left(12)))
            << "redirect" << to << "error page";
    // The blank document the engine makes by itself is no page either.
    QTest::newRow("script to about:blank") << "script"
                                           << "about:blank"
                                           << "stays";
    QTest::newRow("popup of a web page") << "popup" << web << "stays";
    QTest::newRow("popup of an unknown scheme") << "popup" << outside.first() << "stays";
}

void WebPanelSafetyTest::pageNavigations() {
    QFETCH(QString, how);
    QFETCH(QString, to);
    QFETCH(QString, outcome);
    to = expand(to);
    const QString page = nav(how, to);
    const bool clicked = how != QLatin1String("script") && how != QLatin1String("frame");
    const int windows = QApplication::topLevelWidgets().size();
    TypeAddress(f->panel, page);
    server->forget();
    QTest::keyClick(f->panel.addressBox(), Qt::Key_Return);
    if (how != QLatin1String("script") || outcome != QLatin1String("loads"))
        QTRY_COMPARE_WITH_TIMEOUT(f->view()->title(), QStringLiteral("NAV"), kLoadTimeoutMs);
    if (clicked) {
        QTest::qWait(200);
        QTest::mouseClick(f->view()->focusProxy(), Qt::LeftButton, {}, QPoint(40, 40));
    }
    if (outcome == QLatin1String("loads")) {
        QTRY_VERIFY_WITH_TIMEOUT(server->pages().contains(QStringLiteral("/b")), kLoadTimeoutMs);
        if (how != QLatin1String("frame")) {
            QTRY_COMPARE_WITH_TIMEOUT(f->view()->title(), QStringLiteral("B"), kLoadTimeoutMs);
            QCOMPARE(f->panel.addressBox()->currentText(), f->view()->url().toString());
        }
        QVERIFY(f->view()->isVisible());
        return;
    }
    QTest::qWait(1500);
    if (outcome == QLatin1String("stays")) {
        QCOMPARE(f->view()->title(), QStringLiteral("NAV"));
        QCOMPARE(f->view()->url(), QUrl(page));
        QVERIFY(!server->pages().contains(QStringLiteral("/b")));
        // Put back, the page is not loaded again and again: it stays as it is.
        const qsizetype served = server->pages().count(QUrl(page).path());
        QTest::qWait(1000);
        QCOMPARE(server->pages().count(QUrl(page).path()), served);
        QCOMPARE(f->view()->title(), QStringLiteral("NAV"));
        // A navigation the rule stopped is no failure: the page itself stays in view.
        QVERIFY(f->view()->isVisible());
        QVERIFY(!f->panel.Notice() || !f->panel.Notice()->isVisible());
        QCOMPARE(f->panel.addressBox()->currentText(), page);
    } else {
        QCOMPARE(f->view()->url().path(), QStringLiteral("/redirect"));
        QVERIFY(PageText(f->view()).contains(QLatin1String("ERR_UNSAFE_REDIRECT")));
        QVERIFY(f->panel.Notice() && f->panel.Notice()->isVisible());
        QCOMPARE(f->panel.Notice()->text(),
                 WebPanel::UnsafeRedirectPageText.arg(f->view()->url().toString()));
        QVERIFY(!f->view()->isVisible());
    }
    QCOMPARE(opened(), QString());
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
}

void WebPanelSafetyTest::fileChooserRefused() {
    QVERIFY(go(server->url(QStringLiteral("/upload")), QStringLiteral("UPLOAD")));
    QSet<QWidget*> before;
    for (QWidget* w : QApplication::topLevelWidgets())
        before.insert(w);
    // A dialog would run its own event loop: look for it from a timer, and close it.
    QStringList appeared;
    QTimer::singleShot(2000, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible()) {
                appeared << QString::fromLatin1(w->metaObject()->className());
                w->close();
            }
    });
    QTest::mouseClick(f->view()->focusProxy(), Qt::LeftButton, {}, QPoint(40, 40));
    QTest::qWait(2500);
    QCOMPARE(appeared, QStringList());
    // The click reached the input, and no file came back to the page.
    QCOMPARE(f->view()->title(), QStringLiteral("CLICKED"));
}

void WebPanelSafetyTest::permissionsRefusedAtOnce() {
    server->forget();
    QVERIFY(go(server->url(QStringLiteral("/permissions")), QStringLiteral("PERMISSIONS")));
    const QStringList wanted = {QStringLiteral("notifications=denied"),
                                QStringLiteral("geolocation=denied")};
    QTRY_VERIFY_WITH_TIMEOUT(
        server->queries().contains(wanted[0]) && server->queries().contains(wanted[1]), 10000);
    QVERIFY2(!server->queries().join(' ').contains(QLatin1String("granted")),
             qPrintable(server->queries().join(' ')));
}

void WebPanelSafetyTest::dialogsShowNothing() {
    QSet<QWidget*> before;
    for (QWidget* w : QApplication::topLevelWidgets())
        before.insert(w);
    QStringList appeared;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible()) {
                appeared << QString::fromLatin1(w->metaObject()->className());
                w->close();
            }
    });
    watch.start(200);
    // Fifty alerts, a confirm and a prompt: none is shown, each is answered "no" at once.
    QVERIFY(go(server->url(QStringLiteral("/dialogs")), QStringLiteral("ANSWERED false null")));
    QCOMPARE(appeared, QStringList());
}

// A file dragged onto a page: the page gets nothing (a plain view, the control, gets the file).
void WebPanelSafetyTest::dropsGiveThePageNothing() {
    // A file dragged in and dropped: enter, moves until the page has taken the drag over or
    // `patienceMs` have passed, then the drop. An engine may hand a move to the page later, from
    // its own process, and drop what comes before the page took the drag (Qt WebEngine 6.8 does),
    // so the event loop runs between the moves. Whether the page took the drag over.
    const auto drop = [this](QWebEngineView* view, int patienceMs) {
        QWidget* target = view->focusProxy();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(localFile)});
        const QPoint at(40, 40);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        bool taken = false;
        QElapsedTimer waited;
        waited.start();
        do {
            QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &move);
            QTest::qWait(20);
            taken = view->title() == QLatin1String("OVER");
        } while (!taken && waited.elapsed() < patienceMs);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &dropped);
        return taken;
    };
    QWebEngineView plain;
    plain.resize(300, 300);
    plain.show();
    plain.load(QUrl(server->url(QStringLiteral("/drop"))));
    QTRY_COMPARE_WITH_TIMEOUT(plain.title(), QStringLiteral("DROP"), kLoadTimeoutMs);
    QTest::qWait(300);
    QVERIFY(plain.focusProxy());
    QVERIFY2(drop(&plain, 10000), "the page in a plain view never took the drag over");
    QTRY_COMPARE_WITH_TIMEOUT(plain.title(), QStringLiteral("DROPPED 1"), 10000);

    QVERIFY(go(server->url(QStringLiteral("/drop")), QStringLiteral("DROP")));
    QTest::qWait(300);
    QVERIFY(f->view()->focusProxy());
    QVERIFY2(!drop(f->view(), 1500), "the page in the panel saw the drag");
    QTest::qWait(1500);
    QCOMPARE(f->view()->title(), QStringLiteral("DROP"));
}

void WebPanelSafetyTest::consoleStaysOutOfStandardError() {
    const auto run = [this](bool plain) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMOR_TEST_CONSOLE_CHILD"),
                   server->url(QStringLiteral("/console")));
        if (plain)
            env.insert(QStringLiteral("VELMOR_TEST_CONSOLE_PLAIN"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        // The server lives in this process: keep its event loop running.
        (void)QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; },
                              2 * kLoadTimeoutMs);
        if (child.state() != QProcess::NotRunning)
            child.kill();
        child.waitForFinished();
        return std::pair{child.exitCode(), child.readAllStandardError()};
    };
    // The control: a plain page writes the console to standard error, escapes and all.
    const auto [plainExit, plainErr] = run(true);
    QCOMPARE(plainExit, 0);
    QVERIFY2(plainErr.contains("console-marker"), plainErr.constData());
    QVERIFY(plainErr.contains('\x1b'));

    const auto [exit, err] = run(false);
    QCOMPARE(exit, 0);
    QVERIFY2(!err.contains("console-marker"), err.constData());
    for (char c : err)
        QVERIFY2(c == '\n' || c == '\t' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f),
                 qPrintable(QStringLiteral("control character %1 on stderr").arg(int(c))));
}

void WebPanelSafetyTest::cleanupTestCase() {
    f.reset();
    QTest::qWait(500);
    QCOMPARE(opened(), QString());
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString consoleUrl = qEnvironmentVariable("VELMOR_TEST_CONSOLE_CHILD");
    if (!consoleUrl.isEmpty())
        return RunConsoleChild(consoleUrl, qEnvironmentVariableIsSet("VELMOR_TEST_CONSOLE_PLAIN"));
    WebPanelSafetyTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "WebPanelSafetyTest.moc"
