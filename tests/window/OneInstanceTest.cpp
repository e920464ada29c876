// One Velmor per user, tried with the real binary on an X server of the test's own under a
// window manager: a second start brings the first window back and ends; with --run it starts
// nothing; a Velmor killed outright blocks no later start. And the window's legacy X11 title
// reads "Velmor修改器" whatever the locale.

#include "DesktopSession.h"

#include <QFile>
#include <QtTest>
#include <signal.h>
#include <xcb/xcb.h>

using velmor::test::DesktopSession;

namespace {

const QString Title = QStringLiteral("Velmor修改器");

// A further start of velmor beside the session's, with its arguments; gives its standard error
// once it has ended (bounded).
struct Start {
    QProcess process;
    QString errors;
    bool ended = false;
    Start(const DesktopSession& s, const QStringList& args, QProcessEnvironment env = {}) {
        process.setProcessEnvironment(env.isEmpty() ? s.environment() : env);
        process.start(QStringLiteral(VELMOR_PATH), args);
        ended = process.waitForFinished(30000);
        errors = QString::fromUtf8(process.readAllStandardError());
    }
    ~Start() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

// A property of a window as the X server keeps it: its type's name and its bytes.
std::pair<QByteArray, QByteArray> Property(xcb_connection_t* c, qulonglong window,
                                           xcb_atom_t name) {
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, static_cast<xcb_window_t>(window), name,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                               nullptr);
    if (!r)
        return {};
    const QByteArray value(static_cast<const char*>(xcb_get_property_value(r)),
                           xcb_get_property_value_length(r));
    QByteArray type;
    if (xcb_get_atom_name_reply_t* n =
            xcb_get_atom_name_reply(c, xcb_get_atom_name(c, r->type), nullptr)) {
        type = QByteArray(xcb_get_atom_name_name(n), xcb_get_atom_name_name_length(n));
        std::free(n);
    }
    std::free(r);
    return {type, value};
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : XCB_ATOM_NONE;
    std::free(r);
    return atom;
}

} // namespace

class OneInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void secondStartRaisesTheFirst();
    void runStartsNothingWhileVelmorRuns();
    void killedVelmorBlocksNothing();
    void legacyTitleUnderAnyLocale_data();
    void legacyTitleUnderAnyLocale();
};

void OneInstanceTest::secondStartRaisesTheFirst() {
    DesktopSession s;
    QVERIFY(s.startXServer());
    QVERIFY(s.startWindowManager());
    const qulonglong first = s.startVelmor();
    QVERIFY(first);
    // Minimized, the window manager takes it off the screen.
    s.x(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(first)});
    QTRY_VERIFY_WITH_TIMEOUT(s.velmorWindows().isEmpty(), 10000);

    Start second(s, {});
    QVERIFY(second.ended);
    QCOMPARE(second.process.exitCode(), 0);
    QVERIFY2(second.errors.contains(
                 QStringLiteral("Velmor already runs; its window was brought to the front")),
             qPrintable(second.errors));
    // The first window is back, and no other came.
    QTRY_COMPARE_WITH_TIMEOUT(s.velmorWindows(), QList<qulonglong>{first}, 10000);
    QCOMPARE(s.velmor().state(), QProcess::Running);
}

void OneInstanceTest::runStartsNothingWhileVelmorRuns() {
    DesktopSession s;
    QVERIFY(s.startXServer());
    QVERIFY(s.startVelmor());
    const QString marker = s.runtimeDir() + QStringLiteral("/game-started");
    Start run(s, {QStringLiteral("--run"), QStringLiteral("--"), QStringLiteral("sh"),
                  QStringLiteral("-c"), QStringLiteral("touch '%1'").arg(marker)});
    QVERIFY(run.ended);
    QCOMPARE(run.process.exitCode(), 1);
    QVERIFY2(run.errors.contains(QStringLiteral("Velmor already runs; --run started nothing")),
             qPrintable(run.errors));
    QTest::qWait(300);
    QVERIFY(!QFile::exists(marker));
    QCOMPARE(s.velmorWindows().size(), 1);
}

void OneInstanceTest::killedVelmorBlocksNothing() {
    DesktopSession s;
    QVERIFY(s.startXServer());
    QVERIFY(s.startVelmor());
    // Killed outright: no handler ran, its lock and its socket file stay behind as they were.
    ::kill(static_cast<pid_t>(s.velmor().processId()), SIGKILL);
    QVERIFY(s.velmor().waitForFinished(10000));
    QVERIFY(QFile::exists(s.runtimeDir() + QStringLiteral("/velmor-window.socket")));

    const qulonglong again = s.startVelmor();
    QVERIFY(again);
    // The new one answers on the socket the dead one left.
    Start third(s, {});
    QVERIFY(third.ended);
    QVERIFY2(third.errors.contains(QStringLiteral("its window was brought to the front")),
             qPrintable(third.errors));
    QCOMPARE(s.velmorWindows(), QList<qulonglong>{again});
}

void OneInstanceTest::legacyTitleUnderAnyLocale_data() {
    QTest::addColumn<QString>("lang"); // empty: LANG and LC_* unset
    QTest::newRow("LANG unset") << QString();
    QTest::newRow("LANG=C") << QStringLiteral("C");
    QTest::newRow("LANG=C.UTF-8") << QStringLiteral("C.UTF-8");
}

void OneInstanceTest::legacyTitleUnderAnyLocale() {
    QFETCH(QString, lang);
    DesktopSession s;
    QVERIFY(s.startXServer());
    QProcessEnvironment env = s.environment();
    for (const QString& name : env.keys())
        if (name == QLatin1String("LANG") || name == QLatin1String("LANGUAGE") ||
            name.startsWith(QLatin1String("LC_")))
            env.remove(name);
    QStringList extra;
    if (!lang.isEmpty())
        extra << QStringLiteral("LANG=") + lang;
    // startVelmor adds to the session's environment: the locale's variables go through it.
    for (const QString& name : QProcessEnvironment::systemEnvironment().keys())
        if (name == QLatin1String("LANG") || name == QLatin1String("LANGUAGE") ||
            name.startsWith(QLatin1String("LC_")))
            qunsetenv(name.toLocal8Bit().constData());
    const qulonglong id = s.startVelmor(extra);
    QVERIFY(id);
    xcb_connection_t* c = s.connection();
    const auto legacy = Property(c, id, XCB_ATOM_WM_NAME);
    QCOMPARE(QString::fromUtf8(legacy.second), Title);
    QCOMPARE(legacy.first, QByteArray("UTF8_STRING"));
    QCOMPARE(QString::fromUtf8(Property(c, id, Atom(c, "_NET_WM_NAME")).second), Title);
    // A tool that reads the title the legacy way finds the window by it.
    QVERIFY(
        s.x(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), QStringLiteral("^Velmor修改器$")})
            .contains(QString::number(id)));
}

QTEST_MAIN(OneInstanceTest)
#include "OneInstanceTest.moc"
