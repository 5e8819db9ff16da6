// The display worker: a burst of wake-ups is one pass over the marked
// channels, in channel order, each painted once.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "orvik/core/view_messages.h"
#include "orvik/media/pipeline/display_worker.h"

namespace orvik {
namespace {

// Runs a real CDisplayWorker thread against a presenter that logs the channels it is told to
// paint. For each case the wake-ups are posted while the thread is still suspended, then it is
// resumed and the log is compared with the expected order. PresentFrame appends under the lock and
// notifies, and the test thread sleeps in WaitFor until the log is long enough.
class RecordingPresenter : public IFramePresenter {
public:
    void PresentFrame(int channel) override {
        std::lock_guard<std::mutex> g(m_lock);
        m_order.push_back(channel);
        m_changed.notify_all();
    }
    void OnDisplayWorkerExit() override {
        std::lock_guard<std::mutex> g(m_lock);
        m_exited = true;
    }
    // After 20 seconds this returns whatever was logged, so a missing picture shows up as a
    // mismatch in the caller, not as a hang.
    std::vector<int> WaitFor(size_t count) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_order.size() >= count; });
        return m_order;
    }
    bool Exited() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_exited;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<int> m_order;
    bool m_exited = false;
};

struct Case {
    const char* name;
    std::vector<int> posted;   // queued before the worker runs
    std::vector<int> painted;  // in this order
};

TEST(DisplayWorker, QueuedWakeUpsAreOnePassInChannelOrder) {
    const Case cases[] = {
        {"repeated channel", {5, 5, 2}, {2, 5}},
        {"out-of-range channel still drains", {70, 5, 2}, {2, 5}},
        {"every channel once", {63, 0, 31, 63, 0}, {0, 31, 63}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPresenter presenter;
        CDisplayWorker worker;
        worker.SetOwner(&presenter);
        // Starting suspended lets the whole burst queue up first; a running worker could paint 5
        // before the wake-up for 2 was posted.
        ASSERT_TRUE(worker.CreateThread(win::CREATE_SUSPENDED));
        for (int ch : c.posted) ASSERT_TRUE(worker.PostThreadMessage(WM_DISPLAY_CHANNEL_READY, win::WPARAM(ch), 0));
        worker.ResumeThread();
        EXPECT_EQ(presenter.WaitFor(c.painted.size()), c.painted);

        // A later wake-up is a pass of its own.
        std::vector<int> then = c.painted;
        // The log is never cleared, so {2, 5} must grow to {2, 5, 7}; a channel still marked from
        // the first pass would show up before the 7.
        then.push_back(7);
        ASSERT_TRUE(worker.PostThreadMessage(WM_DISPLAY_CHANNEL_READY, 7, 0));
        EXPECT_EQ(presenter.WaitFor(then.size()), then);

        ASSERT_TRUE(worker.QuitAndJoin(20000));
        EXPECT_TRUE(presenter.Exited());
    }
}

}  // namespace
}  // namespace orvik
