// The web panel without its browser engine, in both builds: the home page in the light view
// from the start, its anchors, the page of this platform and build, nothing started for the home
// page, and a refused address answered in the page area. In the build without the engine: a web
// address that the user types and confirms goes to the desktop's browser, once, and the page
// area says so (or that it could not be handed over); nothing else does (another scheme, a link
// of the home page, a refused address). In the build with the engine: a web address when the
// engine's module cannot be used gives a notice.

#include "OpenerStandIns.h"
#include "web/WebAddressRule.h"
#include "web/WebPanel.h"
#ifdef VELMOR_WEB_ENGINE
#include "web/EngineLoader.h"

#include <sys/stat.h>
#endif

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

using velmor::WebPanel;

class WebPanelLightTest : public QObject {
    Q_OBJECT
    velmor::test::OpenerStandIns openers;

    static void Type(WebPanel& panel, const QString& text) {
        panel.addressBox()->lineEdit()->clear();
        QTest::keyClicks(panel.addressBox(), text);
    }

private slots:
    void initTestCase() { QVERIFY(openers.install()); }

    void homePageInTheLightView() {
        QWidget window;
        WebPanel panel(QStringLiteral("qrc:/web/home.html"), &window);
        panel.setGeometry(0, 0, 393, 377);
        window.resize(393, 377);
        window.show();
        QVERIFY(panel.HomeView()->toPlainText().isEmpty());
        panel.LoadHomePageAfterFirstPaint(&window);
        QTRY_VERIFY(!panel.HomeView()->toPlainText().isEmpty());
        QCOMPARE(panel.showing(), WebPanel::Showing::Home);
        QCOMPARE(panel.HomeView()->geometry(), QRect(0, 16, 393, 361));
        QCOMPARE(panel.addressBox()->currentText(), WebPanel::HomePageName);
        QVERIFY(!panel.hasBrowser());
        QCOMPARE(panel.HomeView()->documentTitle(), QStringLiteral("Velmor修改器 使用说明"));
        // The address of an anchor of the home page scrolls to it.
        QScrollBar* bar = panel.HomeView()->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        Type(panel, QStringLiteral("qrc:/web/home.html#keys")); // an anchor of every build
        QTest::keyClick(panel.addressBox(), Qt::Key_Return);
        QVERIFY(bar->value() > 0);
        QCOMPARE(panel.showing(), WebPanel::Showing::Home);
        QCOMPARE(panel.addressBox()->currentText(), WebPanel::HomePageName);
        QVERIFY(openers.opened().isEmpty());
    }

    // The page speaks of the platform it runs on, and of pages shown in the panel only where
    // the build has the engine.
    void homePageOfThisPlatform() {
        QWidget window;
        WebPanel panel(QStringLiteral("qrc:/web/home.html"), &window);
        panel.LoadHomePage();
        const QString text = panel.HomeView()->toPlainText();
        QFile source(QStringLiteral(":/web/home.html"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(source.readAll());
        QVERIFY(!html.contains(QLatin1String("<!--only")));
        QVERIFY(!html.contains(QLatin1String("<!--end")));
        QStringList present = {"物品修改",   "屬性修改",   "隊伍修改",
                               "Ctrl+Alt+H", "Ctrl+Alt+S", "请检查游戏是否运行！"};
        QStringList absent;
#ifdef Q_OS_WIN
        present << "以管理员身份运行"
                << "velmor.exe"
                << "WINEPREFIX";
        absent << "sudo"
               << "ptrace_scope"
               << "Yama"
               << "yama"
               << "velmor --run"
               << "root"
               << "终端";
#else
        present << "sudo velmor"
                << "kernel.yama.ptrace_scope"
                << "velmor --run -- %command%";
        absent << "管理员";
#endif
#ifdef VELMOR_WEB_ENGINE
        present << "就是本页所在的小浏览器"
                << "只显示 http 和 https 网页以及本页";
        absent << "默认浏览器";
#ifndef Q_OS_WIN
        present << "以 root 权限运行修改器时不显示网页"
                << "这时网页面板不显示网页";
#endif
#else
        present << "默认浏览器"
                << "不在窗口里显示网页";
        absent << "小浏览器"
               << "不显示网页";
#endif
        for (const QString& needed : present)
            QVERIFY2(text.contains(needed), qPrintable(needed));
        for (const QString& unwanted : absent)
            QVERIFY2(!text.contains(unwanted), qPrintable(unwanted));
    }

    // Refused in both builds, before any engine or browser: the page area says why, ← shows the
    // home page again, → the notice.
    void refusedAddressIsAnswered_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << "" << WebPanel::EmptyAddressReason;
        QTest::newRow("file") << "file:///etc/passwd" << WebPanel::LocalFileReason;
        QTest::newRow("file on another host")
            << "file://host/share/a.html" << WebPanel::LocalFileReason;
        QTest::newRow("javascript") << "javascript:alert(1)" << WebPanel::ScriptOrDataReason;
        QTest::newRow("engine page") << "chrome://crash" << WebPanel::EnginePageReason;
        QTest::newRow("mail") << "mailto:a@example.org" << WebPanel::OtherProgramReason;
        QTest::newRow("not an address") << "http://exa mple.org/" << WebPanel::NotAnAddressReason;
        QTest::newRow("markup stays text") << "<b>x</b>" << WebPanel::NotAnAddressReason;
    }
    void refusedAddressIsAnswered() {
        QFETCH(QString, typed);
        QFETCH(QString, reason);
        QWidget window;
        WebPanel panel(QStringLiteral("qrc:/web/home.html"), &window);
        panel.setGeometry(0, 0, 393, 377);
        window.show();
        panel.LoadHomePage();
        openers.forget();
        Type(panel, typed);
        QTest::keyClick(panel.addressBox(), Qt::Key_Return);
        QCOMPARE(panel.showing(), WebPanel::Showing::Notice);
        QVERIFY(panel.Notice()->isVisible());
        QVERIFY(!panel.HomeView()->isVisible());
        QCOMPARE(panel.Notice()->text(), WebPanel::RefusedText.arg(typed, reason));
        QCOMPARE(panel.Notice()->textFormat(), Qt::PlainText);
        QCOMPARE(panel.addressBox()->currentText(), typed);
        QTest::mouseClick(panel.backButton(), Qt::LeftButton);
        QCOMPARE(panel.showing(), WebPanel::Showing::Home);
        QVERIFY(panel.HomeView()->isVisible());
        QCOMPARE(panel.addressBox()->currentText(), WebPanel::HomePageName);
        QTest::mouseClick(panel.forwardButton(), Qt::LeftButton);
        QCOMPARE(panel.showing(), WebPanel::Showing::Notice);
        QCOMPARE(panel.addressBox()->currentText(), typed);
        QVERIFY(!panel.hasBrowser());
        QTest::qWait(200);
        QCOMPARE(openers.opened(), QString());
    }

#ifdef VELMOR_WEB_ENGINE
    // The module is looked for in one folder only, and used only when nobody but root or the
    // program's owner may change it: otherwise the page area says so and nothing crashes.
    void unusableEngineModuleGivesANotice_data() {
        QTest::addColumn<QString>("module"); // what the folder holds: none, text, the real one, a
                                             // link to it; or the folder a link to one with it
        QTest::addColumn<int>("fileMode");   // octal
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("aboveMode"); // the folder above the module's
        QTest::newRow("missing") << "none" << 0 << 0755 << 0755;
        QTest::newRow("not a module") << "text" << 0644 << 0755 << 0755;
        QTest::newRow("the module, writable by its group") << "real" << 0664 << 0755 << 0755;
        QTest::newRow("the module, writable by anyone") << "real" << 0646 << 0755 << 0755;
        QTest::newRow("the module in a folder anyone may write") << "real" << 0644 << 0777 << 0755;
        QTest::newRow("the module's folder in one anyone may write")
            << "real" << 0644 << 0755 << 0777;
        QTest::newRow("the module a symbolic link to the real one")
            << "link" << 0644 << 0755 << 0755;
        QTest::newRow("the module's folder a symbolic link to a real one")
            << "folder link" << 0644 << 0755 << 0755;
    }
    void unusableEngineModuleGivesANotice() {
        QFETCH(QString, module);
        QFETCH(int, fileMode);
        QFETCH(int, folderMode);
        QFETCH(int, aboveMode);
        // The module's folder inside a folder only this user may change, as lib/velmor is.
        QTemporaryDir base;
        QVERIFY(base.isValid());
        const QString folder = base.filePath(QStringLiteral("engine"));
        QVERIFY(QDir().mkdir(folder));
        const QString path = folder + QStringLiteral("/velmor-web-engine.so");
        if (module == QLatin1String("text")) {
            QFile text(path);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not a module\n");
        } else if (module == QLatin1String("real")) {
            QVERIFY(QFile::copy(
                QStringLiteral(VELMOR_TEST_ENGINE_MODULE_DIR "/velmor-web-engine.so"), path));
        } else if (module == QLatin1String("link")) {
            const QString real = base.filePath(QStringLiteral("velmor-web-engine.so"));
            QVERIFY(QFile::copy(
                QStringLiteral(VELMOR_TEST_ENGINE_MODULE_DIR "/velmor-web-engine.so"), real));
            QVERIFY(QFile::link(real, path));
        } else if (module == QLatin1String("folder link")) {
            const QString real = base.filePath(QStringLiteral("real-engine"));
            QVERIFY(QDir().rename(folder, real));
            QVERIFY(
                QFile::copy(QStringLiteral(VELMOR_TEST_ENGINE_MODULE_DIR "/velmor-web-engine.so"),
                            real + QStringLiteral("/velmor-web-engine.so")));
            QVERIFY(QFile::link(real, folder));
        }
        if (module != QLatin1String("none"))
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(fileMode)), 0);
        const QByteArray folderName = QFile::encodeName(folder);
        QCOMPARE(::chmod(folderName.constData(), mode_t(folderMode)), 0);
        const QByteArray aboveName = QFile::encodeName(base.path());
        QCOMPARE(::chmod(aboveName.constData(), mode_t(aboveMode)), 0);
        velmor::web::UseEngineModuleFolder(folder);
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1"); // as root the panel would not even try

        QWidget window;
        WebPanel panel(QStringLiteral("qrc:/web/home.html"), &window);
        panel.setGeometry(0, 0, 393, 377);
        window.resize(393, 377);
        window.show();
        panel.LoadHomePage();
        Type(panel, QStringLiteral("http://127.0.0.1:1/"));
        QTest::keyClick(panel.addressBox(), Qt::Key_Return);
        QVERIFY(!panel.hasBrowser());
        QCOMPARE(panel.showing(), WebPanel::Showing::Notice);
        QVERIFY(panel.Notice()->isVisible());
        QCOMPARE(panel.Notice()->text(), WebPanel::NoEngineModuleNoticeText);
        // ← returns to the home page, → to the notice.
        QTest::mouseClick(panel.backButton(), Qt::LeftButton);
        QCOMPARE(panel.showing(), WebPanel::Showing::Home);
        QTest::mouseClick(panel.forwardButton(), Qt::LeftButton);
        QCOMPARE(panel.showing(), WebPanel::Showing::Notice);
        QVERIFY(openers.opened().isEmpty());
        ::chmod(folderName.constData(), 0755);
        ::chmod(aboveName.constData(), 0700);
    }
#else
    void typedWebAddressGoesToTheDesktopsBrowser_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("handedOff"); // the address the browser gets; empty: none
        QTest::newRow("http, Enter")
            << "http://127.0.0.1:1/a?q=1" << true << "http://127.0.0.1:1/a?q=1";
        QTest::newRow("https, 转到") << "https://example.org/" << false << "https://example.org/";
        QTest::newRow("mailto") << "mailto:a@example.org" << true << QString();
        QTest::newRow("file") << "file:///etc/passwd" << true << QString();
        QTest::newRow("javascript") << "javascript:alert(1)" << false << QString();
        // Completed to a web address, as a browser's address box does.
        QTest::newRow("no scheme") << "127.0.0.1:1/a" << true << "http://127.0.0.1:1/a";
        QTest::newRow("no scheme, 转到") << "example.org" << false << "http://example.org/";
        QTest::newRow("engine page") << "chrome://crash" << true << QString();
        QTest::newRow("some app") << "someapp://control" << true << QString();
    }
    void typedWebAddressGoesToTheDesktopsBrowser() {
        QFETCH(QString, typed);
        QFETCH(bool, byEnter);
        QFETCH(QString, handedOff);
        QWidget window;
        WebPanel panel(QStringLiteral("qrc:/web/home.html"), &window);
        window.show();
        panel.LoadHomePage();
        openers.forget();
        Type(panel, typed);
        if (byEnter)
            QTest::keyClick(panel.addressBox(), Qt::Key_Return);
        else
            QTest::mouseClick(panel.goButton(), Qt::LeftButton);
        if (!handedOff.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(!openers.opened().isEmpty(), 10000);
            QTest::qWait(500); // a second start would show by now
            const QStringList lines = openers.opened().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines.first().endsWith(QLatin1Char(' ') + handedOff),
                     qPrintable(lines.first()));
            // The page area says where the address went; the box shows it as handed over.
            QCOMPARE(panel.Notice()->text(), WebPanel::HandedToBrowserText.arg(handedOff));
            QCOMPARE(panel.addressBox()->currentText(), handedOff);
        } else {
            QTest::qWait(1000);
            QCOMPARE(openers.opened(), QString());
            QCOMPARE(panel.Notice()->text(),
                     WebPanel::RefusedText.arg(
                         typed, WebPanel::RefusalReason(velmor::web::RefusalOf(QUrl(typed)))));
            QCOMPARE(panel.addressBox()->currentText(), typed);
        }
        // Said in the page area, over the home page, with no browser in the panel.
        QCOMPARE(panel.showing(), WebPanel::Showing::Notice);
        QVERIFY(panel.Notice()->isVisible());
        QVERIFY(!panel.hasBrowser());
        QTest::mouseClick(panel.backButton(), Qt::LeftButton);
        QCOMPARE(panel.showing(), WebPanel::Showing::Home);
        QCOMPARE(panel.addressBox()->currentText(), WebPanel::HomePageName);
    }

#ifndef Q_OS_WIN
    // The desktop's opener cannot be started: the page area says the address was not handed over.
    void handOffThatFailsIsSaid() {
        QWidget window;
        WebPanel panel(QStringLiteral("qrc:/web/home.html"), &window);
        window.show();
        panel.LoadHomePage();
        const QDir bin(openers.path(QStringLiteral("bin")));
        const QStringList tools = bin.entryList(QDir::Files);
        for (const QString& t : tools)
            QFile::setPermissions(bin.filePath(t), QFile::ReadOwner | QFile::WriteOwner);
        Type(panel, QStringLiteral("https://example.org/"));
        QTest::keyClick(panel.addressBox(), Qt::Key_Return);
        for (const QString& t : tools)
            QFile::setPermissions(bin.filePath(t), QFile::ReadOwner | QFile::WriteOwner |
                                                       QFile::ExeOwner | QFile::ExeGroup |
                                                       QFile::ExeOther);
        QCOMPARE(panel.showing(), WebPanel::Showing::Notice);
        QCOMPARE(panel.Notice()->text(),
                 WebPanel::NoDefaultBrowserText.arg(QStringLiteral("https://example.org/")));
        QTest::qWait(500);
        QCOMPARE(openers.opened(), QString());
    }
#endif

    void pageLinksAndTheStartLeaveNothing() {
        QWidget window;
        // Even a web page set as the home page is not handed off at start.
        WebPanel web(QStringLiteral("http://127.0.0.1:1/home"), &window);
        WebPanel panel(QStringLiteral("qrc:/web/home.html"), &window);
        window.show();
        web.LoadHomePage();
        panel.LoadHomePage();
        openers.forget();
        for (const char* link :
             {"http://127.0.0.1:1/a", "https://example.org/", "mailto:a@b.c", "file:///etc/passwd"})
            emit panel.HomeView()->anchorClicked(QUrl(QString::fromLatin1(link)));
        QTest::mouseClick(panel.backButton(), Qt::LeftButton);
        QTest::mouseClick(panel.forwardButton(), Qt::LeftButton);
        QTest::qWait(1000);
        QCOMPARE(openers.opened(), QString());
        QCOMPARE(panel.showing(), WebPanel::Showing::Home);
    }
#endif
};

QTEST_MAIN(WebPanelLightTest)
#include "WebPanelLightTest.moc"
