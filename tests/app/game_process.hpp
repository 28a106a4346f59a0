#pragma once
// Runs the built game as a child process and collects its exit code, standard output and error.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/scratch_dir.hpp"

namespace ok::test {

struct GameRun {
    int exitCode = -1; // -1 when it had to be killed
    std::string out, err;
};

inline std::string gameBinary() {
    const char* dir = std::getenv("OK_BINARY_DIR");
    return (std::filesystem::path(dir ? dir : ".") / "orvand-kettle").string();
}

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs `program` with `args` (argv[0] is the program), killed after `limit`: only a hung run should meet
// it, also a sanitizer build's window run on a busy two-core machine.
inline GameRun runProcess(const std::vector<std::string>& args,
                          std::chrono::seconds limit = std::chrono::seconds(180)) {
    ScratchDir dir;
    const std::string out = (dir / "out").string(), err = (dir / "err").string();
    pid_t child = fork();
    if (child == 0) {
        dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    GameRun run;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.out = readFile(out);
    run.err = readFile(err);
    return run;
}

// The game with these options.
inline GameRun runGameProcess(std::vector<std::string> options) {
    options.insert(options.begin(), gameBinary());
    return runProcess(options);
}

// The last line of a text, without its line break.
inline std::string lastLine(const std::string& text) {
    std::string trimmed = text.substr(0, text.find_last_not_of('\n') + 1);
    return trimmed.substr(trimmed.find_last_of('\n') + 1);
}

} // namespace ok::test
