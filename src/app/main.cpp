/*
 * Runs the game, or exits with the parser's code when it yields no options.
 */
#include "app/app.hpp"
#include "platform/memory.hpp"

int main(int argc, char** argv) {
    ok::shareOneHeap();
    int exitCode = 0;
    auto options = ok::parseOptions(argc, argv, exitCode);
    if (!options) return exitCode;
    return ok::runGame(*options);
}
