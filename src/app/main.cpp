#include "CommandLine.h"
#include "SingleInstance.h"
#include "hotkeys/GlobalHotkeys.h"
#include "hotkeys/HotkeyHelp.h"
#include "link/PlatformBackend.h"
#include "session/Session.h"
#include "window/MainWindow.h"
#include "window/UndoControl.h"

#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>

#ifndef _WIN32
#include "GameStarter.h"
#include "RuntimeDir.h"
#include "WindowHandover.h"
#endif

using mdlvr::Fail;

int main(int argc, char* argv[]) {
#ifndef _WIN32
    // Before anything else, Qt above all: nothing may load with rights the user lacks.
    if (const std::string refusal = mdlvr::ElevatedStartRefusal(); !refusal.empty())
        return Fail(refusal, 1);
#endif
    const mdlvr::CommandLine line = mdlvr::ParseCommandLine(argc, argv);
    if (const std::optional<int> code = mdlvr::AnswerCommandLine(line, velmor::hotkeys::HelpText()))
        return *code;
#ifndef _WIN32
    // Linux: the velmor launcher has started the game of --run and, under sudo or pkexec, split
    // off the root link service; what it hands over comes first.
    mdlvr::Handover handover = mdlvr::TakeHandover();
    if (!handover.error.empty())
        return Fail(handover.error, 1);
    if (!line.game.empty())
        return Fail("velmor: --run is for the velmor command, which starts the window itself", 2);
    mdlvr::StartedGame& game = handover.game;
    // The browser's sandbox is never switched off here: as root the web panel shows a notice
    // instead of pages, unless the user set QTWEBENGINE_DISABLE_SANDBOX=1 deliberately.
    mdlvr::GiveRuntimeDir();
#else
    if (!line.game.empty())
        return Fail("velmor: --run is for Linux; on Windows Velmor reaches the game as it is", 2);
#endif
    // One Velmor per user: a second start brings the first one's window forward and ends.
    const mdlvr::InstanceLock instance = mdlvr::TakeInstanceLock();
    if (!instance.held()) {
        const bool raised = mdlvr::RaiseRunningVelmor();
        return Fail(mdlvr::AlreadyRunsRaised(raised), raised ? 0 : 1);
    }

    int qtArgc = line.qtArgc;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmor"));
    for (const QString& unknown : QApplication::arguments().mid(1))
        std::fprintf(stderr, "velmor: ignoring unknown argument %s (see velmor --help)\n",
                     qPrintable(unknown));
#ifndef _WIN32
    auto backend = mdlvr::WindowBackend(handover, line.display);
#else
    auto backend = mdlvr::CreatePlatformBackend(line.display);
#endif
    velmor::Session session(*backend);
    velmor::MainWindow window(session, QStringLiteral(VELMOR_HOME_PAGE_URL), nullptr,
                              velmor::MainWindow::Panels::AfterFirstPaint);
    // The keys are grabbed on the X server the game's window is looked for on.
    using velmor::hotkeys::Hotkey;
    const auto keys = velmor::hotkeys::StartGlobalHotkeys(
        line.display,
        [&session, &window](Hotkey key) {
            if (key == Hotkey::HoldAgain)
                session.holdAgain();
            else if (key == Hotkey::StopAll)
                session.stopAllHolds();
            else
                window.undo()->undo();
        },
        mdlvr::WriteErrorLine);
#ifndef _WIN32
    // The game ending leaves Velmor open; its exit status is collected so it leaves no zombie.
    game.whenEnded = [&session](const mdlvr::GameEnd& end) {
        session.gameHasEnded(end.bySignal, end.number, end.soon);
    };
    if (game.pidfd >= 0) {
        auto* reaper = new QSocketNotifier(game.pidfd, QSocketNotifier::Read, &app);
        QObject::connect(reaper, &QSocketNotifier::activated, reaper, [reaper, &game] {
            reaper->setEnabled(false);
            if (!mdlvr::ReapGame(game))
                reaper->setEnabled(true);
        });
    }
    mdlvr::RaiseListener raises;
    if (raises.Listen()) {
        auto* asked = new QSocketNotifier(raises.fd(), QSocketNotifier::Read, &app);
        QObject::connect(asked, &QSocketNotifier::activated, &window, [&raises, &window] {
            if (raises.Answer())
                window.bringToFront();
        });
    }
#endif
    window.Form_Load();
    return app.exec();
}
