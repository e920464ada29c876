/*
 * Sets up a private X server, an optional openbox and the velmor binary as child processes, then
 * watches and drives them. startXServer() has to come first: it sets the display that
 * environment() hands to each child, and opens the xcb connection that velmorWindows() and
 * outerSize() query directly. The other window queries and the input go through short-lived xprop,
 * xwininfo and xdotool runs, whose printed text is parsed here. Window ids link the two routes, so
 * an id found over xcb can be handed to a tool. The waiting methods poll against a timer and
 * return 0 or false when time runs out.
 */
#include "DesktopSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>
#include <unistd.h>
#include <xcb/xcb.h>

namespace velmor::test {

namespace {
void Sleep(int ms) {
    QThread::msleep(ms);
}
} // namespace

DesktopSession::DesktopSession() = default;

// velmor and openbox are clients of the X server, so the server ends last; stopped earlier, it
// would cut their display connection while they shut down. The runtime folder is the first member
// declared and so the last destroyed, which keeps it in place until the processes are gone.
DesktopSession::~DesktopSession() {
    if (connection_)
        xcb_disconnect(connection_);
    stop(velmor_);
    stop(windowManager_);
    stop(xserver_);
}

// Asks politely first and kills after 5 s, so one process can hold up teardown for about 10 s at
// most. A process that was never started counts as NotRunning and is skipped.
void DesktopSession::stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

QProcessEnvironment DesktopSession::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tests themselves run offscreen; what they start here is a real X client.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Replaces a DISPLAY inherited from the caller, so the tools and velmor reach this session's
    // server and not the developer's desktop. Empty until startXServer() has read the number.
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir_.path());
    // As root the browser engine starts only with its sandbox off, and only when asked.
    if (::geteuid() == 0)
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    return env;
}

bool DesktopSession::startXServer() {
    // -displayfd: the server picks a free display and writes its number to our stdout.
    xserver_.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!xserver_.waitForStarted(10000)) {
        QTest::qFail("Xvfb did not start (Debian package xvfb)", __FILE__, __LINE__);
        return false;
    }
    QElapsedTimer t;
    t.start();
    QByteArray out;
    // The number may arrive in pieces, so reading goes on until the newline: "10" followed by
    // "3\n" must give 103, not 10. Output is collected before the state check, so what a server
    // wrote just before exiting is still read.
    while (!out.contains('\n') && t.elapsed() < 30000) {
        xserver_.waitForReadyRead(1000);
        out += xserver_.readAllStandardOutput();
        if (xserver_.state() == QProcess::NotRunning)
            break;
    }
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (!ok) {
        QTest::qFail("Xvfb gave no display number", __FILE__, __LINE__);
        return false;
    }
    display_ = QStringLiteral(":%1").arg(number);
    connection_ = xcb_connect(display_.toLatin1().constData(), nullptr);
    // xcb_connect() returns an object even when it fails, so the error has to be asked for. The
    // failed connection stays in connection_ and the destructor releases it.
    if (xcb_connection_has_error(connection_)) {
        QTest::qFail("cannot connect to the test's own X server", __FILE__, __LINE__);
        return false;
    }
    return true;
}

bool DesktopSession::startWindowManager(const QString& rcXml) {
    QStringList args;
    if (!rcXml.isEmpty()) {
        const QString path = runtimeDir_.filePath(QStringLiteral("rc.xml"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(rcXml.toUtf8()) < 0)
            return false;
        // Closing flushes the buffered text to disk; openbox, started below, could otherwise read
        // an incomplete file.
        f.close();
        args << QStringLiteral("--config-file") << path;
    }
    windowManager_.setProcessEnvironment(environment());
    windowManager_.start(QStringLiteral("openbox"), args);
    if (!windowManager_.waitForStarted(10000)) {
        QTest::qFail("openbox did not start (Debian package openbox)", __FILE__, __LINE__);
        return false;
    }
    // It manages the screen once it has published its check window on the root.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000) {
        // xprop prints "window id # 0x..." once the property is set. Its messages for a missing
        // property or atom don't contain "window id", and a failed run gives "", so both lead to
        // another round.
        if (x(QStringLiteral("xprop"),
              {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QStringLiteral("window id")))
            return true;
        if (windowManager_.state() == QProcess::NotRunning)
            break;
        Sleep(50);
    }
    QTest::qFail("openbox did not take over the screen", __FILE__, __LINE__);
    return false;
}

qulonglong DesktopSession::startVelmor(const QStringList& extraEnvironment, bool keepErrors) {
    QProcessEnvironment env = environment();
    // Splits at the first '=' only, so "A=b=c" sets A to "b=c". These entries go in after the
    // session's own values and override them.
    for (const QString& e : extraEnvironment)
        env.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
    velmor_.setProcessEnvironment(env);
    // The channel mode has to be chosen before start(). With separate channels QProcess buffers
    // standard error until velmorErrors() reads it; forwarded, it goes straight to the test's own
    // standard error.
    velmor_.setProcessChannelMode(keepErrors ? QProcess::SeparateChannels
                                             : QProcess::ForwardedErrorChannel);
    velmor_.start(QStringLiteral(VELMOR_PATH), {});
    if (!velmor_.waitForStarted(10000)) {
        QTest::qFail("velmor did not start", __FILE__, __LINE__);
        return 0;
    }
    const qulonglong id = waitForVelmorWindow(60000);
    if (!id)
        QTest::qFail("velmor showed no window within 60 s", __FILE__, __LINE__);
    return id;
}

qulonglong DesktopSession::waitForVelmorWindow(int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs && velmor_.state() == QProcess::Running) {
        // Two or more matching windows don't end the wait; polling goes on until exactly one is
        // left.
        const QList<qulonglong> ids = velmorWindows();
        if (ids.size() == 1)
            return ids.first();
        Sleep(20);
    }
    return 0;
}

QString DesktopSession::x(const QString& program, const QStringList& args, int timeoutMs) {
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(program, args);
    // A tool that can't be started, runs too long, crashes or exits non-zero ends here. The caller
    // gets "", the same as from a successful tool that printed nothing.
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

namespace {
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    // The 0 is only_if_exists: the server creates an atom it doesn't know yet, so the result is
    // usable before any client has used the name. The reply is malloc'ed by xcb and freed by us.
    auto* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// Collects the reply to a request sent earlier. The bytes are copied before the reply is freed; a
// missing reply, as for a window destroyed meanwhile, gives an empty array.
QByteArray Property(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    auto* reply = xcb_get_property_reply(c, cookie, nullptr);
    QByteArray value;
    if (reply)
        value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    free(reply);
    return value;
}
} // namespace

QList<qulonglong> DesktopSession::velmorWindows() {
    QList<qulonglong> ids;
    if (!connection_)
        return ids;
    xcb_connection_t* c = connection_;
    static const QByteArray prefix("Velmor");
    const xcb_atom_t netName = Atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
    // The whole tree, level by level (under a window manager the clients sit inside frames);
    // every request of a level is sent before its replies are read.
    QList<xcb_window_t> level{xcb_setup_roots_iterator(xcb_get_setup(c)).data->root};
    while (!level.isEmpty()) {
        QList<xcb_query_tree_cookie_t> trees;
        QList<xcb_get_window_attributes_cookie_t> attributes;
        QList<xcb_get_property_cookie_t> netNames, names;
        for (xcb_window_t w : level) {
            trees << xcb_query_tree(c, w);
            attributes << xcb_get_window_attributes(c, w);
            // The length counts 32-bit units, so 64 reads up to 256 bytes of title, ample for a
            // prefix test. A property of another type than the one asked for comes back without a
            // value.
            netNames << xcb_get_property(c, 0, w, netName, utf8, 0, 64);
            names << xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 64);
        }
        QList<xcb_window_t> next;
        for (qsizetype i = 0; i < level.size(); ++i) {
            // A window can vanish between request and reply. Its replies are then null: it adds no
            // children, isn't viewable and is left out of the result.
            auto* tree = xcb_query_tree_reply(c, trees[i], nullptr);
            if (tree) {
                const xcb_window_t* children = xcb_query_tree_children(tree);
                for (int k = 0; k < xcb_query_tree_children_length(tree); ++k)
                    next << children[k];
            }
            free(tree);
            auto* attr = xcb_get_window_attributes_reply(c, attributes[i], nullptr);
            // Viewable means that the window and all its ancestors are mapped, so a window inside
            // an unmapped frame doesn't count.
            const bool viewable = attr && attr->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attr);
            const QByteArray title = Property(c, netNames[i]);
            const QByteArray legacy = Property(c, names[i]);
            // Either title is enough, since a client may set just one of the two properties.
            if (viewable && (title.startsWith(prefix) || legacy.startsWith(prefix)))
                ids << level[i];
        }
        level = next;
    }
    return ids;
}

QString DesktopSession::windowName(qulonglong id) {
    return x(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), QString::number(id)});
}

namespace {
// Reads the number after "name:" at the start of a line of xwininfo's output, so "  Width: 800"
// gives 800 for "Width". Without such a line the result is -1; when xwininfo fails, clientSize()
// therefore returns the invalid size (-1, -1).
int Field(const QString& text, const QString& name) {
    const QRegularExpression re(QStringLiteral("^\\s*%1:\\s*(-?\\d+)").arg(name),
                                QRegularExpression::MultilineOption);
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
} // namespace

QSize DesktopSession::clientSize(qulonglong id) {
    const QString info =
        x(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
    return {Field(info, QStringLiteral("Width")), Field(info, QStringLiteral("Height"))};
}

QMargins DesktopSession::frameExtents(qulonglong id) {
    const QString out = x(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id),
                                                    QStringLiteral("_NET_FRAME_EXTENTS")});
    // xprop lists left, right, top, bottom, while QMargins takes left, top, right, bottom, hence
    // the swapped captures below. "= 1, 2, 20, 5" becomes QMargins(1, 20, 2, 5).
    const QRegularExpression re(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)"));
    const auto m = re.match(out);
    if (!m.hasMatch())
        return {};
    // left, right, top, bottom
    return {m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(),
            m.captured(4).toInt()};
}

QSize DesktopSession::outerSize(qulonglong id) {
    // The window manager's frame: the client's ancestor that is a child of the root.
    if (!connection_)
        return {};
    xcb_window_t w = static_cast<xcb_window_t>(id);
    for (;;) {
        auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, w), nullptr);
        if (!tree)
            return {};
        // Without a reparenting window manager the client is itself a child of the root, so the
        // loop stops at once and the client's own geometry is measured.
        const bool top = tree->parent == tree->root;
        const xcb_window_t parent = tree->parent;
        free(tree);
        if (top)
            break;
        w = parent;
    }
    auto* g = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, w), nullptr);
    if (!g)
        return {};
    // X reports width and height without the border, which lies on both sides: a width of 800 with
    // a border of 1 is 802 outside.
    const QSize size(g->width + 2 * g->border_width, g->height + 2 * g->border_width);
    free(g);
    return size;
}

QPoint DesktopSession::clientPosition(qulonglong id) {
    const QString info =
        x(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
    return {Field(info, QStringLiteral("Absolute upper-left X")),
            Field(info, QStringLiteral("Absolute upper-left Y"))};
}

qulonglong DesktopSession::topmostClient() {
    const QString out = x(QStringLiteral("xprop"),
                          {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    // The property lists clients from bottom to top, so the last id is the topmost. "window id #
    // 0x1200003, 0x1400007" gives 0x1400007; base 16 accepts the 0x prefix. The last word of a
    // "not found." message isn't a number and gives 0.
    const QString last = out.section(QLatin1Char(' '), -1).trimmed();
    bool ok = false;
    const qulonglong id = last.toULongLong(&ok, 16);
    return ok ? id : 0;
}

bool DesktopSession::typeAddress(qulonglong id, QPoint box, const QString& address) {
    // Keys go where the pointer's click put the focus, as a user's would (XTEST, not events
    // sent to a window, which toolkits may ignore).
    const auto xdotool = [this](const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral("xdotool"), args);
        return p.waitForFinished(10000) && p.exitCode() == 0;
    };
    // Each step runs only if the one before succeeded, so nothing is typed after a failed click.
    // Ctrl+A selects the old text, which the typed address then replaces.
    return click(id, box.x(), box.y()) &&
           xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}) &&
           xdotool(
               {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), address}) &&
           xdotool({QStringLiteral("key"), QStringLiteral("Return")});
}

bool DesktopSession::click(qulonglong id, int x0, int y0) {
    // One xdotool call moves the pointer and clicks, in that order. With --window the coordinates
    // count from that window's upper-left corner, not the screen's.
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(id),
             QString::number(x0), QString::number(y0), QStringLiteral("click"),
             QStringLiteral("1")});
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

qulonglong DesktopSession::waitForClientSize(QSize size, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    // The check comes before the time test, so even a timeout of 0 looks once. xwininfo is started
    // only when exactly one window is found, sparing a process in the other rounds.
    do {
        const QList<qulonglong> ids = velmorWindows();
        if (ids.size() == 1 && clientSize(ids.first()) == size)
            return ids.first();
        Sleep(20);
    } while (t.elapsed() < timeoutMs);
    return 0;
}

bool DesktopSession::engineLibraryLoaded() const {
    // The maps file names each file mapped into the process, shared libraries included. It covers
    // velmor's own process, not its children; if it can't be opened, the answer is false.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(velmor_.processId()));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

bool DesktopSession::browserProcessRuns() const {
    const QString parent = QString::number(velmor_.processId());
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(proc.filePath(entry + QStringLiteral("/stat")));
        // Skips the folders in /proc that aren't processes, and processes that ended after the
        // listing was made.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...
        const QString line = QString::fromUtf8(stat.readAll());
        // The name in parentheses may itself hold spaces or ')', so fields are counted from the
        // last ')'. "812 (QtWebEngineProc) S 790 ..." leaves "S 790 ...", where index 1 is the
        // parent, 790.
        const int close = line.lastIndexOf(QLatin1Char(')'));
        const QStringList rest = line.mid(close + 2).split(QLatin1Char(' '));
        // Linux cuts this name to 15 characters, so "QtWebEngineProc" is all that shows of
        // QtWebEngineProcess. Only direct children of velmor match, not deeper descendants.
        if (rest.size() > 1 && rest.at(1) == parent &&
            line.contains(QStringLiteral("(QtWebEngineProc")))
            return true;
    }
    return false;
}

} // namespace velmor::test
