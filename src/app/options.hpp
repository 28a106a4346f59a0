#pragma once
// Command-line options of the game.
#include <optional>
#include <string>

namespace ok {

struct Options {
    bool headless = false;
    unsigned long long seed = 1;
    std::string dataDir; // empty: the default data folder
    long frames = -1; // stop after this many frames (a headless match run: of the match); -1 runs until quit
    std::string mode; // "", "cpu-vs-cpu", "one-player", "two-players": start that match at once
    bool report = false; // print the match report as JSON at the end
    double maxGameSeconds = 900;
    std::string screenshot; // write a PNG of frame `atFrame`, then exit
    long atFrame = 120;
    bool perfReport = false;
    std::string service = "http://127.0.0.1:8686"; // base address of the online service
    // Match settings of a --mode run. Unset, a headless run plays without power-ups in normal weather
    // (its reports stay comparable) and a window keeps the stored choices.
    std::optional<bool> powerUps;
    std::optional<int> weather;      // as stored in "weatherStatus_": 0 normal, 1 rain, 2 snow
    std::optional<bool> replays;     // the settings panel's replay switch
    std::optional<bool> keepersJump; // the settings panel's keepers-jump switch
    bool endless = false;
    std::string showPowerUp; // development: one pickup of this kind and its effect for blue at the kick-off
    std::string logLevel = "info"; // error, warn, info or debug
    bool dev = false;              // development keys act
    std::string inputScript;       // presses to replay (see platform/input_script.hpp)
};

// Parses argv; on bad input prints a one-line error and returns no options (exit code 2).
std::optional<Options> parseOptions(int argc, char** argv, int& exitCode);

// Prints "orvand-kettle: <message>" as one line on standard error.
void printError(std::string message);

} // namespace ok
