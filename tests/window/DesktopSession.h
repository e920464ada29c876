#pragma once
// An X server of the test's own (Xvfb), optionally a window manager on it (openbox), and the
// real velmor binary on it, driven from outside the way a user would: xdotool to find, read
// and click windows, xwininfo and xprop for sizes and frames. Every wait is bounded; a step
// that fails records the reason with QTest and leaves the session broken, so the caller's
// next check ends the test.

#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

struct xcb_connection_t;

namespace velmor::test {

class DesktopSession {
public:
    DesktopSession();
    ~DesktopSession(); // ends velmor, the window manager and the X server, in that order

    // Starts Xvfb on a free display. False when it did not start.
    bool startXServer();
    // Starts openbox with the given configuration text (empty: its defaults) and waits until it
    // manages the screen.
    bool startWindowManager(const QString& rcXml = {});
    // Starts velmor and waits for its one visible window; gives its id (0 on failure).
    // `extraEnvironment` ("NAME=value") is added to what velmor gets; with `keepErrors` its
    // standard error is kept for velmorErrors() instead of passed on.
    qulonglong startVelmor(const QStringList& extraEnvironment = {}, bool keepErrors = false);
    QString velmorErrors() { return QString::fromUtf8(velmor_.readAllStandardError()); }

    // Runs an X tool on the session's display; gives its standard output, trimmed ("" when it
    // failed).
    QString x(const QString& program, const QStringList& args, int timeoutMs = 10000);
    // The ids of the viewable windows whose title starts with "Velmor", asked of the X server
    // directly (a few milliseconds, so it can be polled every 20 ms).
    QList<qulonglong> velmorWindows();
    // Waits for exactly one such window; gives its id (0 when there was none in time).
    qulonglong waitForVelmorWindow(int timeoutMs = 10000);
    QString windowName(qulonglong id);
    // The client area's size, from the X server.
    QSize clientSize(qulonglong id);
    // The window manager's frame around the client: left, right, top, bottom
    // (_NET_FRAME_EXTENTS); null when there is none.
    QMargins frameExtents(qulonglong id);
    // The outer size: the window manager's frame window around the client, border included.
    QSize outerSize(qulonglong id);
    // Where the client area sits on the screen.
    QPoint clientPosition(qulonglong id);
    // The client window the window manager stacks on top of all others; 0 without a manager.
    qulonglong topmostClient();
    // Clicks the address box at `box`, replaces its text with `address` and presses Enter.
    bool typeAddress(qulonglong id, QPoint box, const QString& address);
    // A left click at (x, y) of the client area.
    bool click(qulonglong id, int x, int y);
    // Polls every 20 ms until the one visible Velmor window has the client size `size`; gives
    // its id, or 0 when `timeoutMs` passed first.
    qulonglong waitForClientSize(QSize size, int timeoutMs = 10000);

    QProcess& velmor() { return velmor_; }
    // What velmor gets: this session's display and runtime folder (another velmor started with
    // it is a second start of the same user on the same desktop).
    QProcessEnvironment environment() const;
    QString runtimeDir() const { return runtimeDir_.path(); }
    xcb_connection_t* connection() const { return connection_; }
    // Whether a browser process of the engine runs below velmor.
    bool browserProcessRuns() const;
    // Whether Velmor's own process has the browser engine's library in its memory.
    bool engineLibraryLoaded() const;

private:
    static void stop(QProcess& p);

    QTemporaryDir runtimeDir_;
    xcb_connection_t* connection_ = nullptr;
    QString display_;
    QProcess xserver_, windowManager_, velmor_;
};

} // namespace velmor::test
