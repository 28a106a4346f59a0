/*
 * Turns argv into an Options value and refuses bad input before the game starts. Callbacks
 * registered in parseOptions convert text while the library parses, and throw its ValidationError,
 * so their failures reach the same handler as the library's own. After a successful parse, misuse
 * looks at combinations, since it needs the full set of options. When no options come back, the
 * caller has to return exitCode, which is 2 for bad input.
 */
#include "app/options.hpp"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>
#include <string_view>

#include "powerups/powerups.hpp"

namespace ok {

namespace {

// Digits only, no sign, spaces or prefix: "-1" must not wrap to a huge value, "" must not become 0,
// and a number past the type's range is refused rather than clamped.
template <class Whole> Whole wholeNumber(const std::string& option, const std::string& text, Whole least) {
    const Whole most = std::numeric_limits<Whole>::max();
    const std::string expected = "expected a whole number from " + std::to_string(least) + " to " +
                                 std::to_string(most) + ", got '" + text + "'";
    // A run of digits too long for the type passes digitsOnly and is refused through error, as
    // from_chars reports it out of range. On failure from_chars leaves value alone, hence the
    // initial 0.
    Whole value{};
    const bool digitsOnly = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!digitsOnly || error != std::errc{} || end != text.data() + text.size() || value < least)
        throw CLI::ValidationError(option, expected);
    return value;
}

// A finite number of seconds above 0: "nan" would compare false against any limit.
double positiveSeconds(const std::string& option, const std::string& text) {
    double value = 0;
    // from_chars takes 1e3 as 1000, but also inf and nan, which is why isfinite is tested. Text
    // such as 5s parses as 5 and stops early, so end has to reach the end of the text.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) ||
        value <= 0)
        throw CLI::ValidationError(option, "expected a number of seconds above 0, got '" + text + "'");
    return value;
}

// Options uses an empty string to mean not given for the data folder, the screenshot and the input
// script, so an empty argument let through would act as if the option were absent.
std::string nonEmpty(const std::string& option, const std::string& text, const char* what) {
    if (text.empty()) throw CLI::ValidationError(option, std::string("expected ") + what + ", got nothing");
    return text;
}

// Built from PowerUpKinds::all, so a kind added there is accepted by --show-power-up without a
// change here.
std::vector<std::string> powerUpKindNames() {
    std::vector<std::string> names;
    for (std::string_view kind : PowerUpKinds::all)
        names.emplace_back(kind);
    return names;
}

// Options that only act together with others. Each misuse is an error: silently doing nothing would
// leave a script believing it got a report, a screenshot or a limit.
std::string misuse(const CLI::App& cli, const Options& o) {
    // The result is the first problem found, or an empty string. cli.count is asked where the
    // value cannot show whether the option was given: maxGameSeconds holds 900 and atFrame 120 by
    // default.
    const bool matchRun = o.headless && !o.mode.empty();
    if (o.report && !matchRun)
        return "--report needs --mode and --headless: only a headless match run reports";
    if (cli.count("--max-game-seconds") && !matchRun)
        return "--max-game-seconds needs --mode and --headless: it limits a headless match run";
    if (!o.screenshot.empty() && o.headless) return "--screenshot needs a window, so not --headless";
    if (cli.count("--at-frame") && o.screenshot.empty()) return "--at-frame needs --screenshot";
    if (o.perfReport && o.headless) return "--perf-report measures window frames, so not --headless";
    // count looks at presence and not at the value, so even --power-ups off is refused without
    // --mode.
    for (const char* setting :
         {"--power-ups", "--weather", "--replays", "--keepers-jump", "--endless", "--show-power-up"})
        if (cli.count(setting) && o.mode.empty())
            return std::string(setting) + " needs --mode: it sets up that match";
    if (!o.inputScript.empty() && !o.mode.empty())
        return "--input-script plays through the menus, so not with --mode";
    return {};
}

} // namespace

// The cast keeps bytes of 0x80 and above intact where char is signed: they would be negative, fall
// below 0x20 and turn the letters of a UTF-8 file name into spaces.
void printError(std::string message) {
    // One line whatever the input held: an argument may carry a line break into the message.
    for (char& c : message)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    std::cerr << "orvand-kettle: " << message << "\n";
}

std::optional<Options> parseOptions(int argc, char** argv, int& exitCode) {
    // cli holds references to o, through the bound fields and the callbacks, so o has to exist
    // before the options are added and live until parsing is done.
    Options o;
    CLI::App cli{"Orvand Kettle: a physics arcade football game"};
    cli.add_flag("--headless", o.headless,
                 "no window and no sound; fixed 1/60 s frames, as fast as possible");
    // Bound as text so that wholeNumber, and not the library's own conversion, decides what counts
    // as a number.
    cli.add_option_function<std::string>(
           "--seed", [&](const std::string& t) { o.seed = wholeNumber<unsigned long long>("--seed", t, 0); },
           "seed of the random generator (runs repeat exactly)")
        ->type_name("N");
    cli.add_option_function<std::string>(
           "--data-dir", [&](const std::string& t) { o.dataDir = nonEmpty("--data-dir", t, "a folder"); },
           "folder of the saved settings and progress")
        ->type_name("DIR");
    // The least value of 1 keeps 0 and negatives out, so -1 in frames means that no limit was
    // given.
    cli.add_option_function<std::string>(
           "--frames", [&](const std::string& t) { o.frames = wholeNumber<long>("--frames", t, 1); },
           "stop after this many frames (of the match, in a headless --mode run)")
        ->type_name("N");
    cli.add_option("--mode", o.mode, "start a match at once")
        ->check(CLI::IsMember({"cpu-vs-cpu", "one-player", "two-players"}));
    cli.add_flag("--report", o.report, "print the match report as JSON when a headless --mode run ends");
    cli.add_option_function<std::string>(
           "--max-game-seconds",
           [&](const std::string& t) { o.maxGameSeconds = positiveSeconds("--max-game-seconds", t); },
           "end a headless --mode run after this much game time")
        ->type_name("SECONDS");
    cli.add_option_function<std::string>(
           "--screenshot",
           [&](const std::string& t) { o.screenshot = nonEmpty("--screenshot", t, "a file name"); },
           "write a PNG of one frame, then exit")
        ->type_name("FILE");
    cli.add_option_function<std::string>(
           "--at-frame", [&](const std::string& t) { o.atFrame = wholeNumber<long>("--at-frame", t, 0); },
           "the frame that --screenshot writes")
        ->type_name("N");
    cli.add_flag("--perf-report", o.perfReport,
                 "print a window run's frame times and memory as JSON at exit");
    cli.add_option("--service", o.service, "base address of the online service");
    // The callback runs just when the option is given, which leaves powerUps empty otherwise and
    // lets startMatch tell off from not given. The check comes before it, so text other than "on"
    // can be taken as off.
    cli.add_option_function<std::string>(
           "--power-ups", [&](const std::string& t) { o.powerUps = t == "on"; },
           "pickups on the pitch (default off)")
        ->check(CLI::IsMember({"on", "off"}));
    // The check has already limited the text to three words, so the final 0 stands for normal.
    cli.add_option_function<std::string>(
           "--weather", [&](const std::string& t) { o.weather = t == "rain"   ? 1
                                                                : t == "snow" ? 2
                                                                              : 0; },
           "the match's weather (default normal)")
        ->check(CLI::IsMember({"normal", "rain", "snow"}));
    cli.add_option_function<std::string>(
           "--replays", [&](const std::string& t) { o.replays = t == "on"; },
           "instant replays of the goals (default off); a replay never changes a match")
        ->check(CLI::IsMember({"on", "off"}));
    cli.add_option_function<std::string>(
           "--keepers-jump", [&](const std::string& t) { o.keepersJump = t == "on"; },
           "a team's button also makes its keeper jump (default off); given, the report counts the saves")
        ->check(CLI::IsMember({"on", "off"}));
    cli.add_flag("--endless", o.endless, "play to 500 instead of 5");
    cli.add_option("--show-power-up", o.showPowerUp,
                   "development: one pickup of this kind and its effect for blue at the kick-off")
        ->check(CLI::IsMember(powerUpKindNames()));
    cli.add_option("--log-level", o.logLevel, "the least important log lines written")
        ->check(CLI::IsMember({"error", "warn", "info", "debug"}));
    cli.add_flag("--dev", o.dev,
                 "development keys act: keypad + wipes the saved data, Y confirms the customise screen");
    cli.add_option_function<std::string>(
           "--input-script",
           [&](const std::string& t) { o.inputScript = nonEmpty("--input-script", t, "a file name"); },
           "replay clicks, keys and screenshots from a file (lines 'FRAME click X Y', 'FRAME key NAME', "
           "'FRAME shot FILE.png')")
        ->type_name("FILE");
    // CallForHelp derives from ParseError, so it has to be caught first; otherwise --help would be
    // printed as an error and exit with 2. cli.exit prints the help text and returns 0.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        exitCode = cli.exit(e);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        printError(e.what());
        exitCode = 2;
        return std::nullopt;
    }
    if (std::string problem = misuse(cli, o); !problem.empty()) {
        printError(problem);
        exitCode = 2;
        return std::nullopt;
    }
    return o;
}

} // namespace ok
