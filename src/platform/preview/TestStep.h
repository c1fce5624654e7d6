// A step a test sets for a point of the program that any thread may reach:
// set and read under a mutex, run outside it, so that the step may wait for
// another thread. Empty unless a test set one.
#pragma once

#include <functional>
#include <mutex>
#include <utility>

namespace preview {

template <class Arg>
class TestStep {
public:
    // Sets the step; returns the one it replaces.
    std::function<void(Arg)> Set(std::function<void(Arg)> step)
    {
        std::lock_guard lock(mutex_);
        return std::exchange(step_, std::move(step));
    }
    void Run(Arg arg)
    {
        const std::function<void(Arg)> step = [this] {
            std::lock_guard lock(mutex_);
            return step_;
        }();
        if (step) step(arg);
    }

private:
    std::mutex mutex_;
    std::function<void(Arg)> step_;
};

}  // namespace preview
