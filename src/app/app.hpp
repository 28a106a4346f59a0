#pragma once
#include "app/options.hpp"

namespace ok {

class Store;

// Runs the game with the given options on the store of the data folder; returns the process exit code:
// 2 when the store cannot be opened, or a fatal error (a write the store could not keep) stops the game.
int runGame(const Options& options);

// The same on a store already open; tests hand in one whose writes fail on command.
int runGame(const Options& options, Store& store);

} // namespace ok
