#pragma once
// Routines: C++20 coroutines that the scene resumes once a frame. A routine runs at once up to its first
// wait. Waits count game time (scaled by the time scale), real time, the end of the frame or the next
// frame, or a condition. A routine belongs to a component and dies with it, or when its object is
// deactivated; routines started by name can be stopped by name, every running instance at once.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ok {

class Component;
class GameObject;
class Time;

// The one argument a routine or a bound operation may take.
using Value = std::variant<std::monostate, bool, int, float, std::string, GameObject*>;

template <class T> T valueAs(const Value& v);

struct WaitRequest {
    enum class Kind { None, GameTime, RealTime, EndOfFrame, NextFrame, Until };
    Kind kind = Kind::None;
    double seconds = 0; // for timed waits: the length, turned into `until` when the wait is registered
    double until = 0;   // game or real time at which the wait is over
    long frame = 0;     // frame in which the wait began (next-frame waits)
    std::function<bool()> condition;
};

class Routine {
  public:
    struct promise_type {
        WaitRequest wait;
        std::exception_ptr fatal; // a fatal error that ended the routine, for its starter or resumer
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool done() const { return !handle_ || handle_.done(); }
    // Throws the fatal error that ended the routine, if one did. Whoever starts or resumes a routine
    // calls this, so the error goes on from there as if the routine had been a plain call.
    void rethrowFatal() const;
    Handle handle() const { return handle_; }

  private:
    Handle handle_;
};

// Awaitables. Each records what the routine waits on; the scheduler decides when to resume it.
struct WaitAwaitable {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(request); }
    void await_resume() const noexcept {}
};

inline WaitAwaitable wait(double gameSeconds) {
    return {{WaitRequest::Kind::GameTime, gameSeconds, 0, 0, {}}};
}
inline WaitAwaitable waitReal(double realSeconds) {
    return {{WaitRequest::Kind::RealTime, realSeconds, 0, 0, {}}};
}
inline WaitAwaitable endOfFrame() {
    return {{WaitRequest::Kind::EndOfFrame, 0, 0, 0, {}}};
}
inline WaitAwaitable nextFrame() {
    return {{WaitRequest::Kind::NextFrame, 0, 0, 0, {}}};
}
inline WaitAwaitable waitUntil(std::function<bool()> condition) {
    return {{WaitRequest::Kind::Until, 0, 0, 0, std::move(condition)}};
}

// Runs every routine of a scene. Resumes over a snapshot, so routines started or stopped while others
// run are handled in a defined order: new ones wait for the next pass, stopped ones are never resumed.
class RoutineScheduler {
  public:
    explicit RoutineScheduler(const Time& time) : time_(time) {}
    ~RoutineScheduler();

    // Takes a routine that has already run to its first wait. Finished routines are dropped at once.
    void add(Component* owner, std::string name, Routine routine);
    void stop(Component* owner, const std::string& name); // every instance of that name on that owner
    void stopAll(Component* owner);
    int count(const Component* owner, const std::string& name) const;
    size_t size() const { return entries_.size(); }

    void resumeFrame();      // timed, next-frame and condition waits
    void resumeEndOfFrame(); // end-of-frame waits

  private:
    struct Entry {
        Component* owner;
        std::string name;
        Routine routine;
        bool stopped = false;
    };
    void arm(WaitRequest& w) const;
    bool due(const WaitRequest& w, bool endOfFramePass) const;
    void resumeDue(bool endOfFramePass);
    void reap();

    const Time& time_;
    std::vector<std::unique_ptr<Entry>> entries_;
    Entry* running_ = nullptr;
    int depth_ = 0; // resumes nest when a routine starts another one
};

template <class T> T valueAs(const Value& v) {
    if constexpr (std::is_same_v<T, float>) {
        if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
    }
    if constexpr (std::is_same_v<T, int>) {
        if (auto* f = std::get_if<float>(&v)) return static_cast<int>(*f);
    }
    if (auto* p = std::get_if<T>(&v)) return *p;
    return T{};
}

} // namespace ok
