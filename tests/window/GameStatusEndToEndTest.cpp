// The status mark in the real window, through the platform's real backend, against the stand-in
// game on the X display: found when it starts, not found when it ends, refused for a window
// titled TKS whose process is not the game, and still found with a second game's window beside
// the first. A look never reads or writes the game, nor replaces the editors' attach. Needs an X
// display for the stand-in's window.

#include "link/GameLink.h"
#include "link/PlatformBackend.h"
#include "session/Session.h"
#include "support/SimGame.h"
#include "window/MainWindow.h"
#include "window/PlayerNotices.h"

#include <QAccessible>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <xcb/xcb.h>

using velmor::GameStatus;
using velmor::MainWindow;
using velmor::test::SimGame;
namespace st = velmor::notices::status;

namespace {

// The real backend, counting the memory accesses that go through it.
class CountingBackend final : public mdlvr::ProcessBackend {
public:
    std::vector<std::uint32_t> FindWindowProcesses(std::string_view title) override {
        return real_->FindWindowProcesses(title);
    }
    mdlvr::ProcessHandle OpenProcess(std::uint32_t pid) override { return real_->OpenProcess(pid); }
    bool ReadMemory(mdlvr::ProcessHandle h, std::uint32_t address, void* buffer,
                    std::size_t n) override {
        ++accesses;
        return real_->ReadMemory(h, address, buffer, n);
    }
    bool WriteMemory(mdlvr::ProcessHandle h, std::uint32_t address, const void* buffer,
                     std::size_t n) override {
        ++accesses;
        return real_->WriteMemory(h, address, buffer, n);
    }
    void CloseProcess(mdlvr::ProcessHandle h) override { real_->CloseProcess(h); }
    mdlvr::OpenRefusal LastOpenRefusal() const override { return real_->LastOpenRefusal(); }
    void ExplainRefusal(std::uint32_t pid) override { real_->ExplainRefusal(pid); }
    int accesses = 0;

private:
    std::unique_ptr<mdlvr::ProcessBackend> real_ = mdlvr::CreatePlatformBackend();
};

// A top-level window titled TKS made by this test's own process, which keeps no game.
class ImpostorWindow {
public:
    ImpostorWindow() {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_))
            return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 100, 60, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                            8, 3, "TKS");
        xcb_map_window(c_, window_);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }
    ~ImpostorWindow() { xcb_disconnect(c_); }
    bool made() const { return window_ != 0; }

private:
    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = 0;
};

QString Spoken(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

} // namespace

class GameStatusEndToEndTest : public QObject {
    Q_OBJECT

    SimGame sim_{{QStringLiteral("--seed"), QStringLiteral("5")}};
    CountingBackend backend_;
    velmor::Session session_{backend_};
    MainWindow window_{session_, QStringLiteral("about:blank")};

    // Looks at the game now and gives what the mark says.
    QString look() {
        session_.probeGame();
        return window_.statusMark()->text();
    }

private slots:
    void followsTheGame() {
        window_.Form_Load();
        QPushButton* mark = window_.statusMark();
        QCOMPARE(look(), st::NotFound);
        QCOMPARE(Spoken(mark), st::NotFoundSaid);

        QVERIFY(sim_.start());
        QCOMPARE(look(), st::Found);
        QCOMPARE(Spoken(mark), st::FoundSaid);

        // The editors' attach stays what it was through every look.
        QVERIFY(session_.link().AttachGame());
        const mdlvr::ProcessHandle attached = session_.link().gameProcess();
        const int accesses = backend_.accesses;

        // A second game's window beside the first: still found.
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(TKS_SIM_PATH), {QStringLiteral("--seed"), QStringLiteral("6")});
        QVERIFY(second.waitForStarted());
        // Its first line says its window is up.
        QVERIFY(second.waitForReadyRead(SimGame::StartTimeoutMs));
        QVERIFY(second.readLine().startsWith("ready"));
        QCOMPARE(look(), st::Found);
        sim_.kill();
        QCOMPARE(look(), st::Found);
        second.kill();
        second.waitForFinished();
        QTRY_COMPARE_WITH_TIMEOUT(look(), st::NotFound, 5000);
        QCOMPARE(Spoken(mark), st::NotFoundSaid);

        // A window titled TKS whose process keeps no game: refused, and why.
        {
            ImpostorWindow impostor;
            QVERIFY(impostor.made());
            QTRY_COMPARE_WITH_TIMEOUT(look(), st::Refused, 5000);
            QCOMPARE(session_.status().cause, mdlvr::OpenRefusal::NotTheGame);
            QCOMPARE(Spoken(mark), st::RefusedSaid);
            const QString why = velmor::notices::Refusal(mdlvr::OpenRefusal::NotTheGame,
                                                         velmor::notices::RefusalFactsHere());
            QCOMPARE(QAccessible::queryAccessibleInterface(mark)->text(QAccessible::Description),
                     why);
        }
        QTRY_COMPARE_WITH_TIMEOUT(look(), st::NotFound, 5000);

        // The game again: found, and the look about once a second notices it by itself.
        QVERIFY(sim_.start());
        QTRY_COMPARE_WITH_TIMEOUT(mark->text(), st::Found, 3000);
        // Beside it a window titled TKS that is not the game: the game is still the one found.
        {
            ImpostorWindow impostor;
            QVERIFY(impostor.made());
            QCOMPARE(look(), st::Found);
        }
        QCOMPARE(session_.link().gameProcess(), attached);
        QCOMPARE(backend_.accesses, accesses);
    }
};

QTEST_MAIN(GameStatusEndToEndTest)
#include "GameStatusEndToEndTest.moc"
