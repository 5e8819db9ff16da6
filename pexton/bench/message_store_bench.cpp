// Storing a burst of 10,000 reports in an empty box against a plain append
// of the same bytes: the file's count, then each record's bytes written
// with one write(2) as it comes.
#include "pexton/core/message_store.h"
#include "testing/support/against_bare.h"
#include "testing/support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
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

void BM_StoreReports(benchmark::State& state) {
    const std::vector<pexton::CEventMessage> reports = Reports();
    std::vector<std::vector<uint8_t>> bytes;
    for (pexton::CEventMessage r : reports) {
        pexton::CArchive ar;
        r.Serialize(ar);
        bytes.push_back(ar.Bytes());
    }
    testutil::TempFolder folder("pexton-bench");
    const std::string box = folder.path() + "/Messages/box1.txt";
    const std::string plain = folder.path() + "/plain.txt";
    testutil::RunAgainstBare(
        state,
        [&] {
            std::filesystem::remove(box);
            pexton::CMessageStore store(folder.path(), kReports);
            store.Load(nullptr);
            for (const pexton::CEventMessage& r : reports) store.Append(r);
        },
        [&] {
            const int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const uint8_t count[4] = {0, 0, 0, 0};
            benchmark::DoNotOptimize(::write(fd, count, 4));
            for (const std::vector<uint8_t>& b : bytes) benchmark::DoNotOptimize(::write(fd, b.data(), b.size()));
            ::close(fd);
        });
    state.SetItemsProcessed(state.iterations() * kReports);
}
BENCHMARK(BM_StoreReports)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
