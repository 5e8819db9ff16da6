// Runs the dump tool on files from the test-side writer (tests run in the
// build's bin folder, where the tool is).
#include "testing/exp_writer/exp_test_writer.h"

#include <unistd.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using exp_writer::CExpTestWriter;
using exp_writer::ExpWriterPlacement;
using exp_writer::ExpWriterRecord;

// A status of -1 means that the tool gave no exit status: the input file could not be written,
// popen failed, or a signal ended the process.
struct DumpRun {
    int status = -1;
    std::string out;
};

// Writes the bytes to a temporary file, runs the tool on it and collects its output. The process
// id in the file name keeps test processes that run side by side from overwriting each other's
// input. Error output is merged in, so tests can search for refusals as well as listings.
DumpRun Dump(const std::vector<uint8_t>& bytes, const std::string& name) {
    const std::string path = testing::TempDir() + std::to_string(getpid()) + "_" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return {};
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    DumpRun run;
    std::FILE* p = popen(("./tavelo-expdump '" + path + "' 2>&1").c_str(), "r");
    if (!p) return run;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) run.out += buf;
    // The loop above has read to the end of the output, so the tool is not left blocked on a full
    // pipe. pclose returns a wait status, which has to be unpacked: exit code 1 is not the number
    // 1 here.
    const int st = pclose(p);
    run.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::remove(path.c_str());
    return run;
}

// Three records with payloads of 100, 101 and 101 bytes. The tests below rely on there being
// three, as they alter record 1 and cut the file inside record 2.
CExpTestWriter Sample() {
    CExpTestWriter w("TK7555", 5);
    w.SetTitle(2, "Gate");
    for (uint8_t kind : {0, 1, 1}) {
        ExpWriterRecord r;
        r.frameKind = kind;
        r.time = 1700000000;
        r.payload.assign(100 + kind, 0x42);
        w.Add(r);
    }
    return w;
}

TEST(ExpDump, PrintsHeadAndRecordResults) {
    const DumpRun run = Dump(Sample().Bytes(), "dump_ok.exp");
    EXPECT_EQ(run.status, 0) << run.out;
    // "#0 " and "#2 " are the first and last of the sample's three records. The space ends the
    // ordinal, so "#2 " would not match a record 20.
    for (const char* text : {"model      TK7555 (kind 5, big-endian, 64-byte headers", "version    5",
                             "title 2    \"Gate\"", "head       digest ok", "#0 ", "#2 ", "end of records"})
        EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
}

// A recorder that sends an audio record twice stores the same bytes twice,
// links and check word included. Under the frame-counter rule the viewer
// plays and checks the first only; under the seconds-and-microseconds rule
// the second is a record of its own, and its links do not continue the
// chain.
TEST(ExpDump, RepeatedAudioIsIgnoredUnderTheFrameCounterRuleOnly) {
    struct Case {
        const char* model;
        bool counters;
        const char* second;
        int status;
    } cases[] = {{"TK9855F", true, "repeated audio, ignored", 0}, {"TK7555", false, "link broken", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        CExpTestWriter w(c.model, 5);
        // Records 0 to 2 are video, which makes the two audio records below numbers 3 and 4 in
        // `places`.
        for (uint8_t kind : {0, 1, 1}) {
            ExpWriterRecord r;
            r.frameKind = kind;
            r.time = 1700000000;
            r.counter = 1;
            r.payload.assign(100 + kind, 0x42);
            w.Add(r);
        }
        for (uint32_t n : {0u, 1u}) {
            ExpWriterRecord a;
            a.type = 2;
            a.time = 1700000000;
            a.micros = n * 40000;
            // The two audio records differ in the time their model goes by: counters 2 and 8 for
            // TK9855F, microseconds 0 and 40000 for TK7555. Only the copy inserted below is a true
            // repeat.
            a.counter = c.counters ? 2 + n * 6 : 0;
            a.payload.assign(200, 0x55);
            w.Add(a);
        }
        // The writer is given five records, but the copy inserted below makes six, so the head has
        // to state six beforehand.
        w.SetRecordCount(6);
        std::vector<ExpWriterPlacement> places;
        auto bytes = w.Bytes(&places);
        // From one header to the next takes in all the bytes stored for record 3, not just its
        // payload.
        const std::vector<uint8_t> first(bytes.begin() + long(places[3].header),
                                         bytes.begin() + long(places[4].header));
        // The copy becomes record 4 and the writer's own second audio record moves to 5. Nothing
        // before the insertion point moves, so the offsets in places[3] stay good for the change
        // made further down.
        bytes.insert(bytes.begin() + long(places[4].header), first.begin(), first.end());

        // The text after the time pair of record `n`.
        auto result = [](const std::string& out, const std::string& n) {
            const size_t at = out.find("#" + n + " ");
            if (at == std::string::npos) return std::string("missing");
            // The tool prints "pair A/B", two spaces and then the result, so the first double
            // space after " pair " marks where the result begins.
            const size_t from = out.find("  ", out.find(" pair ", at)) + 2;
            return out.substr(from, out.find('\n', from) - from);
        };
        const DumpRun run = Dump(bytes, "dump_repeat.exp");
        EXPECT_EQ(run.status, c.status) << run.out;
        EXPECT_EQ(result(run.out, "3"), "ok") << run.out;
        EXPECT_EQ(result(run.out, "4"), c.second) << run.out;

        // Only the first of the twins is altered, so the mismatch has to be reported on record 3
        // itself, under either time rule.
        bytes[places[3].payload + 7] ^= 1;  // the first of them is checked
        const DumpRun bad = Dump(bytes, "dump_repeat_bad.exp");
        EXPECT_EQ(bad.status, 1);
        EXPECT_EQ(result(bad.out, "3"), "check word mismatch") << bad.out;
    }
}

TEST(ExpDump, ReportsFailuresAndBadFiles) {
    std::vector<ExpWriterPlacement> places;
    auto altered = Sample().Bytes(&places);
    // One flipped bit in the payload of record 1 leaves its header and length intact, so the
    // failure is a check word mismatch and not damage.
    altered[places[1].payload + 3] ^= 1;
    const DumpRun bad = Dump(altered, "dump_bad.exp");
    EXPECT_EQ(bad.status, 1);
    // The search starts at the line of record 1, so a mismatch printed for record 0 would not
    // satisfy the test.
    const size_t at = bad.out.find("#1 ");
    ASSERT_NE(at, std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("check word mismatch", at), std::string::npos) << bad.out;

    auto cut = Sample().Bytes(&places);
    // Record 2 keeps its header, which promises 101 bytes, but only 5 of them. The head is still
    // readable, so the exit status is 1 and not 2.
    cut.resize(places[2].payload + 5);
    const DumpRun damaged = Dump(cut, "dump_cut.exp");
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.out.find("DAMAGED: payload cut short"), std::string::npos) << damaged.out;

    const DumpRun unknown = Dump(CExpTestWriter("XX1234", 1).Bytes(), "dump_unknown.exp");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.out.find("unknown model"), std::string::npos) << unknown.out;

    // Dump() creates the file it passes on, so the case of a missing file has to start the tool
    // directly.
    std::FILE* p = popen("./tavelo-expdump /nonexistent/none.exp 2>&1", "r");
    ASSERT_NE(p, nullptr);
    char line[512] = {};
    ASSERT_NE(std::fgets(line, sizeof line, p), nullptr);
    const int st = pclose(p);
    EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 2);
    EXPECT_STREQ(line, "/nonexistent/none.exp: cannot open: No such file or directory\n");
}

}  // namespace
