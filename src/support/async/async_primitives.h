#pragma once

#include <memory>

#include <coroutine>
#include <deque>
#include <vector>

class QThreadPool;

// A pool of workers of its own with at most `maxThreads`, for work that must neither queue
// behind Qt's global pool nor grow with the machine's cores. Never destroyed: its destructor
// would wait at exit for work nobody needs any more.
QThreadPool* newLastingPool(int maxThreads);

// Resumes a suspended coroutine from the event loop, never from inside the caller.
void resumeLater(std::coroutine_handle<> handle);

// Lets the events already waiting on the loop run before the caller goes on.
struct YieldToEventLoop {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { resumeLater(handle); }
    void await_resume() const noexcept {}
};

// A one-shot event coroutines can wait for; set() releases every waiter.
// Lets a detached coroutine learn, after a co_await, that the object it runs for is gone
// (services are dropped between test cases while answers are still on their way).
class LifetimeWatch {
public:
    LifetimeWatch() = default;
    // A copy is another object: it gets its own token.
    LifetimeWatch(const LifetimeWatch&) {}
    LifetimeWatch& operator=(const LifetimeWatch&) { return *this; }
    std::weak_ptr<int> watch() const { return _token; }

private:
    std::shared_ptr<int> _token = std::make_shared<int>();
};

class AsyncEvent {
public:
    struct Awaiter {
        AsyncEvent& event;
        bool await_ready() const noexcept { return event._set; }
        void await_suspend(std::coroutine_handle<> handle) { event._waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };

    bool isSet() const { return _set; }
    void set();
    Awaiter wait() { return Awaiter{*this}; }

private:
    bool _set = false;
    std::vector<std::coroutine_handle<>> _waiters;
};

// Lets one coroutine at a time through, the others in arrival order.
class AsyncMutex {
public:
    struct Awaiter {
        AsyncMutex& mutex;
        bool await_ready() noexcept {
            if (mutex._locked) return false;
            mutex._locked = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> handle) { mutex._waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };

    Awaiter lock() { return Awaiter{*this}; }
    // Hands the lock straight to the next waiter, if any.
    void unlock();

private:
    bool _locked = false;
    std::deque<std::coroutine_handle<>> _waiters;
};
