#pragma once
// Velmor's own command line, read before Qt sees it: --help, --version and --run with the game
// command after it. Everything before --run that is not Velmor's own is left to Qt; the
// display Qt is told to use (-display NAME) is noted, so the game is looked for on the display
// the program's own window is on.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mdlvr {

struct CommandLine {
    enum class Action { Show, Help, Version, Error };
    Action action = Action::Show;
    // The game command of --run, empty without it.
    std::vector<std::string> game;
    // The display named by -display / --display, empty when none was given.
    std::string display;
    // Qt gets argv[0 .. qtArgc): the game command is not Qt's to read.
    int qtArgc = 0;
    std::string error; // for Action::Error
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// --help's text and --version's line, each ending in a newline. `keys` is the paragraph on the
// program's global keys, which live outside the link.
std::string Usage(std::string_view keys = {});
std::string VersionLine();

// --help and --version printed, a command line in error refused: the exit code, where the
// line's action is not to show the window; nothing for that one.
std::optional<int> AnswerCommandLine(const CommandLine& line, std::string_view keys);

// One line on standard error, the newline added: every refusal and notice Velmor writes there.
void WriteErrorLine(const std::string& line);
// Writes that line and gives `code`: how a program's main() gives up.
int Fail(const std::string& line, int code);

} // namespace mdlvr
