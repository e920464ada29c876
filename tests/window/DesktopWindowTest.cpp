// The real velmor binary on an X server of the test's own, with and without a window manager
// (openbox): one native window from its first show through the home page, no browser engine
// until a web page is asked for, then at most one new native window, in the same place;
// and the client area at the layout's size under any frame, at start, with the web panel open
// and after it closes, with the outer size following the frame.

#include "DesktopSession.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

using velmor::test::DesktopSession;

class DesktopWindowTest : public QObject {
    Q_OBJECT
private slots:
    void oneNativeWindowUntilAWebPage_data();
    void oneNativeWindowUntilAWebPage();
    void withoutOpenGL();
    void clientAreaIsTheLayoutsUnderAnyFrame_data();
    void clientAreaIsTheLayoutsUnderAnyFrame();
};

namespace {

// Client sizes of the layout: 5910 x 3630 twips, 5910 x 5630 with the web panel open.
const QSize NormalClient(394, 242);
const QSize WebClient(394, 375);

// Centres of the buttons used, in client pixels.
const QPoint WebButton(360, 108);    // 网页 (cmdwy)
const QPoint CloseWebButton(356, 8); // 关闭网页, on the web panel
const QPoint AddressBox(150, 8);     // the address box (Text7)
const QPoint ExitButton(360, 228);   // 離開 (cmdexit), in the bottom row

// openbox with its own default theme, and with a title font large enough that the title bar
// is taller than the 25 px the old fixed outer size allowed for.
const QString TallTitleRc = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme>
    <name>Clearlooks</name>
    <font place="ActiveWindow"><name>sans</name><size>22</size></font>
    <font place="InactiveWindow"><name>sans</name><size>22</size></font>
  </theme>
</openbox_config>
)");

bool Click(DesktopSession& s, qulonglong id, QPoint p) {
    return s.click(id, p.x(), p.y());
}

} // namespace

void DesktopWindowTest::oneNativeWindowUntilAWebPage_data() {
    QTest::addColumn<bool>("windowManager");
    QTest::newRow("bare X server") << false;
    QTest::newRow("openbox") << true;
}

void DesktopWindowTest::oneNativeWindowUntilAWebPage() {
    QFETCH(bool, windowManager);
    DesktopSession s;
    QVERIFY(s.startXServer());
    if (windowManager)
        QVERIFY(s.startWindowManager());
    const qulonglong id = s.startVelmor();
    QVERIFY(id != 0);
    QCOMPARE(s.windowName(id), QStringLiteral("Velmor修改器"));

    // A click must wait until the window manager has placed the window. A window re-created
    // meanwhile is still caught: its id differs from the first one for good.
    if (windowManager)
        QTRY_VERIFY_WITH_TIMEOUT(!s.frameExtents(id).isNull(), 10000);
    // The web panel with its home page: still the first window, and no browser engine.
    QVERIFY(Click(s, id, WebButton));
    QElapsedTimer watched;
    watched.start();
    int polls = 0;
    // At least 3 s and at least 60 looks, however slow the machine (15 s at most).
    while ((watched.elapsed() < 3000 || polls <= 60) && watched.elapsed() < 15000) {
        const QList<qulonglong> ids = s.velmorWindows();
        ++polls;
        if (ids != QList<qulonglong>{id})
            QFAIL(qPrintable(QStringLiteral("after %1 ms the visible Velmor windows are [%2], "
                                            "not the first one (%3)")
                                 .arg(watched.elapsed())
                                 .arg(QVariant::fromValue(ids).toStringList().join(u' '))
                                 .arg(id)));
        QVERIFY2(!s.browserProcessRuns(), "the browser engine started without a web page");
        QThread::msleep(20);
    }
    QVERIFY2(polls > 50, "polled too rarely to see a re-created window");
    // Not even the engine's library is loaded until a web page is asked for.
    QVERIFY2(!s.engineLibraryLoaded(), "the browser engine's library is loaded without a web page");
    QCOMPARE(s.waitForClientSize(WebClient), id);
    const QPoint placed = s.clientPosition(id);

    // A web page (nothing listens on port 1: the engine shows its error page, which is a page
    // all the same). The engine joins; the native window may be made anew once, in place.
    QVERIFY(s.typeAddress(id, AddressBox, QStringLiteral("http://127.0.0.1:1/")));
    QList<qulonglong> seen{id};
    watched.restart();
    qint64 browserSeenAt = -1;
    // Until the engine's process is up and the window made anew has settled for a second (a
    // slow machine takes its time), or 20 s after the engine came without a new window.
    qint64 newWindowAt = -1;
    while (browserSeenAt < 0 ? watched.elapsed() < 30000
                             : (newWindowAt < 0 ? watched.elapsed() < browserSeenAt + 20000
                                                : watched.elapsed() < newWindowAt + 1000)) {
        const QList<qulonglong> ids = s.velmorWindows();
        if (ids.size() > 1)
            QFAIL("two Velmor windows at once");
        if (ids.size() == 1 && ids.first() != seen.last()) {
            seen << ids.first();
            newWindowAt = watched.elapsed();
        }
        if (browserSeenAt < 0 && s.browserProcessRuns())
            browserSeenAt = watched.elapsed();
        QThread::msleep(20);
    }
    QVERIFY2(browserSeenAt >= 0, "the browser never started, so nothing was proved");
    QVERIFY(s.engineLibraryLoaded());
    QVERIFY2(seen.size() <= 2,
             qPrintable(QStringLiteral("the window was made %1 times").arg(seen.size())));
    const qulonglong now = seen.last();
    QCOMPARE(s.waitForClientSize(WebClient), now);
    QCOMPARE(s.clientPosition(now), placed);
    if (windowManager)
        QCOMPARE(s.topmostClient(), now);

    // A second page: no further window.
    QVERIFY(s.typeAddress(now, AddressBox, QStringLiteral("http://127.0.0.1:1/again")));
    QThread::msleep(1500);
    QCOMPARE(s.velmorWindows(), QList<qulonglong>{now});

    QVERIFY(Click(s, now, CloseWebButton));
    QCOMPARE(s.waitForClientSize(NormalClient), now);
    QVERIFY(Click(s, now, ExitButton));
    QVERIFY2(s.velmor().waitForFinished(15000), "velmor did not end on its exit button");
    QCOMPARE(s.velmor().exitStatus(), QProcess::NormalExit);
    QCOMPARE(s.velmor().exitCode(), 0);
    QVERIFY(s.velmorWindows().isEmpty());
}

// A display where no OpenGL context can be made: Velmor starts, every panel opens, the home
// page shows; a web page gives the notice in its place and one line on standard error.
void DesktopWindowTest::withoutOpenGL() {
    DesktopSession s;
    QVERIFY(s.startXServer());
    QVERIFY(s.startWindowManager());
    const qulonglong id = s.startVelmor({QStringLiteral("QT_XCB_GL_INTEGRATION=none")}, true);
    QVERIFY(id != 0);
    QTRY_VERIFY_WITH_TIMEOUT(!s.frameExtents(id).isNull(), 10000);
    // Every panel of the navigation column, the web panel last.
    for (int top : {0, 360, 720, 1800, 2160, 2520, 2880, 1440}) {
        QVERIFY(Click(s, id, QPoint(360, (top + 187) / 15)));
        QThread::msleep(300);
        QCOMPARE(s.velmor().state(), QProcess::Running);
    }
    QCOMPARE(s.waitForClientSize(WebClient), id);
    QVERIFY(s.typeAddress(id, AddressBox, QStringLiteral("http://127.0.0.1:1/")));
    QThread::msleep(2000);
    QCOMPARE(s.velmor().state(), QProcess::Running);
    QCOMPARE(s.velmorWindows(), QList<qulonglong>{id});
    QVERIFY(!s.browserProcessRuns());
    // Without OpenGL the engine's module is not even loaded.
    QVERIFY(!s.engineLibraryLoaded());
    QVERIFY(Click(s, id, CloseWebButton));
    QCOMPARE(s.waitForClientSize(NormalClient), id);
    QVERIFY(Click(s, id, ExitButton));
    QVERIFY2(s.velmor().waitForFinished(15000), "velmor did not end on its exit button");
    QCOMPARE(s.velmor().exitCode(), 0);
    const QStringList lines = s.velmorErrors().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QLatin1String("OpenGL")), qPrintable(lines.first()));
}

void DesktopWindowTest::clientAreaIsTheLayoutsUnderAnyFrame_data() {
    QTest::addColumn<QString>("rcXml");
    QTest::addColumn<int>("minTitleBar");
    QTest::newRow("openbox, default theme") << QString() << 1;
    QTest::newRow("openbox, title bar taller than 25 px") << TallTitleRc << 26;
}

void DesktopWindowTest::clientAreaIsTheLayoutsUnderAnyFrame() {
    QFETCH(QString, rcXml);
    QFETCH(int, minTitleBar);
    DesktopSession s;
    QVERIFY(s.startXServer());
    QVERIFY(s.startWindowManager(rcXml));
    qulonglong id = s.startVelmor();
    QVERIFY(id != 0);

    // The frame the window manager put around the client once it has managed it.
    QMargins frame;
    QTRY_VERIFY_WITH_TIMEOUT(!(frame = s.frameExtents(id)).isNull(), 10000);
    QVERIFY2(frame.top() >= minTitleBar,
             qPrintable(QStringLiteral("title bar %1 px").arg(frame.top())));

    // Sizes only: the window is looked up afresh each time (keeping its id is the other test's).
    const struct {
        const char* when;
        QPoint click;
        QSize client;
    } steps[] = {{"at start", {}, NormalClient},
                 {"with the web panel open", WebButton, WebClient},
                 {"after the web panel closed", CloseWebButton, NormalClient}};
    for (const auto& step : steps) {
        if (!step.click.isNull())
            QVERIFY(Click(s, id, step.click));
        id = s.waitForClientSize(step.client);
        if (!id) {
            const QSize seen = s.clientSize(s.waitForVelmorWindow());
            QFAIL(qPrintable(QStringLiteral("%1: client %2 x %3, want %4 x %5")
                                 .arg(QLatin1String(step.when))
                                 .arg(seen.width())
                                 .arg(seen.height())
                                 .arg(step.client.width())
                                 .arg(step.client.height())));
        }
        // The outer size is the client plus the real frame, whatever that is.
        QCOMPARE(s.outerSize(id), step.client.grownBy(s.frameExtents(id)));
    }
    // And it stays so: nothing resizes the window a moment later.
    QThread::msleep(500);
    QCOMPARE(s.clientSize(s.waitForVelmorWindow()), NormalClient);
}

QTEST_GUILESS_MAIN(DesktopWindowTest)
#include "DesktopWindowTest.moc"
