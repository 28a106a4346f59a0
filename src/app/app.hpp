#pragma once
#include "app/options.hpp"

namespace ok {

// Runs the game with the given options; returns the process exit code.
int runGame(const Options& options);

} // namespace ok
