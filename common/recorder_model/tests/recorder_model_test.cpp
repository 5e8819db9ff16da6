/*
 * Compares the recorder model table with a second, hand-written copy of its expected contents, so
 * a change to one side alone fails. Two helpers flatten a row's switches and its small numbers
 * into text, which lets a whole row be compared as one string and shows the difference in the
 * failure message. The later tests cover what is computed from a row: indices outside the table,
 * rules that also take a channel count or a capability, and answers derived from the model index.
 */
#include "common/recorder_model/recorder_model.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zr_model::RecorderModel;
using zr_model::Traits;

// The names of a row's traits that are on, in the order of the members.
std::string OnTraits(const RecorderModel& m) {
    // The order here fixes the order of the words in kRows, because the two texts are compared
    // exactly. A trait left out of this list would go unchecked.
    const std::pair<bool, const char*> all[] = {
        {m.firstDesign, "firstDesign"},
        {m.ex2555, "ex2555"},
        {m.newerEx2555, "newerEx2555"},
        {m.qdFamily, "qdFamily"},
        {m.littleEndian, "littleEndian"},
        {m.littleEndianAt4, "littleEndianAt4"},
        {m.ipChannelMask, "ipChannelMask"},
        {m.bigEndianSetupVersion, "bigEndianSetupVersion"},
        {m.olderRateCodes, "olderRateCodes"},
        {m.frameStreamFlag, "frameStreamFlag"},
        {m.allIp, "allIp"},
        {m.networkCameras, "networkCameras"},
        {m.hybridInputs, "hybridInputs"},
        {m.noIpCameras, "noIpCameras"},
        {m.wideSmartGrid, "wideSmartGrid"},
        {m.resolutionRates, "resolutionRates"},
        {m.groupedResolutions, "groupedResolutions"},
        {m.onvifWebClient, "onvifWebClient"},
        {m.paneStandard, "paneStandard"},
        {m.talkWithoutAudioInput, "talkWithoutAudioInput"},
        {m.hostWritesExport, "hostWritesExport"},
        {m.singleAlarmOutput, "singleAlarmOutput"},
        {m.compactSetup, "compactSetup"},
        {m.sccLists, "sccLists"},
        {m.fixedSensorCamera, "fixedSensorCamera"},
        {m.ownRateTable, "ownRateTable"},
        {m.mailSslLabel, "mailSslLabel"},
        {m.adminByName, "adminByName"},
        {m.ownLogNames, "ownLogNames"},
    };
    std::string out;
    // The first name gets no leading space, so a row with no trait on gives an empty string, as
    // rows 8 and 10 expect.
    for (const auto& [on, name] : all)
        if (on) out += out.empty() ? name : std::string(" ") + name;
    return out;
}

// setup ptz log channel smart event stream extra logBlock update, as one text.
std::string Kinds(const RecorderModel& m) {
    std::string out;
    // Row 5's "3 2 3 1 3 2 2 8 100 4" thus reads setupKind 3, ptzPanelKind 2, and so on to
    // extraChannels 8, logBlock 100 and updateGroup 4.
    for (int v : {m.setupKind, m.ptzPanelKind, m.logKind, m.channelKind, m.smartSearchKind, m.eventSearchKind,
                  m.streamKind, m.extraChannels, m.logBlock, m.updateGroup})
        out += (out.empty() ? "" : " ") + std::to_string(v);
    return out;
}

// The two defaults let a row omit its tail: only the QD rows give an updateName, and only row 12
// gives a parserRefinesTo, 13.
struct Row {
    int index;
    const char* family;
    uint32_t familyBit;
    const char* kinds;
    const char* traits;
    const char* updateName = "";
    int parserRefinesTo = 0;
};

// Rows 8 and 10 lie inside the table but name no model; they still carry stream kind 2 and log
// block 30. The three QD rows share one family name and a family bit of 0, so only the index and
// the later columns tell them apart.
const Row kRows[] = {
    {0, "TK98XX", 2, "1 1 1 0 1 1 2 0 30 1", "firstDesign paneStandard"},
    {1, "W25X", 1, "1 1 1 0 1 1 2 0 30 1", "firstDesign paneStandard"},
    {2, "TK68XX", 4, "1 1 1 0 1 1 2 0 30 2", "firstDesign littleEndianAt4 paneStandard"},
    {3, "TK25XX", 16, "3 2 2 2 2 1 5 2 30 3",
     "ex2555 ipChannelMask bigEndianSetupVersion olderRateCodes frameStreamFlag wideSmartGrid paneStandard"},
    {4, "TK75XX", 8, "3 2 2 2 2 1 5 2 30 3",
     "ex2555 ipChannelMask bigEndianSetupVersion olderRateCodes frameStreamFlag resolutionRates groupedResolutions "
     "paneStandard"},
    {5, "TPS4XXX", 32, "3 2 3 1 3 2 2 8 100 4",
     "ex2555 newerEx2555 littleEndian networkCameras hybridInputs paneStandard"},
    {6, "TPM2XXX", 64, "3 2 3 1 3 2 2 0 100 4",
     "ex2555 newerEx2555 littleEndian noIpCameras resolutionRates paneStandard"},
    {7, "TPW3XXX", 128, "3 2 3 1 0 2 2 24 100 4", "ex2555 newerEx2555 littleEndian allIp networkCameras paneStandard"},
    {8, "", 0, "0 0 0 0 0 0 2 0 30 0", ""},
    {9, "TPW9XXX", 256, "3 2 3 1 0 2 2 4 100 4", "ex2555 newerEx2555 littleEndian allIp networkCameras onvifWebClient"},
    {10, "", 0, "0 0 0 0 0 0 2 0 30 0", ""},
    {11, "QD", 0, "4 3 4 0 0 0 2 0 30 11",
     "qdFamily hostWritesExport singleAlarmOutput compactSetup sccLists fixedSensorCamera ownRateTable mailSslLabel "
     "adminByName ownLogNames",
     "TK8557"},
    {12, "QD", 0, "4 3 4 0 0 0 2 0 30 12", "qdFamily talkWithoutAudioInput hostWritesExport mailSslLabel", "TK1581",
     13},
    {13, "QD", 0, "4 3 4 0 0 0 2 0 30 13", "qdFamily", "TK6981"},
};

TEST(RecorderModelTable, EachRowHasItsModelsTraits) {
    // Fatal on purpose: with differing counts the row-by-row comparison below would mean little.
    ASSERT_EQ(std::size(kRows), zr_model::kRecorderModelCount);
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.index);
        const RecorderModel& m = Traits(r.index);
        EXPECT_EQ(m.index, r.index);
        // Compares characters, not pointers, and a null pointer does not equal "", so the unnamed
        // rows must hold an empty string.
        EXPECT_STREQ(m.family, r.family);
        EXPECT_EQ(m.familyBit, r.familyBit);
        EXPECT_EQ(Kinds(m), r.kinds);
        EXPECT_EQ(OnTraits(m), r.traits);
        EXPECT_EQ(m.Known(), r.family[0] != 0);
        // A null updateName counts as empty here, since EXPECT_STREQ would tell the two apart.
        EXPECT_STREQ(m.updateName ? m.updateName : "", r.updateName);
        EXPECT_EQ(m.parserRefinesTo, r.parserRefinesTo);
    }
}

TEST(RecorderModelTable, IndicesOutsideTheTableReadNoModel) {
    // -1 and 14 are the nearest misses on either side. In 64 bits 0xFFFFFFFF stays a positive
    // number, distinct from -1. A row added at index 14 would make that value valid.
    for (int64_t index : {-1LL, 14LL, 255LL, 0xFFFFLL, 0xFFFFFFFFLL}) {
        SCOPED_TRACE(index);
        const RecorderModel& m = Traits(index);
        EXPECT_FALSE(m.Known());
        EXPECT_FALSE(m.AboveFirstGroup());
        EXPECT_EQ(OnTraits(m), "");
        EXPECT_EQ(m.setupKind, zr_model::SETUP_NONE);
    }
}

// The rules that combine a row with the recorder's channel count and capability.
TEST(RecorderModelTable, RulesWithChannelCountAndCapability) {
    struct Case {
        int index, channels;
        bool ipCapability;
        bool little;
        int streamKind, smartSearch;
    };
    // Model 2 appears twice because its answers turn on the channel count: 4 channels give
    // little-endian, stream kind 4 and no smart search, while 8 give the row's own 2 and 1. Model
    // 3 turns on the capability: its smart search kind 2 is reported only with it, otherwise 0.
    // Models 5 and 6 keep kind 3 without it.
    const Case cases[] = {
        {0, 4, false, false, 2, 1}, {2, 4, false, true, 4, 0}, {2, 8, false, false, 2, 1}, {3, 16, false, false, 5, 0},
        {3, 16, true, false, 5, 2}, {4, 8, true, false, 5, 2}, {5, 4, false, true, 2, 3},  {6, 16, false, true, 2, 3},
        {7, 24, false, true, 2, 0}, {9, 4, false, true, 2, 0}, {8, 4, false, false, 2, 0}, {12, 16, false, false, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.index << ", " << c.channels << " channels");
        const RecorderModel& m = Traits(c.index);
        EXPECT_EQ(m.LittleEndianWith(c.channels), c.little);
        EXPECT_EQ(m.StreamKindWith(c.channels), c.streamKind);
        EXPECT_EQ(m.SmartSearchKindWith(c.channels, c.ipCapability), c.smartSearch);
    }
}

// Rows 8 and 10 count as above the first group although they name no model, unlike indices outside
// the table. The setup version sits at 12 for just the rows with ex2555, at 4 for the rest.
TEST(RecorderModelTable, DerivedAnswers) {
    // model: above first group, setup version at
    const int expected[14][2] = {
        {0, 4},  {0, 4}, {0, 4},  {1, 12}, {1, 12}, {1, 12}, {1, 12},
        {1, 12}, {1, 4}, {1, 12}, {1, 4},  {1, 4},  {1, 4},  {1, 4},
    };
    // The bound is written out, so a new table row needs its own pair in expected and a higher
    // limit here.
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(i);
        const RecorderModel& m = Traits(i);
        EXPECT_EQ(m.AboveFirstGroup() ? 1 : 0, expected[i][0]);
        EXPECT_EQ(m.SetupVersionAt(), expected[i][1]);
    }
    // Model 7 accepts 24 channels as all IP, but 25 gives 0. Model 3 with 16 channels gives 2,
    // equal to its extraChannels, and model 6, with no extra channels, gives 0.
    EXPECT_EQ(zr_model::IpChannelCount(7, 24), 24u);
    EXPECT_EQ(zr_model::IpChannelCount(7, 25), 0u);
    EXPECT_EQ(zr_model::IpChannelCount(3, 16), 2u);
    EXPECT_EQ(zr_model::IpChannelCount(6, 16), 0u);
}

}  // namespace
