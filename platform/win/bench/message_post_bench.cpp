// Post-to-delivery latency and throughput of thread messages between two
// threads, against a bare std::condition_variable hand-off doing the same
// work in the same run. The "ratio" counter is ours / bare.
#include "platform/win/message_queue.h"
#include "platform/win/sync.h"
#include "platform/win/worker_thread.h"
#include "testing/support/thread_placement.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

using namespace win;
using Clock = std::chrono::steady_clock;

namespace {

constexpr UINT kPing = WM_APP + 1;
constexpr UINT kLast = WM_APP + 2;

// Both sides' threads run on the same two CPUs: the posting thread (this
// one) on the first, the thread that takes the messages on the second.
using testutil::KeepAffinity;
using testutil::PinCallingThreadTo;

// Answers every ping to the thread that sent it; signals after a batch.
class Echo : public CWorkerThread {
public:
    HANDLE batchDone = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    DWORD replyTo = 0;
    HANDLE started = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    int cpu = -1;  // where it runs, when set
    ~Echo() override {
        CloseHandle(batchDone);
        CloseHandle(started);
    }
    BOOL InitInstance() override {
        PinCallingThreadTo(cpu);
        SetEvent(started);
        return TRUE;
    }
    void OnThreadMessage(UINT msg, WPARAM w, LPARAM) override {
        if (msg == kPing) {
            if (replyTo) win::PostThreadMessage(replyTo, kPing, w, 0);
        } else if (msg == kLast) {
            SetEvent(batchDone);
        }
    }
};

// What a thread message carries from the poster to the thread.
struct Message {
    UINT msg;
    WPARAM w;
    LPARAM l;
};

// The bare hand-off: one mailbox each way, carrying the same three values
// as a thread message.
struct Mailbox {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<Message> items;
    void Put(Message v) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            items.push_back(v);
        }
        cv.notify_one();
    }
    Message Take() {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [&] { return !items.empty(); });
        const Message v = items.front();
        items.pop_front();
        return v;
    }
};

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Runs the samples: in each, one run of each side, ours first in every
// other sample and the bare first in the rest, since the side that runs
// first meets threads that slept through the other side's run; each side
// goes first as often as the other. Adds each side's seconds to `ours` and
// `base`; a sample's time is ours.
template <class Ours, class Bare>
void RunSidesInTurn(benchmark::State& state, Ours& runOurs, Bare& runBare, double& ours, double& base) {
    size_t sample = 0;
    for (auto _ : state) {
        double mine;
        if (sample++ % 2 == 0) {
            mine = runOurs();
            base += runBare();
        } else {
            base += runBare();
            mine = runOurs();
        }
        ours += mine;
        state.SetIterationTime(mine);
    }
}

void BM_RoundTripLatency(benchmark::State& state) {
    constexpr int kTrips = 200;
    MSG msg;
    PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE);  // gives this thread its queue before replies come
    KeepAffinity keep;
    const testutil::TwoCpus place = testutil::PickTwoCpus();
    PinCallingThreadTo(place.first);
    Echo echo;
    echo.replyTo = GetCurrentThreadId();
    echo.cpu = place.second;
    echo.CreateThread();
    WaitForSingleObject(echo.started, INFINITE);
    Mailbox toBare, fromBare;
    std::thread bare([&] {
        PinCallingThreadTo(place.second);
        for (;;) {
            const Message v = toBare.Take();
            if (v.msg == WM_QUIT) return;
            if (v.msg == kPing) fromBare.Put(v);
        }
    });
    const auto runOurs = [&] {
        const auto t0 = Clock::now();
        for (int i = 0; i < kTrips; ++i) {
            echo.PostThreadMessage(kPing, static_cast<WPARAM>(i), 0);
            GetMessage(&msg, 0, kPing, kPing);
        }
        return Seconds(t0, Clock::now());
    };
    const auto runBare = [&] {
        const auto t0 = Clock::now();
        for (int i = 0; i < kTrips; ++i) {
            toBare.Put(Message{kPing, static_cast<WPARAM>(i), 0});
            fromBare.Take();
        }
        return Seconds(t0, Clock::now());
    };
    double ours = 0, base = 0;
    RunSidesInTurn(state, runOurs, runBare, ours, base);
    toBare.Put(Message{WM_QUIT, 0, 0});
    bare.join();
    echo.QuitAndJoin(INFINITE);
    state.counters["us_per_trip"] = benchmark::Counter(ours * 1e6 / (double(state.iterations()) * kTrips));
    state.counters["bare_us_per_trip"] = benchmark::Counter(base * 1e6 / (double(state.iterations()) * kTrips));
    state.counters["ratio"] = benchmark::Counter(base > 0 ? ours / base : 0);
}
BENCHMARK(BM_RoundTripLatency)->UseManualTime()->MinTime(2.0);

void BM_Throughput(benchmark::State& state) {
    constexpr int kBatch = 5000;  // below the queue's bound
    KeepAffinity keep;
    const testutil::TwoCpus place = testutil::PickTwoCpus();
    PinCallingThreadTo(place.first);
    Echo echo;
    echo.cpu = place.second;
    echo.CreateThread();
    WaitForSingleObject(echo.started, INFINITE);
    Mailbox bareBox;
    // The end of a batch is signalled the same way on both sides, so that
    // only the hand-off of the messages differs.
    const HANDLE bareDone = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::thread bare([&] {
        PinCallingThreadTo(place.second);
        for (;;) {
            const Message v = bareBox.Take();
            if (v.msg == WM_QUIT) return;
            if (v.msg == kLast) SetEvent(bareDone);
        }
    });
    const auto runOurs = [&] {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) echo.PostThreadMessage(kPing, 0, 0);
        echo.PostThreadMessage(kLast, 0, 0);
        WaitForSingleObject(echo.batchDone, INFINITE);
        return Seconds(t0, Clock::now());
    };
    const auto runBare = [&] {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) bareBox.Put(Message{kPing, 0, 0});
        bareBox.Put(Message{kLast, 0, 0});
        WaitForSingleObject(bareDone, INFINITE);
        return Seconds(t0, Clock::now());
    };
    double ours = 0, base = 0;
    RunSidesInTurn(state, runOurs, runBare, ours, base);
    bareBox.Put(Message{WM_QUIT, 0, 0});
    bare.join();
    CloseHandle(bareDone);
    echo.QuitAndJoin(INFINITE);
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["bare_msgs_per_s"] = benchmark::Counter(base > 0 ? double(state.iterations()) * kBatch / base : 0);
    state.counters["ratio"] = benchmark::Counter(base > 0 ? ours / base : 0);
}
BENCHMARK(BM_Throughput)->UseManualTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
