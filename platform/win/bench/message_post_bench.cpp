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

// The CPU on which both answering threads of the round trip run: the first
// one the process may use other than the caller's, or the caller's when it
// has no other. Where the scheduler puts an answering thread decides most
// of a trip's time (on the caller's core, or on one nearer or farther from
// it: about 3, 8 or 13 us a trip here), and it leaves a thread where it put
// it for long stretches. Left to it, our side's and the bare side's
// answering threads sit apart in some runs, and the ratio measures where
// they sit instead of the hand-off; on one CPU they sit alike.
int PartnerCpu() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return -1;
    const int caller = sched_getcpu();
    int first = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        if (cpu != caller) return cpu;
        first = cpu;
    }
    return first;
}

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
    int cpu = -1;  // where it runs, when set
    ~Echo() override { CloseHandle(batchDone); }
    BOOL InitInstance() override {
        PinCallingThreadTo(cpu);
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

// Runs one sample of each side, ours first in every other sample and the
// bare first in the rest: the side that runs first meets a thread that
// slept through the other side's sample, so each side goes first as often
// as the other. Adds the bare side's time to `base`; returns ours.
template <class Ours, class Bare>
double RunBothInTurn(size_t sample, Ours& runOurs, Bare& runBare, double& base) {
    if (sample % 2 == 0) {
        const double ours = runOurs();
        base += runBare();
        return ours;
    }
    base += runBare();
    return runOurs();
}

void BM_RoundTripLatency(benchmark::State& state) {
    constexpr int kTrips = 200;
    MSG msg;
    PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE);  // gives this thread its queue before replies come
    const int partnerCpu = PartnerCpu();
    Echo echo;
    echo.replyTo = GetCurrentThreadId();
    echo.cpu = partnerCpu;
    echo.CreateThread();
    Mailbox toBare, fromBare;
    std::thread bare([&] {
        PinCallingThreadTo(partnerCpu);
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
    size_t sample = 0;
    for (auto _ : state) {
        const double trips = RunBothInTurn(sample++, runOurs, runBare, base);
        ours += trips;
        state.SetIterationTime(trips);
    }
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
    size_t sample = 0;
    for (auto _ : state) {
        const double batch = RunBothInTurn(sample++, runOurs, runBare, base);
        ours += batch;
        state.SetIterationTime(batch);
    }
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
