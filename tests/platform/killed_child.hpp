#pragma once
// A child process that repeats some work and announces each piece on a pipe, killed with SIGKILL at a
// random moment: once the parent has read a number of announcements, and a pause after that. The
// crash tests then check that the store holds whole pieces only.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace ok::test {

// Tells the parent one piece of work is done; a child that cannot tell it stops.
inline void announce(int fd, char what = '.') {
    if (write(fd, &what, 1) != 1) _exit(1);
}

struct KilledChild {
    bool started = false;          // the fork worked
    bool reachedKillPoint = false; // the child announced as much as was waited for
    bool killed = false;           // it died of the signal rather than ending by itself
    int announced = 0;             // every announcement, those read after the kill included
};

// `work(fd)` runs in the child and never returns; it announces on `fd`.
template <class Work> KilledChild killAfter(int announcements, std::chrono::microseconds pause, Work work) {
    KilledChild result;
    int progress[2];
    if (pipe(progress) != 0) return result;
    const pid_t child = fork();
    if (child < 0) return result;
    if (child == 0) {
        close(progress[0]);
        work(progress[1]);
        _exit(0);
    }
    result.started = true;
    close(progress[1]);
    char byte = 0;
    while (result.announced < announcements && read(progress[0], &byte, 1) == 1)
        ++result.announced;
    result.reachedKillPoint = result.announced == announcements;
    std::this_thread::sleep_for(pause);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    result.killed = WIFSIGNALED(status);
    while (read(progress[0], &byte, 1) == 1)
        ++result.announced;
    close(progress[0]);
    return result;
}

} // namespace ok::test
