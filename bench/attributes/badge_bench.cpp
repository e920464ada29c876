// The memory a hold's badge takes as its count goes down, measured side by side in one run: the
// attribute panel's person button (its pictures made once per look, the count painted over them)
// and a plain button given a new icon at every change (how the badges were drawn before). Each
// counts down from 50 to 1 again and again, repainted and shown at every change; the program
// prints how much the process grew between the first and the last change.
//   velmor_badge_bench [--changes N]     (N changes each, 3000 by default: 50 min of one hold)

#include "attributes/PersonButton.h"
#include "ui/Pictures.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

long ResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Grows the process by what `change(seconds)` keeps, over `changes` changes: the resident size
// after the first full count down from 50, and after the last change.
std::pair<long, long> Measure(QWidget& button, const std::function<void(int)>& change,
                              int changes) {
    auto run = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            change(50 - i % 50);
            button.repaint();
            QCoreApplication::processEvents();
        }
    };
    run(0, 50);
    const long first = ResidentKb();
    run(50, changes);
    return {first, ResidentKb()};
}

} // namespace

int main(int argc, char** argv) {
    int changes = 3000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--changes") == 0)
            changes = std::max(100, std::atoi(argv[i + 1]));
    QApplication app(argc, argv);

    QWidget host;
    host.resize(200, 80);
    auto* person = new velmor::PersonButton(0, &host);
    person->setGeometry(10, 10, 57, 25);
    auto* plain = new QPushButton(&host);
    plain->setGeometry(80, 10, 57, 25);
    plain->setIconSize(QSize(60, 26));
    host.show();
    QCoreApplication::processEvents();

    const auto [personFirst, personLast] = Measure(
        *person, [&](int s) { person->setHoldSeconds(s); }, changes);
    const auto [plainFirst, plainLast] = Measure(
        *plain, [&](int s) { plain->setIcon(velmor::pictures::PersonIcon(0, s)); }, changes);
    std::printf("%d badge changes each (%d min of one hold)\n", changes, changes / 60);
    std::printf("person button (pictures made once):  %+ld kB\n", personLast - personFirst);
    std::printf("plain button, a new icon each change: %+ld kB\n", plainLast - plainFirst);
    return 0;
}
