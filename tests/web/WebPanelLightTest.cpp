// The web panel without its browser engine, in both builds: the home page in the light view
// from the start, its anchors, and nothing started for the home page. In the build without the
// engine: a web address that the user types and confirms goes to the desktop's browser, once;
// nothing else does (another scheme, a link of the home page, a refused address). In the build
// with the engine: a web address when the engine's module cannot be used gives a notice.

#include "web/WebPanel.h"
#include "OpenerStandIns.h"
#ifdef VELMOR_WEB_ENGINE
#include "web/EngineLoader.h"

#include <sys/stat.h>
#endif

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using velmor::WebPanel;

class WebPanelLightTest : public QObject {
    Q_OBJECT
    velmor::test::OpenerStandIns openers;

    static void Type(WebPanel& panel, const QString& text) {
        panel.Text7->lineEdit()->clear();
        QTest::keyClicks(panel.Text7, text);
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
        QCOMPARE(panel.Text7->currentText(), QStringLiteral("qrc:/web/home.html"));
        QVERIFY(!panel.hasBrowser());
        QCOMPARE(panel.HomeView()->documentTitle(), QStringLiteral("Velmor修改器 使用说明"));
        // The address of an anchor of the home page scrolls to it.
        QScrollBar* bar = panel.HomeView()->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        Type(panel, QStringLiteral("qrc:/web/home.html#linux"));
        QTest::keyClick(panel.Text7, Qt::Key_Return);
        QVERIFY(bar->value() > 0);
        QCOMPARE(panel.showing(), WebPanel::Showing::Home);
        QVERIFY(openers.opened().isEmpty());
    }

#ifdef VELMOR_WEB_ENGINE
    // The module is looked for in one folder only, and used only when nobody but root or the
    // program's owner may change it: otherwise the page area says so and nothing crashes.
    void unusableEngineModuleGivesANotice_data() {
        QTest::addColumn<QString>("module"); // what the folder holds: none, text, the real one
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
            QVERIFY(QFile::copy(QStringLiteral(VELMOR_TEST_ENGINE_MODULE_DIR "/velmor-web-engine.so"),
                                path));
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
        QTest::keyClick(panel.Text7, Qt::Key_Return);
        QVERIFY(!panel.hasBrowser());
        QCOMPARE(panel.showing(), WebPanel::Showing::Notice);
        QVERIFY(panel.Notice()->isVisible());
        QCOMPARE(panel.Notice()->text(), WebPanel::NoEngineModuleNoticeText);
        // ← returns to the home page, → to the notice.
        QTest::mouseClick(panel.Command3, Qt::LeftButton);
        QCOMPARE(panel.showing(), WebPanel::Showing::Home);
        QTest::mouseClick(panel.Command4, Qt::LeftButton);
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
            QTest::keyClick(panel.Text7, Qt::Key_Return);
        else
            QTest::mouseClick(panel.Command1, Qt::LeftButton);
        if (!handedOff.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(!openers.opened().isEmpty(), 10000);
            QTest::qWait(500); // a second start would show by now
            const QStringList lines = openers.opened().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines.first().endsWith(QLatin1Char(' ') + handedOff), qPrintable(lines.first()));
        } else {
            QTest::qWait(1000);
            QCOMPARE(openers.opened(), QString());
        }
        // The panel itself shows the home page still, with no browser and no notice.
        QCOMPARE(panel.showing(), WebPanel::Showing::Home);
        QVERIFY(!panel.hasBrowser());
        QVERIFY(!panel.Notice());
        QCOMPARE(panel.Text7->currentText(), typed);
    }

    void pageLinksAndTheStartLeaveNothing() {
        QWidget window;
        // Even a web page set as the home page is not handed off at start.
        WebPanel web(QStringLiteral("http://127.0.0.1:1/home"), &window);
        WebPanel panel(QStringLiteral("qrc:/web/home.html"), &window);
        window.show();
        web.LoadHomePage();
        panel.LoadHomePage();
        openers.forget();
        for (const char* link : {"http://127.0.0.1:1/a", "https://example.org/", "mailto:a@b.c",
                                 "file:///etc/passwd"})
            emit panel.HomeView()->anchorClicked(QUrl(QString::fromLatin1(link)));
        QTest::mouseClick(panel.Command3, Qt::LeftButton);
        QTest::mouseClick(panel.Command4, Qt::LeftButton);
        QTest::qWait(1000);
        QCOMPARE(openers.opened(), QString());
        QCOMPARE(panel.showing(), WebPanel::Showing::Home);
    }
#endif
};

QTEST_MAIN(WebPanelLightTest)
#include "WebPanelLightTest.moc"
