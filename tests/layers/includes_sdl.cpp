// A game file reaching past the platform layer for SDL: must not compile (see tests/CMakeLists.txt).
#include <SDL.h>
