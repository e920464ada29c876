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
    const tks::ParsedOptions parsed = tks::ParseOptions(argc, argv);
    if (parsed.help) {
        std::fputs(tks::Usage("tks-sim").c_str(), stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tks-sim: %s\n%s", parsed.error.c_str(),
                     tks::Usage("tks-sim").c_str());
        return 2;
    }
    const tks::Options& options = parsed.options;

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

    tks::SimCore core(
        base,
        [base](bool readOnly) {
            return ::mprotect(base, tks::MappedSize,
                              readOnly ? PROT_READ : PROT_READ | PROT_WRITE) == 0;
        },
        [base](std::uint32_t address, std::uint32_t size, bool read, bool write) {
            return ::mprotect(base + (address - tks::BaseAddress), size,
                              (read ? PROT_READ : 0) | (write ? PROT_WRITE : 0)) == 0;
        });
    core.Seed(options.seed);
    core.setDrainEnabled(options.drain);

    // Qt gets the arguments that are not the stand-in's own.
    std::vector<char*> qtArgv{argv[0]};
    for (int i : parsed.otherArgs)
        qtArgv.push_back(argv[i]);
    int qtArgc = static_cast<int>(qtArgv.size());
    qtArgv.push_back(nullptr);
    QApplication app(qtArgc, qtArgv.data());
    QApplication::setApplicationName(QStringLiteral("tks-sim"));
    if (QApplication::arguments().size() > 1) {
        std::fprintf(stderr, "tks-sim: unknown argument %s\n",
                     qPrintable(QApplication::arguments().at(1)));
        std::fputs(tks::Usage("tks-sim").c_str(), stderr);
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
