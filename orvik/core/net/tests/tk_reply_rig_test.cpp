// The TK reply fuzz program keeps one site store for its whole run and puts
// it back after every input: each input of its corpus must do the same on
// that store, whichever inputs ran before it, as on a store of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "orvik/core/net/fuzz/tk_reply_rig.h"
#include "testing/support/temp_folder.h"

namespace {

struct CorpusInput {
    std::string name;
    std::vector<uint8_t> bytes;
};

std::vector<CorpusInput> ReadCorpus() {
    const char* source = std::getenv("ZR_SOURCE_DIR");
    const std::filesystem::path folder =
        std::filesystem::path(source ? source : ZR_SOURCE_DIR) / "orvik/core/net/fuzz/corpus/orvik_tk_reply_fuzz";
    std::vector<CorpusInput> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        inputs.push_back({entry.path().filename().string(),
                          std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    std::sort(inputs.begin(), inputs.end(), [](const CorpusInput& a, const CorpusInput& b) { return a.name < b.name; });
    return inputs;
}

TEST(TkReplyFuzzRig, EveryInputDoesTheSameInAnyOrderAsOnAStoreOfItsOwn) {
    const testutil::WorkingFolder work;  // the store's setup files
    const std::vector<CorpusInput> inputs = ReadCorpus();
    ASSERT_FALSE(inputs.empty());

    std::vector<std::string> alone(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        tkfuzz::TkReplyRig rig;
        rig.Run(inputs[i].bytes.data(), inputs[i].bytes.size(), &alone[i]);
    }

    std::vector<size_t> order(inputs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "last to first" : "first to last");
        if (reversed) std::reverse(order.begin(), order.end());
        tkfuzz::TkReplyRig rig;
        for (const size_t i : order) {
            std::string outcome;
            rig.Run(inputs[i].bytes.data(), inputs[i].bytes.size(), &outcome);
            EXPECT_EQ(outcome, alone[i]) << inputs[i].name;
        }
    }
}

}  // namespace
