#pragma once
// CGuiCallGate: work of other threads run on the GUI thread, with the
// caller waiting for it, until the gate closes. A closed gate runs nothing
// more and releases every waiter, so an owner that waits on the GUI thread
// for those threads (its shutdown) never waits on a thread that waits for
// it. Work given on the GUI thread itself runs at once.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace orvik {

class CGuiCallGate {
public:
    // Runs `work` on the GUI thread and returns once it ran: true, or false
    // when the gate was closed first (or closed while waiting; the work
    // then may still be running and must own what it touches).
    bool Run(std::function<void()> work);
    // A value computed on the GUI thread; `fallback` when it did not run.
    template <class R, class F>
    R Call(F&& fn, R fallback) {
        auto result = std::make_shared<R>(fallback);
        Run([result, f = std::forward<F>(fn)]() mutable { *result = f(); });
        return *result;
    }
    // Queues `work` without waiting; dropped when the gate closes first.
    void Post(std::function<void()> work);
    // From now on nothing runs; waiting callers return false.
    void Close();
    bool IsClosed() const;

private:
    struct State {
        mutable std::mutex lock;
        std::condition_variable changed;
        bool closed = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace orvik
