// What the recording and streaming configuration grid offers per kind and
// model, and how its edits change the block: groups of rows, frame-rate
// clamping, the locks and the alignment of the event sections on OK.
#include "libs/ulmen/frame_rate_rules.h"

#include "platform/win/byte_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ulmen;
using C = FrameRateColumn;

// Sets only the four facts that most tests vary; flags such as extendedStream, resolutionLock and
// ipEnabled keep their defaults until a test sets them.
FrameRateFacts Facts(uint32_t model, uint32_t firmware, uint32_t analog, uint32_t ip = 0) {
    FrameRateFacts f;
    f.modelType = model;
    f.firmware = firmware;
    f.analogChannels = analog;
    f.ipChannels = ip;
    return f;
}

// A block holds sections, a section holds one record per channel, and the value of a RecField is
// the byte offset of that field in the record. Channels count from 0, analog ones first and IP
// channels behind them.
size_t RecordAt(size_t section, uint32_t channel, RecField field) {
    return kRecConfigSectionsAt + section * kRecConfigSectionSize + channel * kRecConfigRecordSize +
           static_cast<size_t>(field);
}
// Reads big-endian, which is the block's order unless hostByteOrder is set in the facts.
uint32_t Rec(const std::vector<uint8_t>& b, size_t section, uint32_t channel, RecField field) {
    return win::LoadBE32(b.data() + RecordAt(section, channel, field));
}
void SetRec(std::vector<uint8_t>& b, size_t section, uint32_t channel, RecField field, uint32_t v) {
    win::StoreBE32(b.data() + RecordAt(section, channel, field), v);
}

std::vector<C> ColumnsOf(const CFrameRateRules& rules) {
    std::vector<C> out;
    for (const FrameRateColumnSpec& c : rules.Columns(700)) out.push_back(c.column);
    return out;
}

TEST(FrameRateRules, RateListsByModelResolutionAndStreamLevel) {
    // Only models 4 and 6 lose rates as the resolution rises, from 7 to 6 to 4; models 3, 5 and 7
    // keep all seven.
    struct Case {
        uint32_t model;
        int counts[3];  // resolutions 0, 1, 2
    } recording[] = {{3, {7, 7, 7}}, {4, {7, 6, 4}}, {5, {7, 7, 7}}, {6, {7, 6, 4}}, {7, {7, 7, 7}}};
    for (const Case& c : recording)
        for (uint32_t r = 0; r < 3; ++r) EXPECT_EQ(RecordRateCount(c.model, r), c.counts[r]) << c.model << " " << r;
    // A higher level never shortens a list: resolution 2 has 2 rates at levels 0 and 1 and 4 rates
    // at level 2.
    const int streaming[3][3] = {{6, 7, 7}, {4, 4, 6}, {2, 2, 4}};  // [resolution][level]
    for (uint32_t r = 0; r < 3; ++r)
        for (int level = 0; level < 3; ++level)
            EXPECT_EQ(StreamRateCount(r, level), streaming[r][level]) << r << " " << level;
    // The flag picks one of two text lists that share the same indexes, so the index stored in a
    // block does not tell the rate by itself.
    EXPECT_STREQ(FrameRateTexts(false)[3], "7.5");
    EXPECT_STREQ(FrameRateTexts(true)[6], "25");

    // The stream level: the extended-stream flag gives 1, firmware 3608 on model 5 and up 2.
    FrameRateFacts f = Facts(5, 3607, 8);
    EXPECT_EQ(CFrameRateRules(FRAMERATE_KIND_STREAM, f).StreamLevel(), 0);
    f.extendedStream = true;
    EXPECT_EQ(CFrameRateRules(FRAMERATE_KIND_STREAM, f).StreamLevel(), 1);
    f.firmware = 3608;
    // The extended-stream flag is still set here, so the result 2 shows that the firmware rule
    // goes before the flag.
    EXPECT_EQ(CFrameRateRules(FRAMERATE_KIND_STREAM, f).StreamLevel(), 2);
    // Firmware 3608 alone does not raise the level on model 4.
    EXPECT_EQ(CFrameRateRules(FRAMERATE_KIND_STREAM, Facts(4, 3608, 8)).StreamLevel(), 0);
}

TEST(FrameRateRules, ModelFourResolutionGoesToGroupsOfFourAndOkAlignsTheEventSections) {
    const CFrameRateRules rules(FRAMERATE_KIND_NORMAL, Facts(4, 3605, 14, 2));
    std::vector<uint8_t> block(kRecConfigBlockSize, 0);
    for (uint32_t c = 0; c < 14; ++c) {
        SetRec(block, 0, c, RecField::FrameRate, 6);  // 30 fps
        // The event sections start at 5 while the main section has 6, so that after AlignSections
        // a copied rate can be told from a clamped one.
        for (size_t s = 1; s < kRecConfigSections; ++s) SetRec(block, s, c, RecField::FrameRate, 5);
    }
    SetRec(block, 0, 6, RecField::FrameRate, 2);  // 5 fps stays
    // "704*480" (2) for channel 6: row 5.
    EXPECT_EQ(rules.Edit(block.data(), 5, C::Resolution, 2), (std::vector<size_t>{4, 5, 6, 7}));
    for (uint32_t c = 0; c < 14; ++c) {
        const bool inGroup = c >= 4 && c <= 7;
        EXPECT_EQ(Rec(block, 0, c, RecField::Resolution), inGroup ? 2u : 0u) << c;
        // Model 4 has four rates at resolution 2, so the last valid index is 3. The 6 of the
        // group's rows is cut to 3, while the 2 of channel 6 is within the list and stays.
        EXPECT_EQ(Rec(block, 0, c, RecField::FrameRate), c == 6 ? 2u : inGroup ? 3u : 6u) << c;
    }
    // The cells of a row in the group now offer the four rates up to 7.5.
    EXPECT_EQ(rules.Cell(4, C::FrameRate, block.data()).count, 4);
    // Only the resolution changes a group: a quality is the row's own.
    EXPECT_EQ(rules.Edit(block.data(), 5, C::Quality, 3), (std::vector<size_t>{5}));
    EXPECT_EQ(Rec(block, 0, 4, RecField::Quality), 0u);

    // With 14 analog channels, index 14 is the first IP channel. Its sections are made to differ
    // on purpose, so that an alignment running past the analog channels would show below.
    SetRec(block, 0, 14, RecField::Resolution, 2);
    SetRec(block, 1, 14, RecField::FrameRate, 6);
    rules.AlignSections(block.data());
    for (uint32_t c = 0; c < 14; ++c)
        for (size_t s = 1; s < kRecConfigSections; ++s) {
            EXPECT_EQ(Rec(block, s, c, RecField::Resolution), Rec(block, 0, c, RecField::Resolution)) << s << " " << c;
            // AlignSections copies the resolution from section 0 but only clamps the rate. In the
            // group the event rate 5 becomes 3, even for channel 6, whose main rate is 2; outside
            // it 5 stays although the main rate is 6.
            EXPECT_EQ(Rec(block, s, c, RecField::FrameRate), c >= 4 && c <= 7 ? 3u : 5u) << s << " " << c;
        }
    // The IP channels' records are not the analog channels' to align.
    EXPECT_EQ(Rec(block, 1, 14, RecField::Resolution), 0u);
    EXPECT_EQ(Rec(block, 1, 14, RecField::FrameRate), 6u);
    // Other models and the streaming kind align nothing.
    std::vector<uint8_t> other = block;
    // Section 1 still has resolution 0 for this channel, so copying would turn it into 1 and fail
    // the check.
    SetRec(other, 0, 0, RecField::Resolution, 1);
    CFrameRateRules(FRAMERATE_KIND_NORMAL, Facts(5, 3605, 8, 8)).AlignSections(other.data());
    EXPECT_EQ(Rec(other, 1, 0, RecField::Resolution), 0u);
}

TEST(FrameRateRules, RowsColumnsAndListsByKindAndModel) {
    // The firmware decides when IP rows appear on model 5: the normal kind has 8 rows at 3603 and
    // 16 at 3604, while streaming still has 8 at 3604 and gains its IP rows together with the
    // profile column at 3605. The IP camera kind lists the IP channels alone, so its row 0 is
    // channel 8.
    struct Case {
        const char* name;
        int kind;
        FrameRateFacts facts;
        std::vector<C> columns;
        size_t rows;
        uint32_t firstChannel;
        // The labels are compared with their padding: the sensor and motion cases expect "1" where
        // the normal, text and streaming cases expect " 1" with a leading blank.
        const char* firstLabel;
    } cases[] = {
        {"model 5 normal",
         FRAMERATE_KIND_NORMAL,
         Facts(5, 3603, 8, 8),
         {C::Channel, C::Resolution, C::Quality, C::FrameRate},
         8,
         0,
         " 1"},
        {"model 5 with IP rows",
         FRAMERATE_KIND_NORMAL,
         Facts(5, 3604, 8, 8),
         {C::Channel, C::Resolution, C::Quality, C::FrameRate},
         16,
         0,
         " 1"},
        {"sensor",
         FRAMERATE_KIND_SENSOR,
         Facts(5, 3603, 8, 8),
         {C::Channel, C::Resolution, C::Quality, C::FrameRate, C::PreAlarm, C::PostAlarm},
         8,
         0,
         "1"},
        {"text",
         FRAMERATE_KIND_TEXT,
         Facts(3, 3603, 14, 2),
         {C::Channel, C::Resolution, C::Quality, C::FrameRate, C::PreAlarm, C::PostAlarm},
         14,
         0,
         " 1"},
        {"motion on model 7",
         FRAMERATE_KIND_MOTION,
         Facts(7, 3597, 16, 16),
         {C::Channel, C::PreAlarm, C::PostAlarm},
         16,
         0,
         "1"},
        {"IP camera",
         FRAMERATE_KIND_IP_CAMERA,
         Facts(5, 3603, 8, 8),
         {C::Channel, C::Resolution, C::Quality, C::FrameRate},
         8,
         8,
         "IP 1"},
        {"streaming without profiles",
         FRAMERATE_KIND_STREAM,
         Facts(5, 3604, 8, 8),
         {C::Channel, C::Resolution, C::Quality, C::FrameRate},
         8,
         0,
         " 1"},
        {"streaming with profiles",
         FRAMERATE_KIND_STREAM,
         Facts(5, 3605, 8, 8),
         {C::Channel, C::Resolution, C::Quality, C::FrameRate, C::Profile},
         16,
         0,
         " 1"},
        {"streaming on model 9", FRAMERATE_KIND_STREAM, Facts(9, 3605, 4, 4), {C::Channel, C::Profile}, 4, 0, " 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CFrameRateRules rules(c.kind, c.facts);
        EXPECT_EQ(ColumnsOf(rules), c.columns);
        // An ASSERT, because the lines below read row 0 and would be out of bounds on an empty
        // list.
        ASSERT_EQ(rules.RowChannels().size(), c.rows);
        EXPECT_EQ(rules.RowChannels()[0], c.firstChannel);
        EXPECT_EQ(rules.RowLabel(0), c.firstLabel);
    }
    // The widths of the event kinds' six columns on a grid 700 wide.
    const std::vector<FrameRateColumnSpec> six = CFrameRateRules(FRAMERATE_KIND_SENSOR, Facts(5, 3603, 8)).Columns(700);
    std::vector<int> widths;
    for (const FrameRateColumnSpec& c : six) widths.push_back(c.width);
    // The widths add up to 680, which leaves 20 of the 700 unused.
    EXPECT_EQ(widths, (std::vector<int>{50, 120, 140, 120, 120, 130}));

    // Model 5 offers seven recording rates at every resolution.
    std::vector<uint8_t> block(kRecConfigBlockSize, 0);
    const CFrameRateRules five(FRAMERATE_KIND_NORMAL, Facts(5, 3605, 8, 8));
    for (uint32_t r = 0; r < 3; ++r) {
        SetRec(block, 0, 0, RecField::Resolution, r);
        EXPECT_EQ(five.Cell(0, C::FrameRate, block.data()).count, 7) << r;
    }
}

TEST(FrameRateRules, PostAlarmListFollowsTheFirmware) {
    std::vector<uint8_t> block(kRecConfigBlockSize, 0);
    // On model 5 the list grows from 10 to 17 entries between firmware 3597 and 3598. Models 7 and
    // 9 have the long list at 3597 already, so the firmware must not be judged without the model.
    struct Case {
        uint32_t model;
        uint32_t firmware;
        int kind;
        int count;
    } cases[] = {{5, 3597, FRAMERATE_KIND_SENSOR, 10},
                 {5, 3598, FRAMERATE_KIND_SENSOR, 17},
                 {5, 3597, FRAMERATE_KIND_TEXT, 10},
                 {7, 3597, FRAMERATE_KIND_SENSOR, 17},
                 {9, 3597, FRAMERATE_KIND_MOTION, 17}};
    for (const Case& c : cases) {
        const CFrameRateRules rules(c.kind, Facts(c.model, c.firmware, 8));
        EXPECT_EQ(rules.Cell(0, C::PostAlarm, block.data()).count, c.count) << c.model << " " << c.firmware;
        // The pre-alarm list has 8 entries in each of these cases, so the firmware rule touches
        // the post-alarm list alone.
        EXPECT_EQ(rules.Cell(0, C::PreAlarm, block.data()).count, 8);
    }
}

TEST(FrameRateRules, LocksOfIpChannelsAndTheResolutionLock) {
    std::vector<uint8_t> block(kRecConfigBlockSize, 0);
    // Channel 3 given to an IP camera counts from firmware 3601 on model 5.
    FrameRateFacts f = Facts(5, 3601, 8, 8);
    // The index is the channel counted from 0, so entry 2 is channel 3 and row 2 of the grid.
    f.ipEnabled[2] = 1;
    const CFrameRateRules locked(FRAMERATE_KIND_SENSOR, f);
    for (C column : {C::Resolution, C::Quality, C::FrameRate, C::PreAlarm, C::PostAlarm}) {
        EXPECT_TRUE(locked.Cell(2, column, block.data()).readOnly);
        // The neighbouring row stays editable, which shows that the lock belongs to one channel
        // and not to the whole column.
        EXPECT_FALSE(locked.Cell(1, column, block.data()).readOnly);
    }
    f.firmware = 3600;
    // The ipEnabled entry is still set here, but firmware 3600 does not act on it.
    EXPECT_FALSE(CFrameRateRules(FRAMERATE_KIND_SENSOR, f).Cell(2, C::Quality, block.data()).readOnly);

    // The resolution lock: resolution and frame rate read-only, quality editable.
    FrameRateFacts l = Facts(5, 3603, 8, 8);
    l.resolutionLock = true;
    const CFrameRateRules resolutionLocked(FRAMERATE_KIND_NORMAL, l);
    for (size_t r = 0; r < 8; ++r) {
        EXPECT_TRUE(resolutionLocked.Cell(r, C::Resolution, block.data()).readOnly);
        EXPECT_TRUE(resolutionLocked.Cell(r, C::FrameRate, block.data()).readOnly);
        EXPECT_FALSE(resolutionLocked.Cell(r, C::Quality, block.data()).readOnly);
    }

    // IP rows (firmware 3604, model 5) are locked, but their alarm times stay editable.
    const CFrameRateRules ipRows(FRAMERATE_KIND_MOTION, Facts(5, 3604, 8, 8));
    // Rows 0 to 7 are the analog channels, so row 8 is the first IP row.
    EXPECT_TRUE(ipRows.Cell(8, C::Quality, block.data()).readOnly);
    EXPECT_TRUE(ipRows.Cell(8, C::Resolution, block.data()).readOnly);
    EXPECT_FALSE(ipRows.Cell(8, C::PreAlarm, block.data()).readOnly);
    EXPECT_FALSE(ipRows.Cell(8, C::PostAlarm, block.data()).readOnly);

    // Model 4 shows the event kinds' resolution as a read-only text.
    const FrameRateCell text =
        CFrameRateRules(FRAMERATE_KIND_SENSOR, Facts(4, 3603, 14, 2)).Cell(0, C::Resolution, block.data());
    EXPECT_TRUE(text.textOnly);
    EXPECT_TRUE(text.readOnly);
    EXPECT_FALSE(
        CFrameRateRules(FRAMERATE_KIND_NORMAL, Facts(4, 3603, 14, 2)).Cell(0, C::Resolution, block.data()).textOnly);

    // Streaming profiles: read-only on channels that are not given to an IP camera.
    FrameRateFacts s = Facts(5, 3605, 8, 8);
    // Entry 9 is the second IP channel, behind the eight analog ones and IP channel 8.
    s.ipEnabled[9] = 1;
    std::vector<uint8_t> stream(kStreamConfigBlockSize, 0);
    const CFrameRateRules profiles(FRAMERATE_KIND_STREAM, s);
    // The two locks are opposites: analog row 0 has a locked profile and an editable resolution,
    // and IP row 9 has an editable profile and a locked resolution.
    EXPECT_TRUE(profiles.Cell(0, C::Profile, stream.data()).readOnly);
    EXPECT_FALSE(profiles.Cell(9, C::Profile, stream.data()).readOnly);
    EXPECT_TRUE(profiles.Cell(9, C::Resolution, stream.data()).readOnly);
    EXPECT_FALSE(profiles.Cell(0, C::Resolution, stream.data()).readOnly);
}

TEST(FrameRateRules, StreamingResolutionGoesToGroupsOfEightBelowModelFive) {
    std::vector<uint8_t> stream(kStreamConfigBlockSize, 0);
    // Index 5 lies beyond the two rates that resolution 2 offers at level 0, so a clamped row is
    // easy to tell from an untouched one.
    for (uint32_t c = 0; c < 24; ++c) win::StoreBE32(stream.data() + kStreamFrameRateAt + 4 * c, 5);
    // Model 3, 14 analog channels: channel 2's resolution changes channels 1 to 8.
    const CFrameRateRules three(FRAMERATE_KIND_STREAM, Facts(3, 3603, 14, 2));
    // Row 1 falls in the first group of eight, rows 0 to 7, and Edit returns the rows whose cells
    // have to be refreshed.
    EXPECT_EQ(three.Edit(stream.data(), 1, C::Resolution, 2), (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    for (uint32_t c = 0; c < 14; ++c) {
        // Streaming keeps one array per field with 4 bytes a channel, unlike the records of the
        // recording block.
        EXPECT_EQ(win::LoadBE32(stream.data() + kStreamResolutionAt + 4 * c), c < 8 ? 2u : 0u) << c;
        EXPECT_EQ(win::LoadBE32(stream.data() + kStreamFrameRateAt + 4 * c), c < 8 ? 1u : 5u)
            << c;  // 2 rates at level 0
    }
    // The second group holds the rows that exist.
    EXPECT_EQ(three.Edit(stream.data(), 13, C::Resolution, 1).size(), 6u);
    // Model 5 changes the row alone.
    const CFrameRateRules five(FRAMERATE_KIND_STREAM, Facts(5, 3604, 8, 8));
    EXPECT_EQ(five.Edit(stream.data(), 3, C::Resolution, 0), (std::vector<size_t>{3}));
    // Row 2 still has the 2 from the model 3 edit above, so a group change on model 5 would have
    // reset it to 0.
    EXPECT_EQ(win::LoadBE32(stream.data() + kStreamResolutionAt + 4 * 2), 2u);
}

TEST(FrameRateRules, IndexesBeyondTheirListAreKeptUntilAResolutionChange) {
    std::vector<uint8_t> block(kRecConfigBlockSize, 0);
    SetRec(block, 0, 0, RecField::Resolution, 2);
    // 40 is beyond every rate list, as a damaged or foreign block might hold it. The grid must
    // carry such a value along and not correct it merely by showing it.
    SetRec(block, 0, 0, RecField::FrameRate, 40);
    SetRec(block, 0, 0, RecField::Quality, 9);
    const CFrameRateRules rules(FRAMERATE_KIND_NORMAL, Facts(4, 3603, 14, 2));
    const FrameRateCell rate = rules.Cell(0, C::FrameRate, block.data());
    EXPECT_EQ(rate.value, 40u);  // beyond the 4 entries: nothing is chosen
    EXPECT_EQ(rate.count, 4);
    rules.Edit(block.data(), 0, C::Quality, 1);
    // A quality edit leaves the rate alone; clamping belongs to the resolution change.
    EXPECT_EQ(Rec(block, 0, 0, RecField::FrameRate), 40u);
    // Resolution 0 clamps to the last of its seven rates; the IP-camera kind never clamps.
    rules.Edit(block.data(), 0, C::Resolution, 0);
    EXPECT_EQ(Rec(block, 0, 0, RecField::FrameRate), 6u);
    // In the IP camera kind row 0 stands for channel 8, so the value is planted there and the edit
    // below goes to row 0.
    SetRec(block, 0, 8, RecField::FrameRate, 40);
    CFrameRateRules(FRAMERATE_KIND_IP_CAMERA, Facts(5, 3603, 8, 8)).Edit(block.data(), 0, C::Resolution, 1);
    EXPECT_EQ(Rec(block, 0, 8, RecField::Resolution), 1u);
    EXPECT_EQ(Rec(block, 0, 8, RecField::FrameRate), 40u);

    // Host order: the same field in little-endian bytes.
    FrameRateFacts host = Facts(5, 3603, 8, 8);
    // Switches the rules to little-endian fields, so Rec, which reads big-endian, cannot be used
    // for the check.
    host.hostByteOrder = true;
    std::vector<uint8_t> little(kRecConfigBlockSize, 0);
    CFrameRateRules(FRAMERATE_KIND_SENSOR, host).Edit(little.data(), 2, C::PostAlarm, 16);
    // The sensor kind edits section 1, not the main section 0. Index 16 is the last of the 17
    // post-alarm entries; written in the wrong byte order it would read back as 0x10000000.
    EXPECT_EQ(win::LoadLE32(little.data() + RecordAt(1, 2, RecField::PostAlarm)), 16u);
}

}  // namespace
