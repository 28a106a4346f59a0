#include "platform/routine.hpp"

#include <algorithm>
#include <exception>

#include "platform/fatal_error.hpp"
#include "platform/log.hpp"
#include "platform/time.hpp"

namespace ok {

void Routine::promise_type::unhandled_exception() {
    // A routine that throws ends there and the game goes on, unless the error is fatal: that one is kept
    // for whoever started or resumed the routine, so it reaches the frame loop and stops the game. It is
    // not thrown from here: out of a routine's first run that would free the frame twice.
    try {
        throw;
    } catch (const FatalError&) {
        fatal = std::current_exception();
    } catch (const std::exception& e) {
        log::error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        log::error("routine ended by an unknown exception");
    }
}

void Routine::rethrowFatal() const {
    if (handle_ && handle_.promise().fatal) std::rethrow_exception(handle_.promise().fatal);
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(o.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

RoutineScheduler::~RoutineScheduler() = default;

void RoutineScheduler::arm(WaitRequest& w) const {
    switch (w.kind) {
    case WaitRequest::Kind::GameTime:
        w.until = time_.time() + w.seconds;
        break;
    case WaitRequest::Kind::RealTime:
        w.until = time_.unscaledTime() + w.seconds;
        break;
    case WaitRequest::Kind::NextFrame:
        w.frame = time_.frameCount();
        break;
    default:
        break;
    }
}

bool RoutineScheduler::due(const WaitRequest& w, bool endOfFramePass) const {
    if (endOfFramePass) return w.kind == WaitRequest::Kind::EndOfFrame;
    switch (w.kind) {
    case WaitRequest::Kind::GameTime:
        return time_.time() >= w.until - 1e-9;
    case WaitRequest::Kind::RealTime:
        return time_.unscaledTime() >= w.until - 1e-9;
    case WaitRequest::Kind::NextFrame:
        return time_.frameCount() > w.frame;
    case WaitRequest::Kind::Until:
        return w.condition && w.condition();
    default:
        return false;
    }
}

void RoutineScheduler::add(Component* owner, std::string name, Routine routine) {
    routine.rethrowFatal();
    if (routine.done()) return;
    arm(routine.handle().promise().wait);
    entries_.push_back(std::make_unique<Entry>(Entry{owner, std::move(name), std::move(routine)}));
}

void RoutineScheduler::stop(Component* owner, const std::string& name) {
    for (auto& e : entries_)
        if (e->owner == owner && e->name == name) e->stopped = true;
    reap();
}

void RoutineScheduler::stopAll(Component* owner) {
    for (auto& e : entries_)
        if (e->owner == owner) e->stopped = true;
    reap();
}

int RoutineScheduler::count(const Component* owner, const std::string& name) const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const auto& e) {
        return e->owner == owner && e->name == name && !e->stopped && !e->routine.done();
    }));
}

void RoutineScheduler::resumeFrame() {
    resumeDue(false);
}
void RoutineScheduler::resumeEndOfFrame() {
    resumeDue(true);
}

void RoutineScheduler::resumeDue(bool endOfFramePass) {
    // Routines started during the pass wait for the next one. Entries stay where they are until the
    // pass ends (reaping waits for depth 0), so the first `count` of them are the ones there at its start.
    const size_t count = entries_.size();
    Entry* const outer = running_;
    ++depth_;
    try {
        for (size_t i = 0; i < count; ++i) {
            Entry* e = entries_[i].get();
            // An entry stopped during this pass is still owned by entries_ (reaping waits for depth 0).
            if (e->stopped || e->routine.done()) continue;
            auto& wait = e->routine.handle().promise().wait;
            if (!due(wait, endOfFramePass)) continue;
            wait = {};
            running_ = e;
            e->routine.handle().resume();
            running_ = outer;
            e->routine.rethrowFatal();
            if (!e->routine.done()) arm(e->routine.handle().promise().wait);
        }
    } catch (...) {
        // A fatal error from a routine: the scheduler stays consistent for whoever catches it.
        running_ = outer;
        --depth_;
        throw;
    }
    --depth_;
    reap();
}

void RoutineScheduler::reap() {
    // Never destroy a coroutine frame while any routine is executing: the stopped one may be on the stack.
    if (depth_ > 0 || running_) return;
    std::erase_if(entries_, [](const auto& e) { return e->stopped || e->routine.done(); });
}

} // namespace ok
