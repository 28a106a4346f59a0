// A game file reaching past the platform layer for Bullet: must not compile (see tests/CMakeLists.txt).
#include <btBulletDynamicsCommon.h>
