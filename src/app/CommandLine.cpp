/*
 * Turns the arguments into a CommandLine and answers those that need no window. ParseCommandLine
 * only records what was asked and prints nothing; AnswerCommandLine then prints the help or
 * version, or refuses an error, and returns an exit code, or nothing when the start should go on.
 * Output that was asked for goes to standard output, errors to standard error.
 */
#include "CommandLine.h"

#include <cstdio>
#include <string_view>

#ifndef VELMOR_VERSION
#error "VELMOR_VERSION must carry the project's version"
#endif

namespace mdlvr {

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    line.qtArgc = argc;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--run") {
            // For velmor -style x --run -- wine g.exe, i is 3, so Qt keeps the first three
            // arguments, first moves from 4 to 5 and game becomes wine and g.exe.
            line.qtArgc = i;
            int first = i + 1;
            if (first < argc && std::string_view(argv[first]) == "--")
                ++first;
            line.game.assign(argv + first, argv + argc);
            // This error replaces a --help or --version given earlier on the line.
            if (line.game.empty()) {
                line.action = CommandLine::Action::Error;
                line.error = "--run needs the game's command: velmor --run -- COMMAND [ARGS...]";
            }
            // Whatever follows belongs to the game, so a --help there is not answered by Velmor.
            break;
        }
        if (arg == "--help" || arg == "-h") {
            line.action = CommandLine::Action::Help;
        } else if (arg == "--version") {
            // Help wins over version in whichever order the two are given.
            if (line.action != CommandLine::Action::Help)
                line.action = CommandLine::Action::Version;
        } else if (arg == "-display" || arg == "--display") {
            // Qt reads the same pair; its value is skipped here so it is never taken for --run.
            if (i + 1 < argc)
                line.display = argv[++i];
        }
    }
    return line;
}

std::string Usage(std::string_view keys) {
    std::string text =
        "Usage: velmor [QT OPTIONS]\n"
        "       velmor [QT OPTIONS] --run -- COMMAND [ARGS...]\n"
        "\n"
        "Edits the running game whose window is titled TKS.\n"
        "\n"
        "  --run -- COMMAND [ARGS...]\n"
        "      start the game COMMAND as Velmor's child, then show the window. A program may\n"
        "      read and write its own child's memory without any privilege, so this needs no\n"
        "      root. As a Steam launch option: velmor --run -- %command%\n"
        "      The game keeps running when Velmor is closed, Ctrl+C included.\n"
        "  --help      show this text and exit\n"
        "  --version   show Velmor's version and exit\n"
        "\n";
    // The program's global keys, a paragraph of their own.
    if (!keys.empty()) {
        // The newline added after keys leaves a blank line before the Qt paragraph, provided keys
        // ends in a newline itself.
        text += keys;
        text += "\n";
    }
    text += "Qt's own options (-display NAME, -platform NAME, -style NAME, ...) work as in any\n"
            "Qt program and come before --run.\n";
    return text;
}

std::string VersionLine() {
    return std::string("velmor ") + VELMOR_VERSION + "\n";
}

// Help and version end with 0, a wrong command line with 2; an empty result tells the caller to
// carry on.
std::optional<int> AnswerCommandLine(const CommandLine& line, std::string_view keys) {
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(Usage(keys).c_str(), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::fputs(VersionLine().c_str(), stdout);
        return 0;
    case CommandLine::Action::Error:
        return Fail("velmor: " + line.error + " (see velmor --help)", 2);
    case CommandLine::Action::Show:
        break;
    }
    return std::nullopt;
}

// The line is passed as an argument, not as the format, so a percent sign in a path or command is
// printed as it stands.
void WriteErrorLine(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

int Fail(const std::string& line, int code) {
    WriteErrorLine(line);
    return code;
}

} // namespace mdlvr
