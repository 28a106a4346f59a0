#pragma once
// An error the game cannot play on after, such as a save that can no longer be written. Routines let it
// through instead of ending quietly, so it leaves the frame loop and stops the program with its message.
#include <stdexcept>

namespace ok {

class FatalError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace ok
