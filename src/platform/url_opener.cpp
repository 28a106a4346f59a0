#include "platform/url_opener.hpp"

#include "platform/log.hpp"

#include <cstring>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace ok {

namespace {

bool hasWebScheme(const std::string& url) {
    for (const char* prefix : {"http://", "https://"})
        if (strncasecmp(url.c_str(), prefix, std::strlen(prefix)) == 0) return true;
    return false;
}

} // namespace

bool openUrl(const std::string& url) {
    // Other schemes (file:, custom handlers) could make xdg-open run local programs or open local files.
    if (!hasWebScheme(url)) {
        log::warn("URL opener: only http and https addresses are opened");
        return false;
    }
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    int error = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        log::warn(std::string("URL opener: cannot start xdg-open: ") + std::strerror(error));
        return false;
    }
    // Reaped off the main thread: the handler may take its time, and a frame must not wait for it.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return true;
}

} // namespace ok
