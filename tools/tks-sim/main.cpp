// tks-sim: the stand-in game for Linux. It maps the game's memory at its fixed addresses, seeds
// a save game there, shows a window titled "TKS" with a live view of the values an editor
// changes, and answers the line protocol of SimCore.h on standard input / standard output.
//
//   tks-sim [--seed N] [--drain] [--drain-interval MS] [--drain-step N] [--quit-on-eof]
//
// "ready <pid>" is printed once the window is on the screen; replies follow only after it.

#include "SimCore.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

struct Options {
    std::uint32_t seed = 1;
    bool drain = false;
    int drainInterval = 500;
    int drainStep = 25;
    bool quitOnEof = false;
};

void Usage(std::FILE* to) {
    std::fputs("usage: tks-sim [--seed N] [--drain] [--drain-interval MS] [--drain-step N] "
               "[--quit-on-eof]\n"
               "  --seed N             save game to seed (default 1)\n"
               "  --drain              lower the party's life from the start\n"
               "  --drain-interval MS  time between two drain steps (default 500)\n"
               "  --drain-step N       life lost per step (default 25)\n"
               "  --quit-on-eof        end when standard input is closed (for test drivers)\n",
               to);
}

bool ParseInt(const char* text, long lo, long hi, long& out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

// Takes this program's own options out of argv and leaves the rest for Qt. Exits on a bad one.
Options ParseOptions(int& argc, char** argv) {
    Options o;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](long lo, long hi) {
            long v = 0;
            if (i + 1 >= argc || !ParseInt(argv[i + 1], lo, hi, v)) {
                std::fprintf(stderr, "tks-sim: %s needs a number from %ld to %ld\n", arg.c_str(),
                             lo, hi);
                std::exit(2);
            }
            ++i;
            return v;
        };
        if (arg == "--seed")
            o.seed = static_cast<std::uint32_t>(value(0, 0xFFFFFFFFl));
        else if (arg == "--drain")
            o.drain = true;
        else if (arg == "--drain-interval")
            o.drainInterval = static_cast<int>(value(10, 3600000));
        else if (arg == "--drain-step")
            o.drainStep = static_cast<int>(value(1, 65535));
        else if (arg == "--quit-on-eof")
            o.quitOnEof = true;
        else if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            std::exit(0);
        } else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return o;
}

void Emit(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Reads protocol lines from standard input without blocking the window.
class CommandReader : public QObject {
public:
    CommandReader(tks::SimCore& core, bool quitOnEof, QObject* parent)
        : QObject(parent), core_(core), quitOnEof_(quitOnEof),
          notifier_(STDIN_FILENO, QSocketNotifier::Read, this) {
        notifier_.setEnabled(false);
        connect(&notifier_, &QSocketNotifier::activated, this, &CommandReader::readAvailable);
    }
    void start() { notifier_.setEnabled(true); }

private:
    void readAvailable() {
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (n <= 0) {
            // End of input: the window stays until it is closed, unless told otherwise.
            notifier_.setEnabled(false);
            if (quitOnEof_)
                QCoreApplication::quit();
            return;
        }
        pending_.append(chunk, static_cast<std::size_t>(n));
        std::size_t eol;
        while (!core_.quitRequested() && (eol = pending_.find('\n')) != std::string::npos) {
            const std::string line = pending_.substr(0, eol);
            pending_.erase(0, eol + 1);
            Emit(core_.Handle(line));
        }
        if (pending_.size() > 65536) { // a "line" this long is not a command
            pending_.clear();
            Emit("error line too long");
        }
        if (core_.quitRequested()) {
            notifier_.setEnabled(false);
            QCoreApplication::quit();
        }
    }

    tks::SimCore& core_;
    bool quitOnEof_;
    QSocketNotifier notifier_;
    std::string pending_;
};

// Prints "ready <pid>" and starts reading commands the first time the window is exposed, that
// is mapped on the X server with its title and pid already set.
class ReadyWatch : public QObject {
public:
    ReadyWatch(CommandReader& reader, QObject* parent) : QObject(parent), reader_(reader) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWindow*>(watched);
        if (!done_ && event->type() == QEvent::Expose && window && window->isExposed()) {
            done_ = true;
            Emit("ready " + std::to_string(::getpid()));
            reader_.start();
        }
        return false;
    }

private:
    CommandReader& reader_;
    bool done_ = false;
};

} // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);

    // The regions go in before Qt loads and allocates anything that could take their place.
    void* const wanted = reinterpret_cast<void*>(static_cast<std::uintptr_t>(tks::BaseAddress));
    void* const got = ::mmap(wanted, tks::MappedSize, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (got != wanted) {
        const int error = errno;
        std::fprintf(stderr, "tks-sim: cannot map the game's memory at 0x%X..0x%X: %s\n",
                     tks::BaseAddress, tks::BaseAddress + tks::MappedSize - 1,
                     got == MAP_FAILED ? std::strerror(error) : "the kernel placed it elsewhere");
        if (got != MAP_FAILED)
            ::munmap(got, tks::MappedSize);
        return 1;
    }
    auto* const base = static_cast<std::uint8_t*>(got);

    tks::SimCore core(base, [base](bool readOnly) {
        return ::mprotect(base, tks::MappedSize, readOnly ? PROT_READ : PROT_READ | PROT_WRITE) ==
               0;
    });
    core.Seed(options.seed);
    core.setDrainEnabled(options.drain);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tks-sim"));
    if (QApplication::arguments().size() > 1) {
        std::fprintf(stderr, "tks-sim: unknown argument %s\n",
                     qPrintable(QApplication::arguments().at(1)));
        Usage(stderr);
        return 2;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("TKS"));
    window.setObjectName(QStringLiteral("tks"));
    window.setStyleSheet(QStringLiteral("QWidget#tks { background: #1d2330; }"
                                        "QLabel { color: #e8e2cf; }"));
    auto* layout = new QVBoxLayout(&window);
    auto* header = new QLabel(
        QStringLiteral("TKS — stand-in game   pid %1   seed %2").arg(::getpid()).arg(options.seed));
    QFont headerFont = header->font();
    headerFont.setBold(true);
    header->setFont(headerFont);
    header->setStyleSheet(QStringLiteral("color: #f0c060;"));
    auto* view = new QLabel;
    view->setObjectName(QStringLiteral("liveView"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSize(11);
    view->setFont(mono);
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(header);
    layout->addWidget(view, 1);
    window.resize(560, 440);

    auto refresh = [&] { view->setText(QString::fromStdString(core.Summary(8))); };
    refresh();
    QTimer liveView;
    QObject::connect(&liveView, &QTimer::timeout, &window, refresh);
    liveView.start(250);

    QTimer drain;
    QObject::connect(&drain, &QTimer::timeout, &window,
                     [&core, step = options.drainStep] { core.DrainStep(step); });
    drain.start(options.drainInterval);

    CommandReader reader(core, options.quitOnEof, &app);
    ReadyWatch readyWatch(reader, &app);
    window.winId(); // creates the native window, so its expose events can be watched
    window.windowHandle()->installEventFilter(&readyWatch);
    window.show();

    return app.exec();
}
