// Time from starting the program to the main window's first paint, in three arrangements:
//   raster   the window as it was: its native window made for plain drawing; the browser,
//            created after the first paint, makes Qt destroy and re-create it;
//   settled  the window as it is: its native window made for the browser's kind of drawing
//            before the first show, so the browser joins it later without a new native window;
//   browser  the settled window with the browser engine started (the home page loading)
//            before the first show: what the first paint would cost if it waited for it.
// Each measurement is a fresh process (the engine and the graphics context start once per
// process), spawned by this program, timed from the spawn to the line the child prints right
// after its first paint has been flushed. The child then waits for the home page and reports
// whether its native window was re-created meanwhile. Rounds interleave the arrangements, so
// a busy machine weighs on all of them alike; the medians and their ratios are printed.

#include "link/GameLink.h"
#include "window/MainWindow.h"
#include "link/PlatformBackend.h"
#include "web/WebPanel.h"

#include <QApplication>
#include <QQuickWidget>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const Arrangements[] = {"raster", "settled", "browser"};

// The child: builds the window in one arrangement and reports on stdout.
int RunChild(int argc, char** argv, const std::string& arrangement) {
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    auto backend = mdlvr::CreatePlatformBackend();
    mdlvr::GameLink link(*backend);
    velmor::MainWindow window(link, QStringLiteral(VELMOR_HOME_PAGE_URL));
    if (arrangement == "raster") {
        auto* surfaceKind = window.findChild<QQuickWidget*>(QStringLiteral("surfaceKind"));
        if (!surfaceKind) {
            std::fprintf(stderr, "the window has no widget named surfaceKind to take away\n");
            return 1;
        }
        delete surfaceKind;
    }
    else if (arrangement == "browser")
        window.farwy->LoadHomePage();

    // An application-wide filter hands the native window's expose and update events on at
    // once and reports right after the one in which the window painted: its flush to the
    // screen, where a graphics context is made if the window needs one, happens inside it.
    WId firstId = 0;
    bool painted = false;
    struct PaintWatch : QObject {
        QWidget* window = nullptr;
        std::function<void()> onFlushed;
        bool sawPaint = false;
        bool eventFilter(QObject* watched, QEvent* e) override {
            if (!onFlushed)
                return false;
            if (watched == window && e->type() == QEvent::Paint)
                sawPaint = true;
            if (watched->isWindowType() &&
                (e->type() == QEvent::Expose || e->type() == QEvent::UpdateRequest)) {
                watched->event(e);
                if (sawPaint) {
                    auto f = std::move(onFlushed);
                    onFlushed = nullptr;
                    f();
                }
                return true;
            }
            return false;
        }
    } watch;
    watch.window = &window;
    watch.onFlushed = [&] {
        painted = true;
        firstId = window.internalWinId();
        std::printf("painted\n");
        std::fflush(stdout);
    };
    app.installEventFilter(&watch);

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!painted || !window.farwy->hasBrowser())
            return;
        // Once the home page is in, the browser has joined the window.
        QObject::connect(window.farwy->WebBrowser1(), &QWebEngineView::loadFinished, [&] {
            QTimer::singleShot(200, [&] {
                std::printf("recreated %s\n", window.internalWinId() != firstId ? "yes" : "no");
                std::fflush(stdout);
                app.quit();
            });
        });
        poll.stop();
    });
    poll.start(10);
    QTimer::singleShot(30000, [&] {
        std::printf("recreated unknown (no page within 30 s)\n");
        app.quit();
    });
    window.Form_Load();
    return app.exec();
}

struct Sample {
    double ms = 0;
    std::string recreated;
};

Sample Spawn(const std::string& self, const std::string& arrangement) {
    int out[2];
    if (::pipe(out) != 0)
        std::exit(2);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        ::execl(self.c_str(), self.c_str(), "--child", arrangement.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(out[1]);
    FILE* in = ::fdopen(out[0], "r");
    Sample s;
    char line[256];
    while (std::fgets(line, sizeof line, in)) {
        if (std::strcmp(line, "painted\n") == 0)
            s.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                              start)
                       .count();
        else if (std::strncmp(line, "recreated ", 10) == 0)
            s.recreated.assign(line + 10, std::strcspn(line + 10, "\n"));
    }
    std::fclose(in);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (s.ms == 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "velmor_first_paint_bench: the %s window did not paint or exit cleanly\n",
                     arrangement.c_str());
        std::exit(1);
    }
    return s;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argc, argv, argv[2]);

    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--rounds N]   (needs an X display)\n", argv[0]);
            return 2;
        }
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "velmor_first_paint_bench: needs an X display (DISPLAY is not set)\n");
        return 2;
    }
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return 2;
    self[n] = '\0';

    std::map<std::string, std::vector<double>> times;
    std::map<std::string, std::map<std::string, int>> recreated;
    for (int r = 0; r < rounds; ++r) {
        for (const char* a : Arrangements) {
            const Sample s = Spawn(self, a);
            times[a].push_back(s.ms);
            ++recreated[a][s.recreated];
            std::printf("round %d  %-8s first paint %8.1f ms  native window re-created: %s\n",
                        r + 1, a, s.ms, s.recreated.c_str());
            std::fflush(stdout);
        }
    }
    std::printf("\n%-8s %14s  %s\n", "", "median (ms)", "native window re-created");
    for (const char* a : Arrangements) {
        std::string counts;
        for (const auto& [answer, count] : recreated[a])
            counts += answer + " x" + std::to_string(count) + "  ";
        std::printf("%-8s %14.1f  %s\n", a, Median(times[a]), counts.c_str());
    }
    const double raster = Median(times["raster"]);
    std::printf("\nfirst paint, settled / raster: %.2f\n", Median(times["settled"]) / raster);
    std::printf("first paint, browser / raster: %.2f\n", Median(times["browser"]) / raster);
    return 0;
}
