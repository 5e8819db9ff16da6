// Post-to-delivery latency and throughput of thread messages between two
// threads, against a bare std::condition_variable hand-off doing the same
// work in the same run. The "ratio" counter is ours / bare.
#include "platform/win/message_queue.h"
#include "platform/win/sync.h"
#include "platform/win/worker_thread.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sched.h>
#include <thread>

using namespace win;
using Clock = std::chrono::steady_clock;

namespace {

constexpr UINT kPing = WM_APP + 1;
constexpr UINT kLast = WM_APP + 2;

// Where the scheduler puts a thread that answers decides most of a round
// trip's time (on the caller's core, or on one nearer or farther from it:
// about 3, 8 or 13 us a trip here), and it leaves a thread where it put it
// for long stretches. Left to it, our side's and the bare side's answering
// threads sit apart in some runs, and the ratio measures where they sit
// instead of the hand-off. So both run on the CPU the scheduler gave our
// side's answering thread first.
void PinCallingThreadTo(int cpu) {
    if (cpu < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
}

// Answers every ping to the thread that sent it; signals after a batch.
class Echo : public CWorkerThread {
public:
    HANDLE batchDone = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    DWORD replyTo = 0;
    HANDLE started = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    bool stays = false;  // runs where it started, on `cpu`
    int cpu = -1;
    ~Echo() override {
        CloseHandle(batchDone);
        CloseHandle(started);
    }
    BOOL InitInstance() override {
        if (stays) {
            cpu = sched_getcpu();
            PinCallingThreadTo(cpu);
        }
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
    Echo echo;
    echo.replyTo = GetCurrentThreadId();
    echo.stays = true;
    echo.CreateThread();
    WaitForSingleObject(echo.started, INFINITE);
    Mailbox toBare, fromBare;
    std::thread bare([&] {
        PinCallingThreadTo(echo.cpu);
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
BENCHMARK(BM_RoundTripLatency)->UseManualTime();

void BM_Throughput(benchmark::State& state) {
    constexpr int kBatch = 5000;  // below the queue's bound
    Echo echo;
    echo.CreateThread();
    Mailbox bareBox;
    std::mutex doneMutex;
    std::condition_variable doneCv;
    bool bareDone = false;
    std::thread bare([&] {
        for (;;) {
            const Message v = bareBox.Take();
            if (v.msg == WM_QUIT) return;
            if (v.msg == kLast) {
                std::lock_guard<std::mutex> lock(doneMutex);
                bareDone = true;
                doneCv.notify_one();
            }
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
        {
            std::unique_lock<std::mutex> lock(doneMutex);
            doneCv.wait(lock, [&] { return bareDone; });
            bareDone = false;
        }
        return Seconds(t0, Clock::now());
    };
    double ours = 0, base = 0;
    RunSidesInTurn(state, runOurs, runBare, ours, base);
    bareBox.Put(Message{WM_QUIT, 0, 0});
    bare.join();
    echo.QuitAndJoin(INFINITE);
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["bare_msgs_per_s"] = benchmark::Counter(base > 0 ? double(state.iterations()) * kBatch / base : 0);
    state.counters["ratio"] = benchmark::Counter(base > 0 ? ours / base : 0);
}
BENCHMARK(BM_Throughput)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
