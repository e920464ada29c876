#pragma once
// A tiny assertion helper for the plain C++ test programs that run under Wine (no test framework
// is available there). A failed check prints its file, line and values and the test goes on; a
// test passes when none of its checks failed. RunTests prints a line per test and a final
// "N passed, M failed" and gives the program's exit code.

#include <cstdint>
#include <cstdio>
#include <functional>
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
