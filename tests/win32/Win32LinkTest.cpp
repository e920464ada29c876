// The game link's Win32 backend against the Win32 stand-in game, on Windows or under Wine (both
// programs in the same prefix). Each test starts the game itself and checks through the game's
// own line protocol, never only through the code under test.
//
//   Win32LinkTest [path\to\tks-sim-win32.exe]
//
// Prints one line per failed check and a final "N passed, M failed"; exits non-zero on failure.

#include "Check.h"
#include "SimProcess.h"
#include "link/GameLink.h"
#include "link/MemoryLayout.h"
#include "link/Win32ProcessBackend.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace L = mdlvr::layout;
using L::Field;
using velmor::check::Place;
using velmor::win32test::SimProcess;

std::string g_simPath;

// Fields across all three regions, their first and last bytes, and every width the link uses.
const Place SeededFields[] = {
    {"Money", L::Money, 2},
    {"Medicine", L::Medicine, 2},
    {"team slot 1", L::TeamSlot(1), 2},
    {"team slot 5, high byte (last byte of the party block)", L::TeamSlot(5) + 1, 1},
    {"InvCount", L::InvCount, 2},
    {"InvCodeA slot 0, 3 bytes", L::InventorySlot(L::InvCodeA, 0), 3},
    {"InvCodeB slot 6", L::InventorySlot(L::InvCodeB, 6), 2},
    {"InvQty slot 3, low byte", L::InventorySlot(L::InvQty, 3), 1},
    {"protagonist LifeCur", L::RecordField(0, Field::LifeCur), 2},
    {"protagonist Soul, 4 bytes", L::RecordField(0, Field::Soul), 4},
    {"record 1 Attack2", L::RecordField(1, Field::Attack2), 2},
    {"record 150 Skills (last field)", L::RecordField(150, Field::Skills), 2},
};

void GameNotRunning() {
    mdlvr::Win32ProcessBackend backend;
    mdlvr::GameLink link(backend);
    CHECK_EQ(static_cast<std::uint32_t>(velmor::win32test::GameWindowOwner()), 0u,
             "owner of a TKS window before any game");
    CHECK(!link.AttachGame());
    CHECK(link.gameProcess() == 0);
    CHECK_EQ(link.ReadGameMemory(L::Money, 2), 0u, "read without a game");
    CHECK(!link.WriteGameMemory(L::Money, 1, 2));
    CHECK_EQ(backend.openHandles(), 0, "open handles");
}

void AttachAndReadSeededValues() {
    SimProcess sim(g_simPath, {"--seed", "7"});
    START(sim);
    mdlvr::Win32ProcessBackend backend;
    mdlvr::GameLink link(backend);
    CHECK(link.AttachGame());
    CHECK_EQ(backend.FindWindowProcess(mdlvr::GameWindowTitle),
             static_cast<std::uint32_t>(sim.pid()), "process found by its window title");
    for (const Place& f : SeededFields) {
        const std::optional<std::uint32_t> inGame = sim.get(f.address, f.width);
        CHECK(inGame.has_value());
        CHECK_EQ(link.TryReadGameMemory(f.address, f.width), inGame, f.name);
    }
    // The seeded save game is not all zeros, so matching reads above are not a coincidence.
    CHECK(sim.get(L::Money, 2).value_or(0) != 0);

    // A block read gives the same bytes as the game holds, one by one.
    std::array<std::uint8_t, L::PartyRegion.last - L::PartyRegion.first + 1> party{};
    CHECK(link.ReadGameBlock(L::PartyRegion.first, party));
    for (std::uint32_t i = 0; i < party.size(); ++i)
        CHECK_EQ(std::uint32_t{party[i]}, sim.get(L::PartyRegion.first + i, 1).value_or(999),
                 "party block byte " + std::to_string(i));
}

void WritesLandOnTheirBytesOnly() {
    SimProcess sim(g_simPath, {"--seed", "3"});
    START(sim);
    mdlvr::Win32ProcessBackend backend;
    mdlvr::GameLink link(backend);
    CHECK(link.AttachGame());

    velmor::check::CheckWritesLandOnTheirBytesOnly(
        sim, link,
        {
            {"Money = 4660", L::Money, 2, 4660, 4660},
            {"300 into one byte keeps 0x2C", L::Wisdom, 1, 300, 0x2C},
            {"-1 into two bytes", L::Courage, 2, 0xFFFFFFFFu, 0xFFFF},
            {"last byte of the party block", L::TeamSlot(5) + 1, 1, 0xAB, 0xAB},
            {"three bytes in inventory slot 332", L::InventorySlot(L::InvCodeA, 332), 3, 0x123456,
             0x123456},
            {"record 150 Skills", L::RecordField(150, Field::Skills), 2, 777, 777},
        });

    // The other way round: what the game changes, the next read sees (nothing is cached).
    CHECK(sim.set(L::RecordField(0, Field::LifeCur), 2, 0x3412));
    CHECK_EQ(link.ReadGameMemory(L::RecordField(0, Field::LifeCur), 2), 0x3412u, "LifeCur");
    CHECK(sim.set(L::Money, 2, 0xFFFF));
    CHECK_EQ(link.ReadGameMemory(L::Money, 1), 255u, "one byte of 0xFFFF");
}

void AccessOutsideTheRegionsRefused() {
    SimProcess sim(g_simPath, {"--seed", "5"});
    START(sim);
    mdlvr::Win32ProcessBackend backend;
    mdlvr::GameLink link(backend);
    CHECK(link.AttachGame());

    // The game has memory at all of these (seeded with noise), so a refusal is the link's own.
    const Place outside[] = {
        {"start of the game's mapped memory", 0x756000, 1},
        {"byte before the party block", L::PartyRegion.first - 1, 1},
        {"across the end of the party block", L::PartyRegion.last, 2},
        {"byte after the party block", L::PartyRegion.last + 1, 1},
        {"byte before the inventory block", L::InventoryRegion.first - 1, 1},
        {"byte after the inventory block", L::InventoryRegion.last + 1, 1},
        {"across the start of the character records", L::CharacterRegion.first - 1, 2},
        {"across the end of the character records", L::CharacterRegion.last, 2},
        {"byte after the character records", L::CharacterRegion.last + 1, 1},
    };
    for (const Place& p : outside) {
        const std::optional<std::uint32_t> held = sim.get(p.address, p.width);
        CHECK(held.has_value());
        CHECK_EQ(link.TryReadGameMemory(p.address, p.width), std::optional<std::uint32_t>(),
                 p.name);
        CHECK_EQ(link.WriteGameMemory(p.address, ~held.value_or(0), p.width), false, p.name);
        CHECK_EQ(sim.get(p.address, p.width), held, std::string(p.name) + ", unchanged");
    }
    std::array<std::uint8_t, 32> block{};
    CHECK(!link.ReadGameBlock(L::PartyRegion.last - 15, block));
}

void WritesRefusedWhileTheGameProtectsItsMemory() {
    SimProcess sim(g_simPath, {"--seed", "9"});
    START(sim);
    mdlvr::Win32ProcessBackend backend;
    mdlvr::GameLink link(backend);
    CHECK(link.AttachGame());
    const std::uint32_t money = sim.get(L::Money, 2).value_or(0);

    CHECK(sim.command("protect on") == "ok");
    CHECK(!link.WriteGameMemory(L::Money, money ^ 0x5555, 2));
    CHECK_EQ(sim.get(L::Money, 2), std::optional<std::uint32_t>(money), "Money while protected");
    CHECK_EQ(link.ReadGameMemory(L::Money, 2), money, "reading a protected page");

    CHECK(sim.command("protect off") == "ok");
    CHECK(link.WriteGameMemory(L::Money, money ^ 0x5555, 2));
    CHECK_EQ(sim.get(L::Money, 2), std::optional<std::uint32_t>(money ^ 0x5555),
             "Money after protect off");
}

void OneHandleOpenAtATime() {
    SimProcess sim(g_simPath, {"--seed", "2"});
    START(sim);
    mdlvr::Win32ProcessBackend backend;
    mdlvr::GameLink link(backend);
    std::set<mdlvr::ProcessHandle> seen;
    int most = 0;
    for (int i = 0; i < 200; ++i) {
        CHECK(link.AttachGame());
        seen.insert(link.gameProcess());
        most = std::max(most, backend.openHandles());
    }
    CHECK_EQ(most, 1, "most handles counted open at once over 200 attaches");
    // Really closed, not only counted: of all handles the attaches got, the system knows only
    // the last one still.
    int stillOpen = 0;
    for (mdlvr::ProcessHandle h : seen) {
        DWORD flags = 0;
        stillOpen += ::GetHandleInformation(reinterpret_cast<HANDLE>(h), &flags) ? 1 : 0;
    }
    CHECK_EQ(stillOpen, 1, "handles of the 200 attaches the system still has open");

    sim.kill();
    CHECK(!link.AttachGame());
    CHECK_EQ(backend.openHandles(), 0, "open handles once the game is gone");
    CHECK(link.gameProcess() == 0);
}

void GameClosedAndStartedAgain() {
    mdlvr::Win32ProcessBackend backend;
    mdlvr::GameLink link(backend);
    SimProcess first(g_simPath, {"--seed", "21"});
    START(first);
    CHECK(link.AttachGame());
    CHECK_EQ(link.TryReadGameMemory(L::Money, 2), first.get(L::Money, 2),
             "Money of the first game");

    first.kill();
    // The handle still refers to the ended game: reads fail, writes do nothing.
    CHECK_EQ(link.TryReadGameMemory(L::Money, 2), std::optional<std::uint32_t>(),
             "read through the old handle");
    CHECK_EQ(link.ReadGameMemory(L::Money, 2), 0u, "read through the old handle");
    CHECK(!link.WriteGameMemory(L::Money, 1, 2));

    SimProcess second(g_simPath, {"--seed", "22"});
    START(second);
    // Until the next attach, the old handle does not reach the new game.
    CHECK_EQ(link.TryReadGameMemory(L::Money, 2), std::optional<std::uint32_t>(),
             "old handle once the game runs again");
    CHECK(link.AttachGame());
    CHECK_EQ(backend.FindWindowProcess(mdlvr::GameWindowTitle),
             static_cast<std::uint32_t>(second.pid()), "process found after the restart");
    const std::uint32_t money = second.get(L::Money, 2).value_or(0);
    CHECK_EQ(link.ReadGameMemory(L::Money, 2), money, "Money of the second game");
    CHECK(link.WriteGameMemory(L::Money, money + 1, 2));
    CHECK_EQ(second.get(L::Money, 2), std::optional<std::uint32_t>(money + 1),
             "Money written into the second game");
    CHECK_EQ(backend.openHandles(), 1, "open handles");
}

// The pages' protection is asked once per region and attach, not before every field; the next
// attach asks again, so memory the game protected since is left alone.
void ProtectionAskedOncePerRegionAndAttach() {
    SimProcess sim(g_simPath, {"--seed", "5"});
    START(sim);
    mdlvr::Win32ProcessBackend backend;
    mdlvr::GameLink link(backend);
    CHECK(link.AttachGame());
    CHECK(link.WriteGameMemory(L::RecordField(0, Field::LifeCur), 500, 2));
    const int records = backend.protectionQueries();
    CHECK(records >= 1);
    for (Field f : {Field::LifeCur2, Field::LifeMax, Field::Attack, Field::Attack2, Field::Skills})
        CHECK(link.WriteGameMemory(L::RecordField(0, f), 500, 2));
    CHECK(link.WriteGameMemory(L::RecordField(150, Field::Skills), 7, 2));
    CHECK_EQ(backend.protectionQueries(), records, "protection queries after more record writes");
    CHECK(link.WriteGameMemory(L::Money, 1000, 2));
    const int party = backend.protectionQueries();
    CHECK(party > records);
    CHECK(link.WriteGameMemory(L::Wisdom, 50, 2));
    CHECK_EQ(backend.protectionQueries(), party, "protection queries after a second party write");

    CHECK(sim.command("protect on") == "ok");
    CHECK(link.AttachGame());
    CHECK(!link.WriteGameMemory(L::Money, 2000, 2));
    CHECK_EQ(sim.get(L::Money, 2), std::optional<std::uint32_t>(1000), "Money while protected");
    CHECK(sim.command("protect off") == "ok");
    CHECK(link.WriteGameMemory(L::Money, 2000, 2));
    CHECK_EQ(sim.get(L::Money, 2), std::optional<std::uint32_t>(2000), "Money after protect off");
}

// Why an open was refused, as the window tells the player: nothing for the game or for a
// process that does not exist. (A process without the game's memory cannot be staged under
// Wine: Wine maps its locale table over the game's addresses in every process.)
void OpenRefusals() {
    SimProcess sim(g_simPath, {"--seed", "3"});
    START(sim);
    mdlvr::Win32ProcessBackend backend;
    const mdlvr::ProcessHandle h = backend.OpenProcess(static_cast<std::uint32_t>(sim.pid()));
    CHECK(h != 0);
    CHECK(backend.LastOpenRefusal() == mdlvr::OpenRefusal::None);
    backend.CloseProcess(h);
    CHECK(backend.OpenProcess(0xFFFFFFF0u) == 0);
    CHECK(backend.LastOpenRefusal() == mdlvr::OpenRefusal::None);
    CHECK_EQ(backend.openHandles(), 0, "open handles");
}

} // namespace

// Another window titled "TKS" beside the game's (this test's own): the lookup lists the owners
// of both, FindWindowA's first, each once; the attach takes the first that opens and keeps one
// handle. (Under Wine every process has memory at the game's addresses, so this test's own
// window can pass for the game there: which one is attached is not asserted, only that the
// game's process is among those listed.)
void SeveralWindowsTitledTks() {
    SimProcess sim(g_simPath, {"--seed", "5"});
    START(sim);
    HWND own = ::CreateWindowExA(0, "STATIC", "TKS", WS_OVERLAPPEDWINDOW, 0, 0, 100, 80, nullptr,
                                 nullptr, ::GetModuleHandleA(nullptr), nullptr);
    CHECK(own != nullptr);
    mdlvr::Win32ProcessBackend backend;
    const std::vector<std::uint32_t> pids = backend.FindWindowProcesses(mdlvr::GameWindowTitle);
    DWORD first = 0;
    ::GetWindowThreadProcessId(::FindWindowA(nullptr, "TKS"), &first);
    CHECK_EQ(static_cast<int>(pids.size()), 2, "windows titled TKS listed");
    CHECK_EQ(pids.empty() ? 0u : pids.front(), static_cast<std::uint32_t>(first),
             "the first listed is FindWindowA's");
    CHECK(std::count(pids.begin(), pids.end(), static_cast<std::uint32_t>(sim.pid())) == 1);
    CHECK(std::count(pids.begin(), pids.end(),
                     static_cast<std::uint32_t>(::GetCurrentProcessId())) == 1);
    mdlvr::GameLink link(backend);
    CHECK(link.AttachGame());
    CHECK_EQ(backend.openHandles(), 1, "open handles");
    if (own)
        ::DestroyWindow(own);
    const std::vector<std::uint32_t> alone = backend.FindWindowProcesses(mdlvr::GameWindowTitle);
    CHECK(alone == std::vector<std::uint32_t>{static_cast<std::uint32_t>(sim.pid())});
}

int main(int argc, char** argv) {
    g_simPath = argc > 1 ? argv[1] : SimProcess::DefaultPath();
    return velmor::check::RunTests({
        {"game not running", GameNotRunning},
        {"attach and read seeded values", AttachAndReadSeededValues},
        {"writes land on their bytes only", WritesLandOnTheirBytesOnly},
        {"access outside the regions refused", AccessOutsideTheRegionsRefused},
        {"writes refused while the game protects its memory",
         WritesRefusedWhileTheGameProtectsItsMemory},
        {"one handle open at a time", OneHandleOpenAtATime},
        {"game closed and started again", GameClosedAndStartedAgain},
        {"protection asked once per region and attach", ProtectionAskedOncePerRegionAndAttach},
        {"open refusals", OpenRefusals},
        {"several windows titled TKS", SeveralWindowsTitledTks},
    });
}
