/*
 * Parses the command line, then runs the game or exits early.
 */
#include "app/app.hpp"

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = ok::parseOptions(argc, argv, exitCode);
    if (!options) return exitCode;
    return ok::runGame(*options);
}
