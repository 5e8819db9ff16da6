/*
 * Builds the recorder's binary records and reads them back at fixed offsets. Most tests fill in a
 * scenario, call one Build function and compare single bytes or words; the frame and H.264 tests
 * pass their input directly. The byte order is the main subject: some words follow the scenario's
 * order or a flag, while others stay little-endian whatever is set. The tests share no state and
 * can run in any order.
 */
#include "tools/tk-recorder/tk_records.h"

#include "platform/win/byte_order.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tk_recorder;

TEST(TkRecords, DeviceInfoInBothForms) {
    const struct {
        int model, cameras;
        bool newForm;
        ByteOrder order;
        uint8_t streamKind, inputs, outputs;
        // The last two cases differ in byte order alone, and 0xA0 is 0x80 plus bit 0x20: the new
        // form announces little-endian records through that bit. Old-form cases keep 0x80, so
        // there the order has to be worked out from the model and camera count.
        uint32_t form, caps;
    } cases[] = {
        {2, 4, false, ByteOrder::Auto, 4, 4, 1, 0, 0x80},
        {3, 16, false, ByteOrder::Auto, 5, 16, 4, 0, 0x80},
        {5, 8, true, ByteOrder::Little, 2, 8, 2, 256, 0xA0},
        {5, 8, true, ByteOrder::Big, 2, 8, 2, 256, 0x80},
    };
    for (const auto& c : cases) {
        TkScenario s;
        s.model = c.model;
        s.cameras = c.cameras;
        s.newForm = c.newForm;
        s.byteOrder = c.order;
        const std::vector<uint8_t> d = BuildDeviceInfo(s);
        ASSERT_EQ(d.size(), 60u);
        EXPECT_EQ(win::LoadLE16(d.data() + 2), c.cameras);
        EXPECT_EQ(win::LoadLE32(d.data() + 8), uint32_t(c.model));
        EXPECT_EQ(d[12], c.streamKind);
        EXPECT_EQ(d[14], c.inputs);
        // The outputs were not set, so they come from the camera count, one for four cameras: 4
        // give 1, 8 give 2 and 16 give 4.
        EXPECT_EQ(d[15], c.outputs);
        EXPECT_EQ(win::LoadLE32(d.data() + 20), c.form);
        EXPECT_EQ(win::LoadLE32(d.data() + 28), c.caps) << c.model;
    }
    TkScenario flagged;
    flagged.deviceFlags = 1;  // an ATM/POS text input
    EXPECT_EQ(win::LoadLE32(BuildDeviceInfo(flagged).data() + 24), 1u);
    // Zero is a real count here. A scenario that leaves these fields alone gets counts derived
    // from its cameras, so unset and 0 must stay distinct.
    TkScenario zero;
    zero.inputs = 0;
    zero.outputs = 0;
    const std::vector<uint8_t> d = BuildDeviceInfo(zero);
    EXPECT_EQ(d[14], 0);
    EXPECT_EQ(d[15], 0);
}

TEST(TkRecords, CameraTableAndRights) {
    TkScenario s;
    s.cameras = 4;
    s.fps = 15;
    s.camera[1].name = "Gate";
    s.camera[1].width = 704;
    s.camera[1].height = 576;
    s.camera[1].covert = true;
    s.camera[1].ptz = true;
    s.camera[2].off = true;
    s.camera[3].alarmOutputs = 0x5;
    s.camera[3].audioCodec = 13;
    s.camera[3].recording = 0;
    const std::vector<uint8_t> t = BuildCameraTable(s);
    // The table has 24 records of 56 bytes whatever the camera count, so record n starts at n *
    // 56.
    ASSERT_EQ(t.size(), 1344u);
    EXPECT_STREQ(reinterpret_cast<const char*>(t.data()), "CAM 1");
    const uint8_t* r1 = t.data() + 56;
    EXPECT_STREQ(reinterpret_cast<const char*>(r1), "Gate");
    EXPECT_EQ(win::LoadLE16(r1 + 32), 704);
    EXPECT_EQ(win::LoadLE16(r1 + 34), 576);
    EXPECT_EQ(r1[36], 15);
    EXPECT_EQ(r1[37], 1);          // a recording camera is in continuous mode
    EXPECT_EQ(t[3 * 56 + 37], 0);  // one that does not record: no recording
    EXPECT_EQ(r1[41], 1);
    EXPECT_EQ(r1[42], 1);
    EXPECT_EQ(t[42], 0);
    // Switching a camera off sets two separate bytes of its record, 43 and 52.
    EXPECT_EQ(t[2 * 56 + 43], 1);
    EXPECT_EQ(t[2 * 56 + 52], 1);
    EXPECT_EQ(win::LoadLE32(t.data() + 3 * 56 + 48), 5u);
    EXPECT_EQ(t[3 * 56 + 39], 4);  // audio channel + 1
    // Cameras beyond the channel count are empty records.
    EXPECT_TRUE(std::all_of(t.begin() + 4 * 56, t.end(), [](uint8_t b) { return b == 0; }));

    TkAccount a;
    a.level = 0;
    a.functionRights = {1, 0, 1, 0, 1};
    // Camera 0 gets no right and camera 1 gets one, so the first non-zero word is the second of
    // its table, at offset 60 + 4.
    a.cameraRights[0] = 0;
    a.cameraRights[1] = 1;
    for (bool little : {false, true}) {
        s.byteOrder = little ? ByteOrder::Little : ByteOrder::Big;
        const std::vector<uint8_t> r = BuildRights(s, a);
        ASSERT_EQ(r.size(), 252u);
        EXPECT_EQ(win::Load32(r.data() + 28, !little), 1u);
        EXPECT_EQ(win::Load32(r.data() + 32, !little), 0u);
        EXPECT_EQ(win::Load32(r.data() + 44, !little), 1u);
        // The first non-zero per-camera word tells the byte order.
        EXPECT_EQ(win::LoadLE32(r.data() + 60 + 4), little ? 1u : 0x01000000u);
        // A second per-camera table starts 24 words, or 96 bytes, after the first and runs to the
        // end: 156 + 96 = 252.
        EXPECT_EQ(win::LoadLE32(r.data() + 156 + 4), little ? 1u : 0x01000000u);
    }
}

TEST(TkRecords, TimeRecordCarriesLocalTimeAndZone) {
    TkScenario s;
    s.timeZoneMinutes = 60;
    // 2024-07-01 12:00:00 UTC
    const int64_t t = 1719835200;
    std::vector<uint8_t> r = BuildTimeRecord(s, t, 250000);
    ASSERT_EQ(r.size(), 60u);
    EXPECT_EQ(win::LoadLE16(r.data()), 2024);
    EXPECT_EQ(win::LoadLE16(r.data() + 2), 7);
    EXPECT_EQ(win::LoadLE16(r.data() + 6), 1);
    EXPECT_EQ(win::LoadLE16(r.data() + 8), 13);
    EXPECT_EQ(win::LoadLE16(r.data() + 14), 250);
    // The calendar fields are local time, but this word stays in UTC seconds.
    EXPECT_EQ(win::LoadLE32(r.data() + 16), uint32_t(t));
    EXPECT_EQ(int32_t(win::LoadLE32(r.data() + 32)), 60);
    // No daylight saving: both change points equal (zero).
    EXPECT_EQ(r[36], r[48]);
    EXPECT_EQ(r[38], r[50]);

    // The scenario counts months and weeks from 1 and the record from 0, so month 3, week 5 is
    // stored as 2 and 4.
    s.dstStart = {3, 5, 0, 2, 0};
    s.dstEnd = {10, 5, 0, 3, 0};
    r = BuildTimeRecord(s, t, 0);
    EXPECT_EQ(win::LoadLE16(r.data() + 8), 14);  // summer time
    EXPECT_EQ(r[36], 2);                         // March, 0-based
    EXPECT_EQ(r[37], 4);                         // last week, 0-based
    EXPECT_EQ(r[48], 9);                         // October
    // The summer-time offset is stored negative although the zone at offset 32 is stored as +60.
    // Local time is still 12:00 + 60 + 60 minutes, or 14:00.
    EXPECT_EQ(int32_t(win::LoadLE32(r.data() + 56)), -60);
    r = BuildTimeRecord(s, 1704110400, 0);  // 2024-01-01 12:00 UTC
    EXPECT_EQ(win::LoadLE16(r.data() + 8), 13);
}

TEST(TkRecords, MediaFrameWordsInTheRightOrder) {
    MediaFrameFields f;
    f.time = 0x11223344;
    f.camera = 7;
    f.codec = 6;
    f.stamp = {500000, 1700000000};
    f.info = {3, 704, 576, 2};
    const std::vector<uint8_t> payload = {0, 0, 0, 1, 0x65};
    for (bool big : {false, true}) {
        const std::vector<uint8_t> b = BuildMediaFrame(f, payload, big);
        ASSERT_EQ(b.size(), 36u + payload.size());
        EXPECT_EQ(win::LoadLE32(b.data()), 0x11223344u);  // the head is always little-endian
        EXPECT_EQ(b[5], 7);
        EXPECT_EQ(b[6], 6);
        EXPECT_EQ(b[7], 0);
        // The length covers what follows the 12-byte head: 24 bytes of words and 5 of payload give
        // 29.
        EXPECT_EQ(win::LoadLE32(b.data() + 8), 24u + payload.size());
        EXPECT_EQ(win::Load32(b.data() + 12, big), 500000u);
        EXPECT_EQ(win::Load32(b.data() + 16, big), 1700000000u);
        EXPECT_EQ(win::Load32(b.data() + 24, big), 704u);
        EXPECT_EQ(win::Load32(b.data() + 28, big), 576u);
        EXPECT_EQ(win::Load32(b.data() + 32, big), 2u);
        EXPECT_EQ(0, std::memcmp(b.data() + 36, payload.data(), payload.size()));
    }
    TkScenario s;
    s.byteOrder = ByteOrder::Little;
    // The order depends on the codec too: codec 2 is big-endian on a little-endian recorder, and
    // codec 4 is little-endian on a big-endian one.
    EXPECT_TRUE(VideoWordsBigEndian(s, 2));
    EXPECT_FALSE(VideoWordsBigEndian(s, 4));
    EXPECT_FALSE(VideoWordsBigEndian(s, 6));
    s.byteOrder = ByteOrder::Big;
    EXPECT_FALSE(VideoWordsBigEndian(s, 4));
    EXPECT_TRUE(VideoWordsBigEndian(s, 8));
}

TEST(TkRecords, WrappedH264Unit) {
    const std::vector<uint8_t> unit(37, 0xAB);
    for (bool key : {true, false}) {
        const std::vector<uint8_t> w = WrapH264Unit(unit, key);
        ASSERT_EQ(w.size(), 8u + 40u);
        const uint32_t word = win::LoadLE32(w.data());
        // The mask drops the two lowest bits of the length, so it must be a multiple of 4. The 37
        // bytes are padded to 40, and with the 8-byte header that makes 48.
        EXPECT_EQ((word >> 2) & 0x3FFFFC, 48u);
        // One of the top two bits is set for a unit that is not a key frame.
        EXPECT_EQ(word > 0x3FFFFFFF, !key);
        EXPECT_EQ(w[8 + 36], 0xAB);
        EXPECT_EQ(w[8 + 37], 0);
    }
}
