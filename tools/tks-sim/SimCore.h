#pragma once
// The stand-in game's state and behaviour, kept free of Qt and of system calls so the Linux and
// the Win32 stand-in share it. It works on a block of memory that stands for game addresses
// BaseAddress .. BaseAddress + MappedSize - 1; the program around it maps that block at its real
// address, so an editor reaches the very bytes this class reads and writes.
//
// Line protocol (one command per line, one reply line each):
//   get ADDR WIDTH         -> "ok VALUE"   VALUE decimal, little-endian unsigned, WIDTH 1..4
//   set ADDR WIDTH VALUE   -> "ok"         the low WIDTH bytes of VALUE; VALUE may be negative
//   dump                   -> "ok money=M wisdom=W benevolence=B courage=C medicine=D
//                              team=T1,T2,T3,T4,T5 invcount=N soul=S beast=E life=L life2=L2
//                              lifemax=LM power=P power2=P2 powermax=PM skills=K
//                              protect=on|off drain=on|off"      (all on one line, decimal)
//   protect on|off         -> "ok"         the memory becomes read-only / writable again
//   drain on|off           -> "ok"         the drain steps run / do nothing
//   pages ADDR SIZE rw|r|w -> "ok"         the pages of those bytes become readable and
//                                          writable, read-only, or write-only (as the game may
//                                          make them); set and step are refused until every
//                                          page is rw again (or reset)
//   field NAME [N]         -> "ok VALUE"   the game's two-byte field NAME, at the game's own
//                                          address (GameAddresses.h): money wisdom benevolence
//                                          courage medicine invcount; team K (slot 1..5);
//                                          codea|codeb|qty N (inventory slot 0..599); soul beast
//                                          life power life2 lifemax power2 powermax attack attack2
//                                          ... insight insight2 skills N (record 0..150)
//   step [N]               -> "ok"         one drain step of N life (default 25) now, whether
//                                          drain is on or off; refused while protected
//   reset                  -> "ok"         the save game of the starting seed again, protection
//                                          off, drain off: a known state for the next test
//   quit                   -> "ok", then the program ends
// ADDR and VALUE are decimal or 0x-hex. Anything malformed, or an access outside the mapped
// block, or a set while protected, is answered "error <reason>".

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tks {

inline constexpr std::uint32_t BaseAddress = 0x756000;
inline constexpr std::uint32_t MappedSize = 0x29000;
inline constexpr std::uint32_t PageSize = 0x1000;
inline constexpr int DefaultDrainStep = 25;

class SimCore {
public:
    // Makes the whole block read-only (true) or writable (false); returns false when it could
    // not. Provided by the program that owns the mapping.
    using ProtectFunction = std::function<bool(bool readOnly)>;

    // Gives the pages of the size bytes at a game address the protection asked for (the
    // address and size a whole number of pages inside the block).
    using PagesFunction =
        std::function<bool(std::uint32_t address, std::uint32_t size, bool read, bool write)>;

    explicit SimCore(std::uint8_t* base, ProtectFunction protect = {}, PagesFunction pages = {});

    // Fills the block with a save game derived from seed. The same seed gives the same bytes.
    void Seed(std::uint32_t seed);

    // Handles one protocol line (without its line end) and gives the reply line.
    std::string Handle(std::string_view line);

    // Lowers LifeCur and LifeCur2 of the protagonist and of each party member in the team
    // slots by step, never below 1. Does nothing while drain is off or the memory is protected.
    void DrainStep(int step);

    // Several lines describing what an editor changes, for the window's live view; the first
    // inventoryRows occupied inventory slots are listed.
    std::string Summary(int inventoryRows = 8) const;

    bool quitRequested() const { return quit_; }
    bool drainEnabled() const { return drain_; }
    void setDrainEnabled(bool on) { drain_ = on; }
    bool isProtected() const { return protected_; }

    // Little-endian access to the block by game address; the address must be mapped.
    std::uint32_t Read(std::uint32_t address, int width) const;
    void Write(std::uint32_t address, std::uint32_t value, int width);
    static bool Mapped(std::uint32_t address, int width);

private:
    // One drain step, whatever drain_ says.
    void Drain(int step);

    std::uint8_t* base_;
    ProtectFunction protect_;
    PagesFunction pages_;
    bool protected_ = false;
    // Pages whose protection the pages command changed: page index -> not rw.
    std::vector<bool> changedPages_;
    bool pagesChanged() const;
    bool drain_ = false;
    bool quit_ = false;
    std::uint32_t seed_ = 1;
};

// The stand-in's command line, the same on Linux and on Windows:
//   [--seed N] [--drain] [--drain-interval MS] [--drain-step N] [--quit-on-eof]
struct Options {
    std::uint32_t seed = 1;
    bool drain = false;
    int drainInterval = 500;
    int drainStep = DefaultDrainStep;
    bool quitOnEof = false;
};

struct ParsedOptions {
    Options options;
    bool help = false;
    std::string error;          // set when an option is given a bad value
    std::vector<int> otherArgs; // argv indexes of the arguments that are not the stand-in's
};

// Reads the stand-in's own options from argv[1..argc-1].
ParsedOptions ParseOptions(int argc, const char* const* argv);
// The usage text, naming the program.
std::string Usage(std::string_view program);

// The display name of an item given its four code bytes, or an empty string when the item is
// not one the stand-in knows by name.
std::string_view ItemName(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4);

} // namespace tks
