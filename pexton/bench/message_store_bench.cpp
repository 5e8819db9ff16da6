// Storing a burst of 10,000 reports in an empty box against a plain append
// of the same bytes: each record's bytes written with one write(2) as it
// comes.
#include "pexton/core/message_store.h"
#include "testing/support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kReports = 10000;

std::vector<pexton::CEventMessage> Reports() {
    std::vector<pexton::CEventMessage> reports(kReports);
    for (int i = 0; i < kReports; ++i) {
        const std::string text = "Subject: Event Report : Motion Detected\nFrom: Lobby " + std::to_string(i) +
                                 "\nMessage : DVR detected that an event has been occurred.\nEvent Time : "
                                 "2026-12-26 07:00:00\nEvent Type : Motion Detected\nCamera Channel : 3\n";
        reports[i].Parse(std::u16string(text.begin(), text.end()));
        reports[i].m_status = 1;
    }
    return reports;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Each iteration stores the burst in a fresh empty box and writes the same
// bytes to a fresh empty file, in alternating order; only the storing and
// the writing are timed, not making the box or the file nor freeing the
// list afterwards. The iteration time is ours, "vs_bare" the ratio.
void BM_StoreReports(benchmark::State& state) {
    const std::vector<pexton::CEventMessage> reports = Reports();
    std::vector<std::vector<uint8_t>> bytes;
    for (const pexton::CEventMessage& r : reports) {
        pexton::CArchive ar;
        r.Store(ar);
        bytes.push_back(ar.Bytes());
    }
    testutil::TempFolder folder("pexton-bench");
    const std::string box = folder.path() + "/Messages/box1.txt";
    const std::string plain = folder.path() + "/plain.txt";
    const auto ours = [&] {
        std::filesystem::remove(box);
        auto store = std::make_unique<pexton::CMessageStore>(folder.path(), kReports);
        store->Load(nullptr);
        // As the server hands them over: records of their own, fresh from
        // the parser.
        std::vector<pexton::CEventMessage> burst = reports;
        const auto t0 = Clock::now();
        for (pexton::CEventMessage& r : burst) store->Append(std::move(r));
        const double took = Seconds(t0);
        store.reset();
        return took;
    };
    const auto bare = [&] {
        std::filesystem::remove(plain);
        const int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const uint8_t count[4] = {0, 0, 0, 0};
        benchmark::DoNotOptimize(::write(fd, count, 4));
        const auto t0 = Clock::now();
        for (const std::vector<uint8_t>& b : bytes) benchmark::DoNotOptimize(::write(fd, b.data(), b.size()));
        const double took = Seconds(t0);
        ::close(fd);
        return took;
    };
    double oursTotal = 0, bareTotal = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        double o, b;
        if (oursFirst) {
            o = ours();
            b = bare();
        } else {
            b = bare();
            o = ours();
        }
        oursFirst = !oursFirst;
        oursTotal += o;
        bareTotal += b;
        state.SetIterationTime(o);
    }
    state.counters["vs_bare"] = bareTotal > 0 ? oursTotal / bareTotal : 0;
    state.SetItemsProcessed(state.iterations() * kReports);
}
BENCHMARK(BM_StoreReports)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
