// Sanitizer builds only. Mesa unloads its GL driver when the last display closes; the blocks the driver
// still points to from its own globals then turn into leak reports from an unknown module, which no
// suppression can name. Holding the driver open for the life of the process keeps those blocks
// reachable, so only a real leak is reported, under the driver's name. (Every Mesa driver file is the
// same library, so this one also stands for the driver a desktop display picks.)

#include <dlfcn.h>

namespace {

const bool kDriverHeld = dlopen(OK_GL_DRIVER, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE) != nullptr;

} // namespace
