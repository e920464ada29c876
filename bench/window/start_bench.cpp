// What starting Velmor costs, side by side in one run, in four arrangements:
//   plain   a plain Qt Widgets window of Velmor's size: the floor;
//   before  the window as it was: the browser engine's libraries linked into the program (their
//           start-up hook makes an OpenGL context at start), a hidden Qt Quick widget made the
//           window OpenGL-composited from its first frame, and the engine started after the
//           first paint to show the home page (a second binary, velmor_start_bench_before,
//           which links the engine as the program used to);
//   now     the window as it is: a plain window, the home page in the light view, the engine's
//           module loaded only when a web page is asked for (this binary links no engine);
//   velmor  the real program, started alone: its process tree's memory 5 s after start only;
//           with --program-before PATH, another build of it (say, of an earlier commit) likewise,
//           beside it in each round.
// Each measurement is a fresh process spawned by this program. It reports:
//   first paint   spawn to the first paint flushed to the X server (the mapped, drawn window);
//   memory        the proportional set size (PSS) of its whole process tree 5 s after start;
//   idle CPU      the CPU its process tree uses over 5 s with the attribute panel open, no hold;
//   hold CPU      the CPU its process tree uses during a protagonist hold against the running
//                 stand-in game (全能, 保存), over 10 s, in percent of one core;
//   first page    the time from asking for a web page to the page (the engine's error page for
//                 a port nobody listens on: a page all the same), and the tree's PSS 5 s later.
// Rounds interleave the arrangements, so a busy machine weighs on all of them alike; medians and
// ratios are printed. Needs an X display (DISPLAY) and the stand-in game (--sim PATH or built).

#include "attributes/AttributePanel.h"
#include "attributes/Holds.h"
#include "link/GameLink.h"
#include "link/PlatformBackend.h"
#include "session/Session.h"
#include "support/BenchSupport.h"
#include "support/ProcessCpu.h"
#include "web/EngineLoader.h"
#include "web/WebPanel.h"
#include "window/MainWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#ifdef VELMOR_BENCH_BEFORE
#include <QQuickWidget>
#include <QWebEngineView>
#endif

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using Nav = velmor::MainWindow::Nav;

namespace {

const char* const Arrangements[] = {"plain", "before", "now", "velmor"};

using velmor::bench::Median;
using velmor::bench::ProcessTree;
using velmor::bench::TreePssMiB;

// CPU seconds used so far by this process's tree, every thread of it.
double TreeCpuSeconds() {
    return double(velmor::bench::TreeCpuNs(::getpid())) / 1e9;
}

void Say(const char* format, double value) {
    std::printf(format, value);
    std::printf("\n");
    std::fflush(stdout);
}

// The child: one arrangement, its figures as lines on stdout.
int RunChild(int argc, char** argv, const std::string& arrangement) {
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // This program does not live beside velmor: the build's engine module.
    velmor::web::UseEngineModuleFolder(QStringLiteral(VELMOR_BENCH_ENGINE_MODULE_DIR));
    const QElapsedTimer sinceStart = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    QApplication app(argc, argv);
    auto backend = mdlvr::CreatePlatformBackend();
    velmor::Session session(*backend);
    std::unique_ptr<QWidget> plain;
    std::unique_ptr<velmor::MainWindow> window;
    QWidget* shown = nullptr;
    if (arrangement == "plain") {
        plain = std::make_unique<QWidget>();
        plain->setFixedSize(394, 242);
        new QLabel(QStringLiteral("Velmor修改器"), plain.get());
        shown = plain.get();
    } else {
        // As the program makes it: the hidden panels after the first paint.
        window = std::make_unique<velmor::MainWindow>(session, QStringLiteral("qrc:/web/home.html"),
                                                      nullptr,
                                                      velmor::MainWindow::Panels::AfterFirstPaint);
        shown = window.get();
#ifdef VELMOR_BENCH_BEFORE
        // A hidden widget of the engine's kind settled the window's kind before the first show.
        auto* surfaceKind = new QQuickWidget(window.get());
        surfaceKind->hide();
#endif
    }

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
    watch.window = shown;
    watch.onFlushed = [&] {
        painted = true;
        // The program has no such filter: it would weigh on every event of the hold.
        QTimer::singleShot(0, [&] { app.removeEventFilter(&watch); });
        std::printf("painted\n");
        std::fflush(stdout);
#ifdef VELMOR_BENCH_BEFORE
        // As it was: the engine started after the first paint to load the home page.
        QTimer::singleShot(0, [&] {
            qobject_cast<QWebEngineView*>(window->webPanel()->WebBrowser1())
                ->load(QUrl(QStringLiteral("qrc:/web/home.html")));
        });
#endif
    };
    app.installEventFilter(&watch);

    // 5 s after start: memory. Then the hold and the first web page.
    QTimer::singleShot(std::max<qint64>(0, 5000 - sinceStart.elapsed()), [&] {
        Say("pss %.1f", TreePssMiB(::getpid()));
        if (!window) {
            app.quit();
            return;
        }
        window->navButton(Nav::Attributes)->click();
        window->attributePanel()->presetButton()->click();
        // The same window idle first, the attribute panel open: what the hold adds shows beside it.
        const double idleFrom = TreeCpuSeconds();
        QTimer::singleShot(5000, [&, idleFrom] {
            Say("idlecpu %.2f", (TreeCpuSeconds() - idleFrom) / 5.0 * 100.0);
            window->attributePanel()->saveButton(0)->click();
            const double cpuBefore = TreeCpuSeconds();
            QTimer::singleShot(10000, [&, cpuBefore] {
                Say("holdcpu %.2f", (TreeCpuSeconds() - cpuBefore) / 10.0 * 100.0);
                window->session().holds().StopAllHolds();
                window->navButton(Nav::Web)->click();
                velmor::WebPanel* web = window->webPanel();
                web->addressBox()->setEditText(QStringLiteral("http://127.0.0.1:1/"));
                auto* asked = new QElapsedTimer;
                asked->start();
                web->Command1_Click();
                if (!web->hasBrowser()) {
                    std::fprintf(stderr, "no browser for the web page\n");
                    app.exit(1);
                    return;
                }
                // Told by the signal's name (this binary does not link the engine), through a
                // timer.
                auto* finished = new QTimer(&app);
                finished->setSingleShot(true);
                finished->setInterval(0);
                QObject::connect(web->WebBrowser1(), SIGNAL(loadFinished(bool)), finished,
                                 SLOT(start()));
                QObject::connect(finished, &QTimer::timeout, &app, [&, asked] {
                    static bool once = false;
                    if (once)
                        return;
                    once = true;
                    Say("pagems %.1f", double(asked->elapsed()));
                    QTimer::singleShot(5000, [&] {
                        Say("pagepss %.1f", TreePssMiB(::getpid()));
                        app.quit();
                    });
                });
            });
        });
    });
    QTimer::singleShot(90000, [&] { app.exit(1); });
    if (window)
        window->Form_Load();
    else
        shown->show();
    const int code = app.exec();
    return painted ? code : 1;
}

using Figures = std::map<std::string, double>;

// Another build of the program to measure beside this one (--program-before PATH), or none.
std::string programBefore;

// A real program, started alone: its tree's memory 5 s after the spawn.
Figures SpawnProgram(const char* program) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (::geteuid() == 0)
            ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
        ::execl(program, program, nullptr);
        ::_exit(127);
    }
    ::usleep(5000 * 1000);
    Figures f;
    f["pss"] = TreePssMiB(pid);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return f;
}

Figures Spawn(const std::string& self, const std::string& arrangement) {
    if (arrangement == "velmor")
        return SpawnProgram(VELMOR_PROGRAM);
    if (arrangement == "velmor-before")
        return SpawnProgram(programBefore.c_str());
    // The window as it was lives in a binary of its own, which links the engine.
    const std::string binary =
        arrangement == "before" ? self.substr(0, self.rfind('/') + 1) + "velmor_start_bench_before"
                                : self;
    int out[2];
    if (::pipe(out) != 0)
        std::exit(2);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        ::execl(binary.c_str(), binary.c_str(), "--child", arrangement.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(out[1]);
    FILE* in = ::fdopen(out[0], "r");
    Figures f;
    char line[256];
    while (std::fgets(line, sizeof line, in)) {
        if (std::strcmp(line, "painted\n") == 0)
            f["paintms"] =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
        else {
            char name[32];
            double value = 0;
            if (std::sscanf(line, "%31s %lf", name, &value) == 2)
                f[name] = value;
        }
    }
    std::fclose(in);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!f.count("paintms") || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "velmor_start_bench: the %s run did not finish cleanly\n",
                     arrangement.c_str());
        velmor::bench::StopSim();
        std::exit(1);
    }
    return f;
}

// Waits until every process a measurement left behind has ended (the engine's helpers outlive
// their window by a moment; this program is their subreaper), then a second more, so that the
// next measurement starts on a quiet machine and is not charged for the last one's ending.
void Settle(pid_t sim) {
    for (int tries = 0; tries < 200; ++tries) {
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        std::set<pid_t> left = ProcessTree(::getpid());
        left.erase(::getpid());
        for (pid_t p : ProcessTree(sim))
            left.erase(p);
        if (left.empty())
            break;
        ::usleep(50 * 1000);
    }
    ::usleep(1000 * 1000);
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argc, argv, argv[2]);

    const std::string sim = velmor::bench::TakeSimPath(argc, argv);
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--program-before") == 0 && i + 1 < argc)
            programBefore = argv[++i];
        else {
            std::fprintf(stderr,
                         "usage: %s [--rounds N] [--sim PATH] [--program-before VELMOR]   (needs "
                         "an X display)\n",
                         argv[0]);
            return 2;
        }
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "velmor_start_bench: needs an X display (DISPLAY is not set)\n");
        return 2;
    }
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return 2;
    self[n] = '\0';
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t simPid = velmor::bench::StartSim(sim);

    std::map<std::string, std::map<std::string, std::vector<double>>> all;
    for (int r = 0; r < rounds; ++r) {
        std::vector<std::string> arrangements(std::begin(Arrangements), std::end(Arrangements));
        if (!programBefore.empty())
            arrangements.push_back("velmor-before");
        for (const std::string& arrangement : arrangements) {
            const char* a = arrangement.c_str();
            const Figures f = Spawn(self, a);
            Settle(simPid);
            std::printf("round %d  %-6s", r + 1, a);
            for (const auto& [name, value] : f) {
                all[a][name].push_back(value);
                std::printf("  %s %.*f", name.c_str(),
                            name.find("cpu") != std::string::npos ? 2 : 1, value);
            }
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    velmor::bench::StopSim();

    const auto med = [&](const char* a, const char* name) { return Median(all[a][name]); };
    std::printf(
        "\nmedians        first paint ms   PSS MiB   idle CPU %%   hold CPU %%   first page ms   "
        "PSS after MiB\n");
    for (const char* a : {"plain", "before", "now"})
        std::printf("%-8s %18.1f %9.1f %12.2f %12.2f %15.1f %15.1f\n", a, med(a, "paintms"),
                    med(a, "pss"), med(a, "idlecpu"), med(a, "holdcpu"), med(a, "pagems"),
                    med(a, "pagepss"));
    std::printf("velmor alone, PSS 5 s after start: %.1f MiB\n", med("velmor", "pss"));
    if (!programBefore.empty())
        std::printf("%s alone, PSS 5 s after start: %.1f MiB (this velmor / it: %.2f)\n",
                    programBefore.c_str(), med("velmor-before", "pss"),
                    med("velmor", "pss") / med("velmor-before", "pss"));
    std::printf("\nfirst paint, now / plain:     %.2f\n",
                med("now", "paintms") / med("plain", "paintms"));
    std::printf("first paint, before / plain:  %.2f\n",
                med("before", "paintms") / med("plain", "paintms"));
    std::printf("memory 5 s after start, before / now:  %.2f\n",
                med("before", "pss") / med("now", "pss"));
    std::printf("hold CPU, before / now:  %.2f\n",
                med("before", "holdcpu") / std::max(0.01, med("now", "holdcpu")));
    return 0;
}
