/*
 * Plays a game over one block of memory: it fills the block with a save game made from a seed,
 * answers one-line text commands about it, lowers the party's life and prints a summary. The bytes
 * at base_ are the only copy of the save, and each command reads them afresh, so a write from
 * outside shows in the next reply. The block means nothing until Seed has run. The set and step
 * commands and DrainStep go ahead only while no protection is in force, and reset lifts the
 * protection before it seeds again. Command-line parsing stands at the end, apart from the game
 * state.
 */
#include "SimCore.h"

#include "GameAddresses.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <type_traits>
#include <vector>

namespace tks {

namespace G = tks::game;
namespace rec = tks::game::rec;

namespace {

// Read, Write and Seed do no bounds check of their own. These two asserts make sure that the
// lowest and the highest address of the save game lie inside the mapped block.
static_assert(G::PartyFirst >= BaseAddress);
static_assert(G::RecordsLast < BaseAddress + MappedSize);

struct CatalogueItem {
    std::string_view name;
    // The first two bytes go into the slot's CodeA word and the last two into its CodeB word, low
    // byte first.
    std::uint8_t code[4];
    int maxQuantity; // what a player plausibly carries
};

// Items the seeded inventory is made of, with their real code bytes.
constexpr CatalogueItem Items[] = {
    {"九蓳黄", {101, 31, 0, 0}, 30},   {"河沙散", {102, 31, 1, 0}, 20},
    {"罗汉丹", {103, 31, 2, 0}, 10},   {"金创药", {160, 31, 3, 0}, 40},
    {"五香药包", {156, 31, 4, 0}, 15}, {"小续命丹", {101, 0, 5, 0}, 5},
    {"太平要术", {96, 31, 243, 1}, 1}, {"楼船", {136, 31, 38, 2}, 1},
    {"锁链甲", {172, 15, 43, 1}, 1},   {"八角锤", {211, 7, 239, 0}, 1},
    {"暴雨枪", {128, 175, 187, 0}, 1},
};

// The party the seeded save game has: three members and two empty slots.
constexpr std::uint16_t SeedTeam[G::TeamSlots] = {0x0005, 0x000A, 0x0018, G::NoMember, G::NoMember};

// A small deterministic generator, so a seed always gives the same save game.
class Random {
public:
    // SplitMix64. The xor keeps different seeds on different starting states, and seed 0 does not
    // start from zero.
    explicit Random(std::uint32_t seed) : state_(0x9E3779B97F4A7C15ull ^ seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in lo..hi inclusive (the bias of the modulo does not matter here).
    int between(int lo, int hi) {
        // Needs lo <= hi. between(3, 7) takes the remainder by 5, which is 0..4, and so gives
        // 3..7. A call uses up one draw even when lo equals hi, so adding, removing or moving a
        // call changes the save game of a given seed.
        return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }

private:
    std::uint64_t state_;
};

// Seed gives both fields of a pair the same value. The order here is the order of the draws, so
// moving a row changes the seeded values.
constexpr std::uint32_t CombatPairs[][2] = {
    {rec::Attack, rec::Attack2}, {rec::Defense, rec::Defense2}, {rec::Hit, rec::Hit2},
    {rec::Dodge, rec::Dodge2},   {rec::Speed, rec::Speed2},     {rec::Luck, rec::Luck2},
    {rec::Move, rec::Move2},     {rec::Insight, rec::Insight2},
};

// The words are views into line, so the caller's text must outlive them. A carriage return counts
// as a blank, which lets lines ending in CR LF through.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r')
            ++j;
        // After trailing blanks both i and j stand at the end of the line; without this test an
        // empty word would be added and the word counts in Handle would be off by one.
        if (j > i)
            words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// A whole word as an integer in decimal or 0x-hex, optionally negative; false when the word
// is not a number or does not fit in 64 bits.
bool ParseNumber(std::string_view word, long long& out) {
    if (word.empty() || word.size() > 40)
        return false;
    // strtoull needs a terminated string, and a view into the command line has no terminator of
    // its own.
    const std::string text(word);
    const bool negative = text[0] == '-';
    const char* digits = text.c_str() + (negative || text[0] == '+' ? 1 : 0);
    if (*digits < '0' || *digits > '9') // no blanks, no second sign
        return false;
    char* end = nullptr;
    // strtoull reports overflow only through errno and does not clear it on success, so an old
    // error would otherwise be taken for a new one.
    errno = 0;
    const unsigned long long magnitude = std::strtoull(digits, &end, 0);
    // Text left over after the digits refuses the word: "12x" stops at the x. The cap of 2^62
    // keeps the cast and the negation within long long.
    if (errno != 0 || *end != '\0' || magnitude > (1ull << 62))
        return false;
    out = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return true;
}

bool ParseOnOff(std::string_view word, bool& on) {
    if (word == "on")
        on = true;
    else if (word == "off")
        on = false;
    else
        return false;
    return true;
}

} // namespace

// All four bytes have to match, since items can share some of them: 101 begins two of the entries.
// An unknown code gives an empty name, which Summary leaves out.
std::string_view ItemName(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4) {
    for (const CatalogueItem& item : Items)
        if (item.code[0] == b1 && item.code[1] == b2 && item.code[2] == b3 && item.code[3] == b4)
            return item.name;
    return {};
}

// Does not touch the memory; Seed has to be called for that. Either function may be empty, and the
// commands that need it then answer with an error. No page counts as changed at first.
SimCore::SimCore(std::uint8_t* base, ProtectFunction protect, PagesFunction pages)
    : base_(base), protect_(std::move(protect)), pages_(std::move(pages)),
      changedPages_(MappedSize / PageSize, false) {}

// A page counts as changed while it lacks read or write access. One such page anywhere is enough
// to hold back set, step and the drain.
bool SimCore::pagesChanged() const {
    for (bool changed : changedPages_)
        if (changed)
            return true;
    return false;
}

// Compares the offset with the size less the width instead of adding the width to the address, so
// an address near 0xFFFFFFFF cannot wrap round. With width 4 the last address accepted is
// BaseAddress + MappedSize - 4.
bool SimCore::Mapped(std::uint32_t address, int width) {
    return width >= 1 && width <= 4 && address >= BaseAddress &&
           address - BaseAddress <= MappedSize - static_cast<std::uint32_t>(width);
}

// Little-endian, one byte at a time, so odd addresses work: bytes 0x34 0x12 give 0x1234. The
// caller must have made sure that the range is mapped.
std::uint32_t SimCore::Read(std::uint32_t address, int width) const {
    const std::uint8_t* p = base_ + (address - BaseAddress);
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

// Stores the low width bytes, lowest first, and drops the rest: 0x12345 with width 2 leaves 0x45
// 0x23. As with Read, the range is the caller's duty.
void SimCore::Write(std::uint32_t address, std::uint32_t value, int width) {
    std::uint8_t* p = base_ + (address - BaseAddress);
    for (int i = 0; i < width; ++i)
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Writes the whole block directly, so all of it must be writable by now. The seed is kept for
// reset, which builds the same save game again.
void SimCore::Seed(std::uint32_t seed) {
    seed_ = seed;
    Random random(seed);
    // The loop below skips the save-game blocks, so inventory slots beyond the catalogue and
    // record bytes without a seeded value stay zero.
    std::memset(base_, 0, MappedSize);

    // Bytes around the regions are not zero in a real game either; filling them lets a test
    // see that an access outside the regions left them alone.
    for (std::uint32_t a = BaseAddress; a < BaseAddress + MappedSize; ++a)
        if (!G::InSaveGame(a, 1))
            Write(a, static_cast<std::uint32_t>(random.next()), 1);

    Write(G::Money, static_cast<std::uint32_t>(random.between(1200, 9800)), 2);
    for (std::uint32_t virtue : {G::Wisdom, G::Benevolence, G::Courage, G::Medicine})
        Write(virtue, static_cast<std::uint32_t>(random.between(40, 90)), 2);
    for (int k = 1; k <= G::TeamSlots; ++k)
        Write(G::TeamSlot(k), SeedTeam[k - 1], 2);

    // Inventory: the catalogue items in order, each in its own slot.
    constexpr int count = static_cast<int>(std::size(Items));
    // Summary lists slots from 0 up to this count, so it has to equal the number of slots filled
    // in the loop below.
    Write(G::InvCount, count, 2);
    for (int n = 0; n < count; ++n) {
        const CatalogueItem& item = Items[n];
        // The first item has bytes 101, 31, 0, 0, so its CodeA word is 101 + 31 * 256 = 8037 and
        // its CodeB word is 0.
        Write(G::CodeA(n), item.code[0] | (item.code[1] << 8), 2);
        Write(G::CodeB(n), item.code[2] | (item.code[3] << 8), 2);
        Write(G::Quantity(n), static_cast<std::uint32_t>(random.between(1, item.maxQuantity)), 2);
    }

    // Character records. The protagonist is the strongest; members grow with their id a little.
    for (int n = 0; n <= G::LastRecord; ++n) {
        // Takes the offset of a field and writes it in the record of the current n.
        auto set = [&](std::uint32_t f, int v) {
            Write(G::Record(n, f), static_cast<std::uint32_t>(v), 2);
        };
        const bool hero = n == 0;
        // The level is not stored; it only scales the values below. The hero takes 30 without a
        // draw.
        const int level = hero ? 30 : random.between(5, 45);
        if (hero) {
            set(rec::Soul, random.between(10, 80));
            set(rec::Beast, random.between(0, 40));
        }
        // For the hero this gives 120 + 30 * 14 = 540 up to 120 + 30 * 22 = 780. The highest
        // level, 45, reaches 1110, well within two bytes.
        const int lifeMax = 120 + level * random.between(14, 22);
        // Up to a fifth may be missing, so current life never exceeds the maximum: with a maximum
        // of 540 it is 432 to 540. Both copies of current life get the same number.
        const int lifeCur = lifeMax - random.between(0, lifeMax / 5);
        set(rec::LifeMax, lifeMax);
        set(rec::Life, lifeCur);
        set(rec::Life2, lifeCur);
        // The hero gets 40 + 30 * 6 = 220 up to 400, of which at most a quarter is then missing.
        const int powerMax = 40 + level * random.between(6, 12);
        const int powerCur = powerMax - random.between(0, powerMax / 4);
        set(rec::PowerMax, powerMax);
        set(rec::Power, powerCur);
        set(rec::Power2, powerCur);
        for (const auto& pair : CombatPairs) {
            // Move stays at 3..7 whatever the level. The other values grow with it: the hero's lie
            // between 10 + 30 * 2 = 70 and 10 + 30 * 5 = 160.
            const int v =
                pair[0] == rec::Move ? random.between(3, 7) : 10 + level * random.between(2, 5);
            set(pair[0], v);
            set(pair[1], v);
        }
        set(rec::Skills, random.between(1, 60));
    }
}

// Takes one command line and returns one reply line without a line break, beginning with "ok" or
// "error". Command names are matched exactly, in lower case.
std::string SimCore::Handle(std::string_view line) {
    const std::vector<std::string_view> w = Words(line);
    if (w.empty())
        return "error empty command";
    const std::string_view cmd = w[0];

    if (cmd == "get" || cmd == "set") {
        const std::size_t expected = cmd == "get" ? 3 : 4;
        if (w.size() != expected)
            return cmd == "get" ? "error usage: get ADDR WIDTH"
                                : "error usage: set ADDR WIDTH VALUE";
        long long address = 0, width = 0;
        if (!ParseNumber(w[1], address))
            return "error bad address";
        if (!ParseNumber(w[2], width) || width < 1 || width > 4)
            return "error bad width (1..4)";
        // The range test has to come before the cast to 32 bits: 0x100756882 would otherwise be
        // cut down to 0x756882 and pass as the money field.
        if (address < 0 || address > 0xFFFFFFFFll ||
            !Mapped(static_cast<std::uint32_t>(address), static_cast<int>(width)))
            return "error address outside the mapped range";
        const auto a = static_cast<std::uint32_t>(address);
        const int n = static_cast<int>(width);
        if (cmd == "get")
            return "ok " + std::to_string(Read(a, n));
        long long value = 0;
        // Accepts signed and unsigned 32-bit values. The value is not checked against the width,
        // and Write keeps the low bytes: -1 with width 2 stores 0xFFFF.
        if (!ParseNumber(w[3], value) || value < -0x80000000ll || value > 0xFFFFFFFFll)
            return "error bad value";
        // A write to a read-only page would end the process instead of giving a reply. The test
        // covers the whole block, so a changed page elsewhere also refuses the write.
        if (protected_ || pagesChanged())
            return "error memory is protected";
        Write(a, static_cast<std::uint32_t>(value), n);
        return "ok";
    }
    if (cmd == "dump") {
        if (w.size() != 1)
            return "error usage: dump";
        std::ostringstream out;
        out << "ok money=" << Read(G::Money, 2) << " wisdom=" << Read(G::Wisdom, 2)
            << " benevolence=" << Read(G::Benevolence, 2) << " courage=" << Read(G::Courage, 2)
            << " medicine=" << Read(G::Medicine, 2) << " team=";
        for (int k = 1; k <= G::TeamSlots; ++k)
            out << (k > 1 ? "," : "") << Read(G::TeamSlot(k), 2);
        auto hero = [&](std::uint32_t f) { return Read(G::Record(0, f), 2); };
        out << " invcount=" << Read(G::InvCount, 2) << " soul=" << hero(rec::Soul)
            << " beast=" << hero(rec::Beast) << " life=" << hero(rec::Life)
            << " life2=" << hero(rec::Life2) << " lifemax=" << hero(rec::LifeMax)
            << " power=" << hero(rec::Power) << " power2=" << hero(rec::Power2)
            << " powermax=" << hero(rec::PowerMax) << " skills=" << hero(rec::Skills)
            << " protect=" << (protected_ ? "on" : "off") << " drain=" << (drain_ ? "on" : "off");
        return out.str();
    }
    if (cmd == "protect" || cmd == "drain") {
        bool on = false;
        if (w.size() != 2 || !ParseOnOff(w[1], on))
            return cmd == "protect" ? "error usage: protect on|off" : "error usage: drain on|off";
        // Only sets the switch; the life itself is lowered when DrainStep is next called.
        if (cmd == "drain") {
            drain_ = on;
            return "ok";
        }
        if (!protect_)
            return "error protection is not available";
        if (!protect_(on))
            return "error could not change the protection";
        // Set only after the call has succeeded, so a failed change leaves the flag as it was.
        protected_ = on;
        return "ok";
    }
    if (cmd == "pages") {
        long long address = 0, size = 0;
        if (w.size() != 4 || !ParseNumber(w[1], address) || !ParseNumber(w[2], size) ||
            (w[3] != "rw" && w[3] != "r" && w[3] != "w"))
            return "error usage: pages ADDR SIZE rw|r|w";
        // Protection works on whole pages, and changedPages_ has one flag per page, so a partial
        // page could not be recorded.
        if (address < BaseAddress || size <= 0 || address % PageSize != 0 || size % PageSize != 0 ||
            address + size > static_cast<long long>(BaseAddress) + MappedSize)
            return "error not whole pages of the mapped block";
        if (!pages_)
            return "error protection is not available";
        const bool read = w[3] != "w", write = w[3] != "r";
        if (!pages_(static_cast<std::uint32_t>(address), static_cast<std::uint32_t>(size), read,
                    write))
            return "error could not change the protection";
        // Marks the half-open run of pages covered: three pages starting two pages above
        // BaseAddress set flags 2, 3 and 4. Giving "rw" clears them again.
        for (long long p = (address - BaseAddress) / PageSize;
             p < (address - BaseAddress + size) / PageSize; ++p)
            changedPages_[static_cast<std::size_t>(p)] = !(read && write);
        return "ok";
    }
    if (cmd == "field") {
        if (w.size() < 2 || w.size() > 3)
            return "error usage: field NAME [N]";
        const G::NamedField* field = nullptr;
        for (const G::NamedField& f : G::Fields)
            if (f.name == w[1])
                field = &f;
        if (!field)
            return "error unknown field";
        const bool party = field->kind == G::Kind::Party;
        // Party fields take no index and the others need one, so "field money" and "field life 0"
        // pass, while "field money 0" and "field life" are refused. invcount counts as a party
        // field here.
        if (party != (w.size() == 2))
            return party ? "error this field has no index" : "error this field needs an index";
        long long n = 0;
        if (!party && !ParseNumber(w[2], n))
            return "error bad index";
        std::uint32_t address = field->where;
        switch (field->kind) {
        case G::Kind::Party:
            break;
        case G::Kind::TeamSlot:
            if (n < 1 || n > G::TeamSlots)
                return "error bad index";
            address = G::TeamSlot(static_cast<int>(n));
            break;
        case G::Kind::Inventory:
            if (n < 0 || n >= G::InventorySlots)
                return "error bad index";
            // Slots are two bytes apart and counted from 0: "field qty 3" reads 0x757A0A + 6 =
            // 0x757A10.
            address = field->where + 2u * static_cast<std::uint32_t>(n);
            break;
        case G::Kind::Record:
            if (n < 0 || n > G::LastRecord)
                return "error bad index";
            // "field life 1" reads 0x757F04 + 0x41E + 0x0E = 0x758330.
            address = G::Record(static_cast<int>(n), field->where);
            break;
        }
        return "ok " + std::to_string(Read(address, 2));
    }
    if (cmd == "step") {
        long long step = DefaultDrainStep;
        if (w.size() > 2 ||
            (w.size() == 2 && (!ParseNumber(w[1], step) || step < 1 || step > 65535)))
            return "error usage: step [N] (N 1..65535)";
        if (protected_ || pagesChanged())
            return "error memory is protected";
        // Runs one step at once, whether or not the drain is switched on.
        Drain(static_cast<int>(step));
        return "ok";
    }
    if (cmd == "reset") {
        if (w.size() != 1)
            return "error usage: reset";
        // Seed writes to every page, so both kinds of protection must be gone first. Each flag is
        // cleared right after its own call succeeds, so a failure halfway leaves the flags true to
        // what was done.
        if (protected_) {
            if (!protect_ || !protect_(false))
                return "error could not change the protection";
            protected_ = false;
        }
        if (pagesChanged()) {
            if (!pages_ || !pages_(BaseAddress, MappedSize, true, true))
                return "error could not change the protection";
            changedPages_.assign(changedPages_.size(), false);
        }
        drain_ = false;
        Seed(seed_);
        return "ok";
    }
    if (cmd == "quit") {
        if (w.size() != 1)
            return "error usage: quit";
        // Only raises the flag, so the reply can still be returned before the caller ends.
        quit_ = true;
        return "ok";
    }
    return "error unknown command";
}

// Unlike the step command, this does nothing and reports nothing while the drain is off or memory
// is protected.
void SimCore::DrainStep(int step) {
    if (drain_ && !protected_ && !pagesChanged())
        Drain(step);
}

// Does not look at the protection itself; both callers do so first.
void SimCore::Drain(int step) {
    if (step <= 0)
        return;
    auto drain = [&](int record) {
        for (std::uint32_t f : {rec::Life, rec::Life2}) {
            const std::uint32_t a = G::Record(record, f);
            const std::uint32_t life = Read(a, 2);
            // Life stops at 1, and a value of 0 or 1 is left alone. With a step of 25, 100 becomes
            // 75, 27 becomes 2, and 26 or less becomes 1, so the subtraction cannot wrap below
            // zero.
            if (life > 1)
                Write(a, life > static_cast<std::uint32_t>(step) + 1 ? life - step : 1, 2);
        }
    };
    drain(0);
    for (int k = 1; k <= G::TeamSlots; ++k) {
        // Read from memory at each step, so a changed team counts from the next step on. An id
        // that stands in two slots is drained twice.
        const std::uint32_t id = Read(G::TeamSlot(k), 2);
        // Leaves out empty slots and ids without a record, whose address could lie outside the
        // block. Id 0 would be the hero, who has been drained already.
        if (id >= 1 && id <= static_cast<std::uint32_t>(G::LastRecord))
            drain(static_cast<int>(id));
    }
}

std::string SimCore::Summary(int inventoryRows) const {
    auto hero = [&](std::uint32_t f) { return Read(G::Record(0, f), 2); };
    std::ostringstream out;
    out << "金钱 Money " << Read(G::Money, 2) << "\n"
        << "智慧 " << Read(G::Wisdom, 2) << "   仁德 " << Read(G::Benevolence, 2) << "   勇气 "
        << Read(G::Courage, 2) << "   医术 " << Read(G::Medicine, 2) << "\n"
        << "队伍 Team";
    for (int k = 1; k <= G::TeamSlots; ++k) {
        const std::uint32_t id = Read(G::TeamSlot(k), 2);
        out << "  ";
        if (id == G::NoMember)
            out << "—";
        else
            out << id;
    }
    out << "\n"
        << "主角 Life " << hero(rec::Life) << "/" << hero(rec::LifeMax) << " (" << hero(rec::Life2)
        << ")   Power " << hero(rec::Power) << "/" << hero(rec::PowerMax) << "   Skills "
        << hero(rec::Skills) << "\n"
        << "灵魂 " << hero(rec::Soul) << "   兽元 " << hero(rec::Beast) << "   攻击 "
        << hero(rec::Attack) << "/" << hero(rec::Attack2) << "   防御 " << hero(rec::Defense) << "/"
        << hero(rec::Defense2) << "\n";
    for (int k = 1; k <= G::TeamSlots; ++k) {
        const std::uint32_t id = Read(G::TeamSlot(k), 2);
        // The team line above shows whatever id is stored, but only ids 1..150 have a record to
        // read.
        if (id < 1 || id > static_cast<std::uint32_t>(G::LastRecord))
            continue;
        const int r = static_cast<int>(id);
        out << "队员" << k << " #" << id << " Life " << Read(G::Record(r, rec::Life), 2) << "/"
            << Read(G::Record(r, rec::LifeMax), 2) << "   Power "
            << Read(G::Record(r, rec::Power), 2) << "/" << Read(G::Record(r, rec::PowerMax), 2)
            << "\n";
    }
    const std::uint32_t count = Read(G::InvCount, 2);
    out << "包裹 Inventory " << count << " slots\n";
    // A negative inventoryRows is raised to 0 before the cast, which would otherwise make it huge.
    // With a count of 11 and 5 rows asked for, 5 are listed and the ellipsis follows.
    const int rows = static_cast<int>(
        std::min<std::uint32_t>(count, static_cast<std::uint32_t>(std::max(0, inventoryRows))));
    // The count comes from memory and can be as high as 65535, so the loop also stops at the 600
    // slots that exist.
    for (int n = 0; n < rows && n < G::InventorySlots; ++n) {
        const std::uint32_t a = Read(G::CodeA(n), 2);
        const std::uint32_t b = Read(G::CodeB(n), 2);
        const std::uint8_t code[4] = {
            static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(a >> 8),
            static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(b >> 8)};
        // Without the int casts the stream would print the bytes as characters. Only the low byte
        // of the quantity word is the quantity.
        out << "  " << n << ": " << int(code[0]) << " " << int(code[1]) << " " << int(code[2])
            << " " << int(code[3]) << "  x" << (Read(G::Quantity(n), 2) & 0xFF);
        const std::string_view name = ItemName(code[0], code[1], code[2], code[3]);
        if (!name.empty())
            out << "  " << name;
        out << "\n";
    }
    if (static_cast<int>(count) > rows)
        out << "  …\n";
    if (protected_ || drain_)
        out << (protected_ ? "[memory read-only] " : "") << (drain_ ? "[draining life]" : "")
            << "\n";
    return out.str();
}

namespace {

// The command-line counterpart of the parser above: it takes a C string that may be null and an
// inclusive range. On failure out keeps its value.
bool ParseNumber(const char* text, long long lo, long long hi, long long& out) {
    if (!text)
        return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

} // namespace

// Stops at the first bad value. An unknown argument is no error: its index goes into otherArgs for
// the caller to deal with.
ParsedOptions ParseOptions(int argc, const char* const* argv) {
    ParsedOptions parsed;
    Options& o = parsed.options;
    for (int i = 1; i < argc && parsed.error.empty(); ++i) {
        const std::string arg = argv[i];
        // Sets `to` from the next argument; a bad value leaves it and says why.
        auto number = [&](auto& to, long long lo, long long hi) {
            long long v = 0;
            // A missing value is passed as null and so gets the same message as a bad one. The
            // range given by each call keeps the cast from losing anything.
            if (ParseNumber(i + 1 < argc ? argv[i + 1] : nullptr, lo, hi, v))
                to = static_cast<std::remove_reference_t<decltype(to)>>(v);
            else
                parsed.error = arg + " needs a number from " + std::to_string(lo) + " to " +
                               std::to_string(hi);
            // The next argument is used up even when it is bad: in "--seed --drain" the second
            // word is taken as the seed and reported.
            ++i;
        };
        if (arg == "--seed")
            number(o.seed, 0, 0xFFFFFFFFll);
        else if (arg == "--drain")
            o.drain = true;
        else if (arg == "--drain-interval")
            number(o.drainInterval, 10, 3600000);
        else if (arg == "--drain-step")
            number(o.drainStep, 1, 65535);
        else if (arg == "--quit-on-eof")
            o.quitOnEof = true;
        else if (arg == "--help" || arg == "-h")
            parsed.help = true;
        else
            parsed.otherArgs.push_back(i);
    }
    return parsed;
}

// The defaults are written out as text here, so a change to them elsewhere has to be repeated in
// these lines.
std::string Usage(std::string_view program) {
    return "usage: " + std::string(program) +
           " [--seed N] [--drain] [--drain-interval MS] [--drain-step N] [--quit-on-eof]\n"
           "  --seed N             save game to seed (default 1)\n"
           "  --drain              lower the party's life from the start\n"
           "  --drain-interval MS  time between two drain steps (default 500)\n"
           "  --drain-step N       life lost per step (default 25)\n"
           "  --quit-on-eof        end when standard input is closed (for test drivers)\n";
}

} // namespace tks
