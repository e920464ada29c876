// The global keys on a real X server, pressed with xdotool while the stand-in game's window has
// the keyboard: Ctrl+Alt+H holds the saved life again while the game drains it, Ctrl+Alt+S lets
// it go, Ctrl+Alt+Z takes a save back in the game; lock keys make no difference; a key held down
// acts once; the keys follow a change of the keyboard mapping. With a key taken by another program
// first, Velmor says so once, goes on, and the other key works. The panel runs offscreen; the keys
// and the game need an X display.

#include "attributes/AttributePanel.h"
#include "attributes/Holds.h"
#include "data/StatusCaptions.h"
#include "hotkeys/GlobalHotkeys.h"
#include "hotkeys/X11Hotkeys.h"
#include "items/ItemPanel.h"
#include "link/GameLink.h"
#include "link/LinuxProcessBackend.h"
#include "link/MemoryLayout.h"
#include "support/SimGame.h"
#include "team/TeamPanel.h"
#include "tks-sim/GameAddresses.h"
#include "ui/TypedLengthEdit.h"
#include "window/UndoControl.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

using namespace velmor;
using velmor::hotkeys::Hotkey;
using velmor::hotkeys::X11Hotkeys;
using velmor::test::SimGame;
namespace L = mdlvr::layout;

namespace {

// Runs xdotool with `args`; true when it succeeded.
bool Xdo(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0) {
        qWarning("xdotool %s: %s", qPrintable(args.join(' ')),
                 p.readAllStandardError().constData());
        return false;
    }
    return true;
}

// A helper program holding Ctrl+Alt+<letter>.
struct Grabber {
    QProcess process;
    explicit Grabber(const char* letter) {
        process.start(QStringLiteral(KEY_GRABBER_PATH), {QLatin1String(letter)});
    }
    ~Grabber() {
        process.closeWriteChannel();
        if (!process.waitForFinished(3000))
            process.kill();
        process.waitForFinished(3000);
    }
    QByteArray line() {
        if (!process.canReadLine())
            process.waitForReadyRead(5000);
        return process.readLine().trimmed();
    }
};

// Changes keys of the server's keyboard mapping, and puts them back as they were when it ends.
class KeyboardMapping {
public:
    KeyboardMapping() : c_(xcb_connect(nullptr, nullptr)) {
        if (!xcb_connection_has_error(c_))
            symbols_ = xcb_key_symbols_alloc(c_);
    }
    ~KeyboardMapping() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            set(it->first, it->second);
        sync();
        if (symbols_)
            xcb_key_symbols_free(symbols_);
        xcb_disconnect(c_);
    }
    bool usable() const { return symbols_ != nullptr; }
    xcb_keycode_t keyOf(xcb_keysym_t sym) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, sym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        free(codes);
        return code;
    }
    // The highest key with nothing on it.
    xcb_keycode_t spareKey() {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        for (int k = setup->max_keycode; k > setup->min_keycode; --k)
            if (xcb_key_symbols_get_keysym(symbols_, static_cast<xcb_keycode_t>(k), 0) == 0)
                return static_cast<xcb_keycode_t>(k);
        return 0;
    }
    // Puts `sym` (0: nothing) on key `code`, lower and upper case alike.
    void put(xcb_keycode_t code, xcb_keysym_t sym) {
        // The whole row as it was, every group and level.
        xcb_get_keyboard_mapping_reply_t* row =
            xcb_get_keyboard_mapping_reply(c_, xcb_get_keyboard_mapping(c_, code, 1), nullptr);
        if (!row)
            return;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(row);
        saved_.emplace_back(code, std::vector<xcb_keysym_t>(syms, syms + row->keysyms_per_keycode));
        free(row);
        set(code, {sym, sym});
        sync();
    }

private:
    void set(xcb_keycode_t code, const std::vector<xcb_keysym_t>& syms) {
        xcb_change_keyboard_mapping(c_, 1, code, static_cast<std::uint8_t>(syms.size()),
                                    syms.data());
    }
    void sync() { free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
    xcb_connection_t* c_;
    xcb_key_symbols_t* symbols_ = nullptr;
    std::vector<std::pair<xcb_keycode_t, std::vector<xcb_keysym_t>>> saved_;
};

} // namespace

class HotkeysEndToEnd : public QObject {
    Q_OBJECT

    SimGame sim{{QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("--drain")}};
    mdlvr::LinuxProcessBackend backend;
    mdlvr::GameLink link{backend};
    std::unique_ptr<Holds> holds;
    std::unique_ptr<QWidget> host;
    AttributePanel* panel = nullptr;
    std::unique_ptr<UndoControl> undo;
    std::unique_ptr<X11Hotkeys> keys;
    QStringList said;      // the keys' diagnostics
    QList<Hotkey> presses; // the keys' calls, in order

    const std::uint32_t life = L::RecordField(0, L::Field::LifeCur);

    void startKeys() { startKeysOn(std::string()); }
    void startKeysOn(const std::string& display) {
        keys.reset();
        said.clear();
        presses.clear();
        keys = std::make_unique<X11Hotkeys>(
            display,
            [this](Hotkey k) {
                presses << k;
                switch (k) {
                case Hotkey::HoldAgain:
                    holds->HoldAgain();
                    break;
                case Hotkey::StopAll:
                    holds->StopAllHolds();
                    break;
                case Hotkey::Undo:
                    undo->undo();
                    break;
                }
            },
            [this](const std::string& line) { said << QString::fromStdString(line); });
    }
    void drain(bool on) {
        QCOMPARE(sim.command(on ? QStringLiteral("drain on") : QStringLiteral("drain off")),
                 QStringLiteral("ok"));
    }
    // Lowest and latest life while the event loop runs for `ms`.
    std::pair<std::uint32_t, std::uint32_t> watchLife(int ms) {
        std::uint32_t lowest = 0xFFFF, latest = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QTest::qWait(40);
            latest = sim.get(life, 2);
            lowest = std::min(lowest, latest);
        }
        return {lowest, latest};
    }
    // Presses keys with the stand-in game's window focused, as a player would. The keys are the X
    // server's own (XTEST), which the grab on the root window takes wherever the focus lies: so
    // the focus is asked for, and whether it came is no part of the verdict.
    bool press(const char* keys) {
        Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
             QStringLiteral("^TKS$"), QStringLiteral("windowfocus")});
        return Xdo({QStringLiteral("key"), QLatin1String(keys)});
    }
    void saveHeldLife() {
        panel->presetButton()->click();
        panel->saveButton(0)->click();
        QVERIFY(holds->tick(0)->isActive());
    }

private slots:
    void initTestCase() {
        QVERIFY(sim.start());
        drain(false);
        host = std::make_unique<QWidget>();
        holds = std::make_unique<Holds>(link);
        panel = new AttributePanel(link, *holds, host.get());
        undo = std::make_unique<UndoControl>(link, *holds);
        undo->connectPanels(panel, new ItemPanel(link, host.get()),
                            new TeamPanel(link, host.get()));
        panel->ReadProtagonistAttributes();
    }

    void holdAgainAndStopAllFromTheGamesWindow() {
        startKeys();
        QVERIFY2(said.isEmpty(), qPrintable(said.join('\n')));
        QVERIFY(keys->Holds(Hotkey::HoldAgain) && keys->Holds(Hotkey::StopAll) &&
                keys->Holds(Hotkey::Undo));
        saveHeldLife();
        holds->StopAllHolds();
        drain(true);
        QVERIFY(watchLife(1200).second <= 9999 - 25);

        QVERIFY(press("ctrl+alt+h"));
        QTRY_VERIFY_WITH_TIMEOUT(holds->tick(0)->isActive(), 3000);
        QVERIFY(holds->stop(0)->remainingTime() > Holds::StopMs - 3000);
        QTest::qWait(250); // the first ticks put the saved life back
        // Undisturbed, 2 s of draining would cost 100 life; held, at most one step shows.
        const std::uint32_t lowest = watchLife(2000).first;
        QVERIFY2(lowest >= 9999 - 25, qPrintable(QString::number(lowest)));

        QVERIFY(press("ctrl+alt+s"));
        QTRY_VERIFY_WITH_TIMEOUT(!holds->tick(0)->isActive(), 3000);
        QVERIFY(!holds->stop(0)->isActive());
        const std::uint32_t after = watchLife(1700).second;
        QVERIFY2(after <= 9999 - 50, qPrintable(QString::number(after)));
        drain(false);
        QCOMPARE(presses, (QList<Hotkey>{Hotkey::HoldAgain, Hotkey::StopAll}));
    }

    void undoFromTheGamesWindow() {
        namespace G = tks::game;
        startKeys();
        const std::uint32_t money = sim.field(QStringLiteral("money"));
        for (auto* box : panel->findChildren<QLineEdit*>())
            box->clear();
        panel->directBox(1)->setText(QString::number(money == 4321 ? 4322 : 4321));
        panel->saveButton(0)->click();
        QVERIFY(sim.field(QStringLiteral("money")) != money);
        const std::size_t kept = undo->history().size(); // with the earlier tests' saves
        QVERIFY(kept > 0);

        QVERIFY(press("ctrl+alt+z"));
        QTRY_COMPARE_WITH_TIMEOUT(sim.get(G::Money, 2), money, 3000);
        QCOMPARE(panel->title(), captions::Undone(captions::AttributePanel));
        QCOMPARE(panel->directBox(1)->text(), QString::number(money));
        QCOMPARE(undo->history().size(), kept - 1);
        QCOMPARE(presses, QList<Hotkey>{Hotkey::Undo});
        holds->StopAllHolds();
    }

    void lockKeysMakeNoDifference_data() {
        QTest::addColumn<QStringList>("locks");
        QTest::newRow("NumLock") << QStringList{QStringLiteral("Num_Lock")};
        QTest::newRow("CapsLock") << QStringList{QStringLiteral("Caps_Lock")};
        QTest::newRow("both") << QStringList{QStringLiteral("Num_Lock"),
                                             QStringLiteral("Caps_Lock")};
    }
    void lockKeysMakeNoDifference() {
        QFETCH(QStringList, locks);
        startKeys();
        for (const QString& lock : locks)
            QVERIFY(Xdo({QStringLiteral("key"), lock})); // on
        QVERIFY(press("ctrl+alt+s"));
        QVERIFY(press("ctrl+alt+h"));
        for (const QString& lock : locks)
            QVERIFY(Xdo({QStringLiteral("key"), lock})); // off again
        QTRY_COMPARE_WITH_TIMEOUT(presses, (QList<Hotkey>{Hotkey::StopAll, Hotkey::HoldAgain}),
                                  3000);
        holds->StopAllHolds();
    }

    void aKeyHeldDownActsOnce() {
        startKeys();
        QVERIFY(Xdo({QStringLiteral("keydown"), QStringLiteral("ctrl+alt+h")}));
        QTest::qWait(1500); // well past the server's auto-repeat delay
        QVERIFY(Xdo({QStringLiteral("keyup"), QStringLiteral("ctrl+alt+h")}));
        QTRY_VERIFY_WITH_TIMEOUT(keys->PressesReceived() > 0, 3000);
        QTest::qWait(200);
        // The server did repeat the key: the once-per-press rule is what kept it to one.
        QVERIFY2(keys->PressesReceived() > 3, qPrintable(QString::number(keys->PressesReceived())));
        QCOMPARE(presses, QList<Hotkey>{Hotkey::HoldAgain});
        // Pressed again after the release, it acts again.
        QVERIFY(press("ctrl+alt+h"));
        QTRY_COMPARE_WITH_TIMEOUT(presses.size(), 2, 3000);
        holds->StopAllHolds();
    }

    void keysFollowAChangedKeyboardMapping() {
        startKeys();
        {
            // The letter s moves to a key that had nothing on it and leaves its own key.
            KeyboardMapping mapping;
            QVERIFY(mapping.usable());
            const xcb_keycode_t own = mapping.keyOf('s');
            const xcb_keycode_t spare = mapping.spareKey();
            QVERIFY(own != 0 && spare != 0);
            mapping.put(spare, 's');
            mapping.put(own, 0);
            QTRY_VERIFY_WITH_TIMEOUT(keys->MappingChanges() > 0, 3000);
            QVERIFY(Xdo({QStringLiteral("key"), QStringLiteral("ctrl+alt+s")}));
            QTRY_COMPARE_WITH_TIMEOUT(presses, QList<Hotkey>{Hotkey::StopAll}, 3000);
        } // and back
        const int changes = keys->MappingChanges();
        QTRY_VERIFY_WITH_TIMEOUT(keys->MappingChanges() > changes, 3000);
        QTest::qWait(200);
        QVERIFY(Xdo({QStringLiteral("key"), QStringLiteral("ctrl+alt+s")}));
        QTRY_COMPARE_WITH_TIMEOUT(presses.size(), 2, 3000);
        QVERIFY2(said.isEmpty(), qPrintable(said.join('\n')));
    }

    void aKeyTakenByAnotherProgram() {
        keys.reset(); // the other program comes first
        Grabber other("h");
        QCOMPARE(other.line(), QByteArray("grabbed"));
        startKeys();
        QCOMPARE(said,
                 QStringList{QString::fromStdString(hotkeys::TakenMessage(Hotkey::HoldAgain))});
        QVERIFY(!keys->Holds(Hotkey::HoldAgain));
        QVERIFY(keys->Holds(Hotkey::StopAll));

        // The other key works; the taken one reaches the other program only, lock keys or not.
        saveHeldLife();
        QVERIFY(press("ctrl+alt+s"));
        QTRY_VERIFY_WITH_TIMEOUT(!holds->tick(0)->isActive(), 3000);
        QVERIFY(press("ctrl+alt+h"));
        QCOMPARE(other.line(), QByteArray("pressed"));
        QVERIFY(Xdo({QStringLiteral("key"), QStringLiteral("Num_Lock")}));
        QVERIFY(press("ctrl+alt+h"));
        QVERIFY(Xdo({QStringLiteral("key"), QStringLiteral("Num_Lock")}));
        QTest::qWait(300);
        QVERIFY(!holds->tick(0)->isActive());
        QCOMPARE(presses, QList<Hotkey>{Hotkey::StopAll});

        // Said once, even when a change of the keyboard mapping makes the keys grab again.
        const int changes = keys->MappingChanges();
        {
            KeyboardMapping mapping;
            QVERIFY(mapping.usable());
            mapping.put(mapping.spareKey(), 0xffc9); // F12 on a spare key, for a moment
        }
        QTRY_VERIFY_WITH_TIMEOUT(keys->MappingChanges() > changes, 3000);
        QTest::qWait(200);
        QCOMPARE(said.size(), 1);
        QVERIFY(press("ctrl+alt+s"));
        QTRY_COMPARE_WITH_TIMEOUT(presses.size(), 2, 3000);
    }

    void anUnreachableDisplayIsSaidOnce() {
        keys.reset();
        startKeysOn(":65000");
        QVERIFY(!keys->Connected());
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].contains(QLatin1String(":65000")), qPrintable(said[0]));
        QVERIFY(!keys->Holds(Hotkey::HoldAgain) && !keys->Holds(Hotkey::StopAll));
        keys.reset();
    }

    void velmorStartsAndSaysSoOnce() {
        keys.reset();
        Grabber other("h");
        QCOMPARE(other.line(), QByteArray("grabbed"));
        QProcess velmor;
        velmor.setProcessChannelMode(QProcess::SeparateChannels);
        velmor.start(QStringLiteral(VELMOR_PATH));
        QVERIFY(velmor.waitForStarted(10000));
        const QByteArray message =
            QByteArray::fromStdString(hotkeys::TakenMessage(Hotkey::HoldAgain));
        QByteArray err;
        QElapsedTimer clock;
        clock.start();
        // Its start is slow under the sanitizers: wait for the line, not for a fixed time.
        while (!err.contains(message) && clock.elapsed() < 60000 &&
               velmor.state() == QProcess::Running) {
            velmor.waitForReadyRead(200);
            err += velmor.readAllStandardError();
        }
        QTest::qWait(1500); // anything more it would say
        err += velmor.readAllStandardError();
        QVERIFY2(velmor.state() == QProcess::Running, err.constData());
        QCOMPARE(err.count(message), 1);
        QCOMPARE(err.count("Ctrl+Alt+S"), 0);
        velmor.terminate();
        if (!velmor.waitForFinished(10000))
            velmor.kill();
        velmor.waitForFinished(5000);
    }

    void cleanupTestCase() {
        keys.reset();
        undo.reset();
        if (holds)
            holds->StopAllHolds();
    }
};

QTEST_MAIN(HotkeysEndToEnd)
#include "HotkeysEndToEndTest.moc"
