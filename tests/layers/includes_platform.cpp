// The twin of the backend includes: with the same build settings a platform header compiles, so the
// others fail for the missing header and nothing else.
#include "platform/physics.hpp"
#include "platform/window.hpp"
