#include "app/options.hpp"

#include <CLI/CLI.hpp>
#include <iostream>

namespace ok {

std::optional<Options> parseOptions(int argc, char** argv, int& exitCode) {
    Options o;
    CLI::App cli{"Orvand Kettle: a physics arcade football game"};
    cli.add_flag("--headless", o.headless, "no window and no sound; fixed 1/60 s frames, as fast as possible");
    cli.add_option("--seed", o.seed, "seed of the random generator (runs repeat exactly)");
    cli.add_option("--data-dir", o.dataDir, "folder of the saved settings and progress");
    cli.add_option("--frames", o.frames, "stop after this many frames");
    cli.add_option("--mode", o.mode, "start a match at once")
        ->check(CLI::IsMember({"cpu-vs-cpu", "one-player", "two-players"}));
    cli.add_flag("--report", o.report, "print the match report as JSON when the match ends");
    cli.add_option("--max-game-seconds", o.maxGameSeconds, "end a match run after this much game time")
        ->check(CLI::PositiveNumber);
    cli.add_option("--screenshot", o.screenshot, "write a PNG of one frame, then exit");
    cli.add_option("--at-frame", o.atFrame, "the frame that --screenshot writes")->check(CLI::NonNegativeNumber);
    cli.add_flag("--perf-report", o.perfReport, "print frame times and memory as JSON at exit");
    cli.add_option("--service", o.service, "base address of the online service");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        exitCode = cli.exit(e);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        std::cerr << "orvand-kettle: " << e.what() << "\n";
        exitCode = 2;
        return std::nullopt;
    }
    return o;
}

} // namespace ok
