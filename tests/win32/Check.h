#pragma once
// A tiny assertion helper for the plain C++ test programs that run under Wine (no test framework
// is available there). A failed check prints its file, line and values and the test goes on; a
// test passes when none of its checks failed. RunTests prints a line per test and a final
// "N passed, M failed" and gives the program's exit code.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

namespace velmor::check {

inline int& FailedChecks() {
    static int failed = 0;
    return failed;
}

inline void Fail(const char* file, int line, const std::string& what) {
    ++FailedChecks();
    const std::string path = file;
    const std::size_t slash = path.find_last_of("\\/");
    std::printf("  FAIL %s:%d: %s\n",
                path.substr(slash == std::string::npos ? 0 : slash + 1).c_str(), line,
                what.c_str());
    std::fflush(stdout);
}

inline std::string Show(std::uint32_t v) {
    return std::to_string(v);
}
inline std::string Show(int v) {
    return std::to_string(v);
}
inline std::string Show(bool v) {
    return v ? "true" : "false";
}
inline std::string Show(const std::string& v) {
    return "\"" + v + "\"";
}
inline std::string Show(const std::optional<std::uint32_t>& v) {
    return v ? std::to_string(*v) : "nothing";
}

// A named field of the game: where it lies and how many bytes are accessed.
struct Place {
    const char* name;
    std::uint32_t address;
    int width;
};

// A write through the link and what the game then holds at its address, `width` bytes.
struct WriteCase {
    const char* name;
    std::uint32_t address;
    int width;
    std::uint32_t value;
    std::uint32_t expected;
};

// The next whole line of what a stand-in game sent, without its line end; nothing until one
// has arrived.
inline std::optional<std::string> TakeLine(std::string& pending) {
    const std::size_t eol = pending.find('\n');
    if (eol == std::string::npos)
        return std::nullopt;
    std::string line = pending.substr(0, eol);
    pending.erase(0, eol + 1);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

using Test = std::pair<const char*, std::function<void()>>;

inline int RunTests(std::initializer_list<Test> tests) {
    int passed = 0, failed = 0;
    for (const auto& [name, run] : tests) {
        std::printf("%s\n", name);
        std::fflush(stdout);
        FailedChecks() = 0;
        run();
        (FailedChecks() == 0 ? passed : failed) += 1;
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}

} // namespace velmor::check

#define CHECK(cond)                                                                                \
    ((cond) ? true : (::velmor::check::Fail(__FILE__, __LINE__, "CHECK(" #cond ")"), false))
// `what` names the case (a table row) in the failure line.
#define CHECK_EQ(actual, expected, what)                                                           \
    do {                                                                                           \
        const auto a_ = (actual);                                                                  \
        const auto e_ = (expected);                                                                \
        if (!(a_ == e_))                                                                           \
            ::velmor::check::Fail(__FILE__, __LINE__,                                              \
                                  std::string(what) + ": " #actual " is " +                        \
                                      ::velmor::check::Show(a_) + ", expected " +                  \
                                      ::velmor::check::Show(e_));                                  \
    } while (0)

// Ends the test when the stand-in game could not be started: nothing after it would mean
// anything. `sim` has start() and error().
#define START(sim)                                                                                 \
    do {                                                                                           \
        if (!(sim).start()) {                                                                      \
            ::velmor::check::Fail(__FILE__, __LINE__,                                              \
                                  "cannot start the stand-in game: " + (sim).error());             \
            return;                                                                                \
        }                                                                                          \
    } while (0)

namespace velmor::check {

// Each write lands on its bytes and only there: the game holds the expected value, and the byte
// before and the byte after are as they were. `game` has get(address, width).
template <typename Game, typename Link>
void CheckWritesLandOnTheirBytesOnly(Game& game, Link& link,
                                     std::initializer_list<WriteCase> cases) {
    for (const WriteCase& c : cases) {
        const auto before = game.get(c.address - 1, 1);
        const auto after = game.get(c.address + static_cast<std::uint32_t>(c.width), 1);
        CHECK(link.WriteGameMemory(c.address, c.value, c.width));
        CHECK_EQ(game.get(c.address, c.width), std::optional<std::uint32_t>(c.expected), c.name);
        CHECK_EQ(game.get(c.address - 1, 1), before, std::string(c.name) + ", byte before");
        CHECK_EQ(game.get(c.address + static_cast<std::uint32_t>(c.width), 1), after,
                 std::string(c.name) + ", byte after");
    }
}

} // namespace velmor::check
