// The frame-level smart search (motion levels carried at the head of the
// frames) and the frame delivery for a smart display.
#include "libs/dornik/dornik.h"
#include "libs/dornik/store_context.h"
#include "libs/dornik/tests/temp_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <utility>

namespace {

using namespace dornik;
using store_writer::Box;
using store_writer::Frame;
using testutil::TempFolder;

constexpr uint32_t T0 = 1690020000;  // the start of a minute

// Motion levels as a frame carries them: cell c's 4-bit value at byte c / 2,
// the low half for even cells.
std::vector<uint8_t> Levels(std::initializer_list<std::pair<int, uint8_t>> cells) {
    // The block holds 100 cells at two per byte, so c has to stay within 0-99.
    std::vector<uint8_t> b(50, 0);
    // The values are ORed in, so both cells of a byte can be given in one call: {5, 10} sets byte
    // 2 to 0xA0 and {4, 15} would add 0x0F to it. A value above 15 in an even cell would spill
    // into its odd neighbour.
    for (auto [c, v] : cells) b[c / 2] |= c % 2 ? static_cast<uint8_t>(v << 4) : v;
    return b;
}

// The default payload of 128 bytes has room for the whole 50-byte level block. A payload of 40
// ends inside it, which is how the fixture makes its short pictures.
Frame Pic(uint32_t sec, uint32_t usec, int32_t channel, std::vector<uint8_t> lead, uint32_t payload = 128,
          uint16_t frameType = 1) {
    Frame f;
    f.sec = sec;
    f.usec = usec;
    f.channel = channel;
    f.frameType = frameType;
    f.payload = payload;
    f.lead = std::move(lead);
    return f;
}

// The request block as the search takes it: four little-endian words (start, end, sensitivity,
// channel mask with bit n for channel n), then one byte per cell from offset 16. With 100 cells
// the last one is byte 115, and the search writes its results from offset 116 on. The block is
// therefore both input and output, and a walked request no longer equals a fresh one.
struct Request {
    uint8_t b[CDornik::kSmartRequestSize] = {};
    Request(uint32_t from, uint32_t to, uint32_t sensitivity, uint32_t mask, std::initializer_list<int> cells) {
        win::StoreLE32(b, from);
        win::StoreLE32(b + 4, to);
        win::StoreLE32(b + 8, sensitivity);
        win::StoreLE32(b + 12, mask);
        for (int c : cells) b[16 + c] = 1;
    }
};

struct Hit {
    uint32_t time;
    float level;
};

// Channel 1 pictures every second of T0..T0+90 in box 1 and T0+91..T0+99 in
// box 3; the one of T0+36 lies in the event partition. Channel 2 pictures
// half a second later carry motion in every cell and must never be read.
class FrameLevels : public ::testing::Test {
protected:
    // Builds the store on disk, then the time tables, then opens it. The levels sit mostly on
    // multiples of 3 seconds because the tests search in strides of 3 or 15; the picture at T0+7
    // is off that grid on purpose and would show up as an extra hit if every picture were read.
    void SetUp() override {
        store_writer::Scene s;
        s.hasEvent = true;
        Box b1, b3, e;
        b1.fileNumber = 1;
        b3.fileNumber = 3;
        e.fileNumber = 2;
        const std::vector<uint8_t> full(99, 0xFF);
        for (uint32_t i = 0; i <= 99; ++i) {
            std::vector<uint8_t> lead = Levels({});
            uint32_t payload = 128;
            switch (i) {
            case 6: lead = Levels({{5, 10}}); break;  // 6.0
            case 7: lead = Levels({{5, 15}}); break;  // between strides
            case 9: lead = Levels({{4, 15}}); break;  // the other half of the same byte
            case 12: lead = Levels({{5, 1}}); break;  // 0.6
            case 15: lead = Levels({{5, 2}}); break;  // 1.2
            case 21: payload = 40; break;             // shorter than the level block
            case 63: lead = Levels({{5, 5}}); break;  // 3.0, in the second minute
            case 90: payload = 40; break;             // short and the last of its box
            case 93: lead = Levels({{5, 15}}); break;
            default: break;
            }
            // This second goes to the event partition alone, for both channels, so a hit at T0+36
            // proves that the walk crosses from the continuous partition into the event one and
            // back again.
            if (i == 36) {
                e.frames.push_back(Pic(T0 + i, 0, 1, Levels({{5, 15}}), 128, 2));
                continue;
            }
            (i <= 90 ? b1 : b3).frames.push_back(Pic(T0 + i, 0, 1, lead, payload));
            // Channel 2 stops at T0+89.5 so that the short channel 1 picture of T0+90 really is
            // the last frame of box 1.
            if (i < 90) b1.frames.push_back(Pic(T0 + i, 500000, 2, full));
        }
        s.continuous.ring = {b1, b3};
        s.continuous.newest = 1;
        s.event.ring = {e};
        // ASSERT stops the setup here on failure, so nothing is opened on a half-written store.
        ASSERT_TRUE(store_writer::WriteStore({t.path()}, s));
        Mark(T0 + 120);
        ASSERT_EQ(c.OpenDB(t.path()), 1);
    }
    // Recording on channels 1 and 2 of both partitions from T0 to end.
    void Mark(uint32_t end) {
        // Starts from empty tables on each call, so a second call with an earlier end takes
        // recording away again. Only the continuous partition (0) follows end; the event partition
        // (1) stays marked for both minutes.
        store_writer::TimeTables tables;
        for (int ch : {1, 2}) {
            tables.Mark(0, T0, end, ch);
            tables.Mark(1, T0, T0 + 120, ch);
        }
        ASSERT_TRUE(tables.Write(t.path(), false));
    }
    // Runs one search and copies its hits out of the context. The call is expected to return 0
    // whether or not it finds anything, so the hits alone tell the outcome. The check on word fits
    // channel 1 only: a request that finds pictures of another channel would fail here.
    std::vector<Hit> Walk(Request& r, int kind = 1) {
        EXPECT_EQ(c.GetSmartSearchData(r.b, sizeof r.b, kind), 0);
        std::vector<Hit> out;
        for (const auto& h : c.Hits()) {
            EXPECT_EQ(h.index, out.size());
            EXPECT_EQ(h.word, 2u) << "the channel of the picture, plus 1";
            out.push_back({h.time, h.level});
        }
        return out;
    }
    // The ASSERT on the sizes leaves this function before the loop could index past the shorter
    // list. It ends only this function; the calling test goes on with its next case.
    static void Expect(const std::vector<Hit>& got, const std::vector<Hit>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].time, want[i].time) << i;
            EXPECT_FLOAT_EQ(got[i].level, want[i].level) << i;
        }
    }
    // Members are destroyed in reverse order, so the context goes before the folder its store lies
    // in.
    TempFolder t;
    CStoreContext c;
};

// A cell's 4-bit value v becomes the level v * 9 / 15, so 15 gives 9, 10 gives 6, 5 gives 3 and 1
// gives 0.6. A tested picture is a hit when the level of a chosen cell reaches the threshold that
// belongs to the sensitivity.
TEST_F(FrameLevels, EveryThirdStepOfTheSensitivityIsTested) {
    const float l1 = 2 * 9 / 15.0f;
    struct Case {
        const char* name;
        Request r;
        std::vector<Hit> hits;
    };
    // Sensitivity 9 tests T0, T0+3, T0+6 and so on: T0+7 is stepped over, T0+9 moves only in cell
    // 4, T0+12 stays below 1 with its 0.6, and T0+15 passes with 1.2. Strides count from the start
    // of the range, so sensitivity 7 from T0+6 tests T0+6, 21, 36, 51, 66, 81 and 96 and misses
    // the levels at T0+63 and T0+93. With threshold 0 the short picture of T0+90 is a hit of level
    // 0, so a short picture counts as motionless and does not end the walk.
    const Case cases[] = {
        {"stride 3, threshold 1",
         Request(T0, T0 + 120, 9, 1u << 1, {5, 80}),
         {{T0 + 6, 6}, {T0 + 15, l1}, {T0 + 36, 9}, {T0 + 63, 3}, {T0 + 93, 9}}},
        {"range end", Request(T0, T0 + 40, 9, 1u << 1, {5, 80}), {{T0 + 6, 6}, {T0 + 15, l1}, {T0 + 36, 9}}},
        {"later start", Request(T0 + 60, T0 + 120, 9, 1u << 1, {5}), {{T0 + 63, 3}, {T0 + 93, 9}}},
        {"stride 15, threshold 3", Request(T0 + 6, T0 + 120, 7, 1u << 1, {5, 80}), {{T0 + 6, 6}, {T0 + 36, 9}}},
        {"even cell: low half", Request(T0, T0 + 120, 9, 1u << 1, {4}), {{T0 + 9, 9}}},
        {"no cell chosen", Request(T0, T0 + 120, 9, 1u << 1, {}), {}},
        {"no channel", Request(T0, T0 + 120, 9, 0, {5}), {}},
        {"channel without pictures", Request(T0, T0 + 120, 9, 1u << 3, {5}), {}},
        {"threshold 0: every picture",
         Request(T0 + 87, T0 + 96, 10, 1u << 1, {5}),
         {{T0 + 87, 0}, {T0 + 90, 0}, {T0 + 93, 9}, {T0 + 96, 0}}},
        {"sensitivity 0", Request(T0, T0 + 120, 0, 1u << 1, {5}), {}},
        {"sensitivity 11", Request(T0, T0 + 120, 11, 1u << 1, {5}), {}},
        {"everything before the range", Request(T0 + 200, T0 + 300, 9, 1u << 1, {5}), {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Walk needs a request it can write to, and the table is const, so each case runs on a
        // copy.
        Request r = k.r;
        Expect(Walk(r), k.hits);
    }
}

TEST_F(FrameLevels, RequestFieldsAndMinutesWithoutRecording) {
    Request r(T0, T0 + 120, 9, 1u << 1, {5, 80});
    ASSERT_EQ(Walk(r, 0).size(), 5u);
    // Offset 116 is the first byte after the cells and receives the number of hits, the same 5
    // that Walk returned.
    EXPECT_EQ(win::LoadLE32(r.b + 116), 5u);
    EXPECT_EQ(win::LoadLE32(r.b + 120), 80u);
    EXPECT_EQ(win::LoadLE32(r.b + 124), 88u);
    EXPECT_EQ(win::LoadLE32(r.b + 136), 0u);
    // 99 is a multiple of the stride of 3, so the very last channel 1 picture is tested although
    // it is no hit.
    EXPECT_EQ(win::LoadLE32(r.b + 140 + 24), T0 + 99) << "the walk key holds the last picture tested";
    Request all(T0, T0 + 120, 9, 1u << 1, {5});
    Walk(all, 1);
    EXPECT_EQ(win::LoadLE32(all.b + 124), 99u);

    // The second minute of the continuous partition has no recording: the walk ends there.
    Mark(T0 + 60);
    // Mark has rewritten the tables while the store is open, and the search has to follow them
    // without a new OpenDB. The event partition is still marked up to T0+120, yet the hits of
    // T0+63 and T0+93 are gone: its table does not keep the walk going.
    Request r2(T0, T0 + 120, 9, 1u << 1, {5});
    Expect(Walk(r2), {{T0 + 6, 6}, {T0 + 15, 2 * 9 / 15.0f}, {T0 + 36, 9}});
}

TEST_F(FrameLevels, ShortRequestIsRefusedAndLeftAlone) {
    Request r(T0, T0 + 120, 9, 1u << 1, {5});
    // This search has to leave hits behind; otherwise the empty list after the refused call would
    // prove nothing.
    ASSERT_FALSE(Walk(r).empty());
    Request shortOne(T0, T0 + 120, 9, 1u << 1, {5});
    const Request before = shortOne;
    // One byte too few: the return value is 0 as for a good search, so the refusal shows only in
    // the emptied hit list and the untouched request.
    EXPECT_EQ(c.GetSmartSearchData(shortOne.b, CDornik::kSmartRequestSize - 1, 1), 0);
    EXPECT_TRUE(c.Hits().empty());
    EXPECT_EQ(std::memcmp(shortOne.b, before.b, sizeof before.b), 0);
    EXPECT_EQ(c.GetSmartSearchData(nullptr, CDornik::kSmartRequestSize, 1), 0);
}

// ---- frames for a smart display ----------------------------------------------

struct Shown {
    int result = 0;
    uint8_t head[24];
    std::vector<uint8_t> out;
    // Reads the output as little-endian words, also for a big-endian store. The caller keeps i
    // inside the buffer; nothing is checked here.
    uint32_t Word(size_t i) const { return win::LoadLE32(out.data() + 4 * i); }
};

// Makes one delivery call into freshly patterned buffers, so a test can tell written bytes from
// untouched ones. In the calls below mode 0 seeks to time, 1 steps forward and 2 steps backward;
// the steps pass time 0 because the position is kept in d. The call gets the address of the local
// copy of time, so a change to it would not reach the caller.
Shown Show(CDornik& d, int mode, int32_t time, int channel, int32_t* noRecording = nullptr, uint32_t outSize = 4096,
           int playMode = 0) {
    Shown s;
    std::memset(s.head, 0xAB, sizeof s.head);
    s.out.assign(outSize + 64, 0xCD);  // bytes past outSize must stay as they are
    s.result = d.GetSmartSearchVideoData(&time, channel, playMode, s.head, sizeof s.head, s.out.data(), outSize, mode,
                                         noRecording);
    return s;
}

// The output is 36 bytes of head words followed by the payload. The announced length leaves out
// the first 12 bytes, so it is 24 plus the data: 64 + 24 = 88 for the first case. The MJPEG case
// counts its stored size, 100 + 24 = 124, and the XR900 case rounds 61 up to 64 and gives 88
// again.
TEST(SmartDisplay, HeadWordsAndPayloadOfTheFrameDelivered) {
    struct Case {
        const char* model;
        bool bigEndian;
        const char* codec;
        uint32_t payload;
        int64_t storedSize;
        uint8_t wantCodec;
        uint32_t wantLength;
        bool stampIsTime;
    };
    const Case cases[] = {
        {"TK4016", false, "H264", 64, 64, 2, 88, true},
        {"TK4016", false, "H264XYZW", 64, 64, 'W', 88, true},  // the codec field's last byte
        {"TPW100", false, "MJPEG", 64, 100, 6, 124, true},
        {"XR900", true, "H264XYZW", 61, 61, 0, 88, false},  // family 0: its number, payload rounded up to 8
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.model) + " " + k.codec);
        TempFolder t;
        store_writer::Scene s;
        s.model = k.model;
        s.bigEndian = k.bigEndian;
        const Frame f = dornik_test::KnownFrame(T0, 3, k.codec, 2, k.payload, k.storedSize);
        Box b;
        b.fileNumber = 1;
        b.frames = {f};
        s.continuous.ring = {b};
        ASSERT_TRUE(store_writer::WriteStore({t.path()}, s));
        CDornik d;
        ASSERT_EQ(d.OpenDB(t.path().c_str()), 1);
        Shown r = Show(d, 0, T0, 3);
        ASSERT_EQ(r.result, 0);
        EXPECT_EQ(win::LoadLE32(r.head), T0);
        EXPECT_EQ(r.head[4], 9);
        EXPECT_EQ(r.head[5], 3);
        EXPECT_EQ(r.head[6], k.wantCodec);
        EXPECT_EQ(r.head[7], 3);  // frame type 2
        EXPECT_EQ(win::LoadLE32(r.head + 8), k.wantLength);
        EXPECT_EQ(std::memcmp(r.out.data(), r.head, 12), 0) << "the head's three words lead the output";
        EXPECT_EQ(r.Word(3), k.stampIsTime ? 250000u : 77u);
        EXPECT_EQ(r.Word(4), k.stampIsTime ? T0 : 88u);
        EXPECT_EQ(r.Word(5), static_cast<uint32_t>(k.storedSize));
        EXPECT_EQ(r.Word(6), 352u);
        EXPECT_EQ(r.Word(7), 288u);
        EXPECT_EQ(r.Word(8), 0x1234u);
        const std::vector<uint8_t> payload = store_writer::PayloadOf(f);
        EXPECT_TRUE(std::equal(payload.begin(), payload.end(), r.out.begin() + 36));
        // The gap between the payload and the announced end has to be zeroed: 36 bytes in the
        // MJPEG case, 3 in the XR900 case and none where both sizes are 64.
        for (uint32_t i = 36 + k.payload; i < 12 + k.wantLength; ++i) EXPECT_EQ(r.out[i], 0) << i;

        // One byte short of what the head announces: refused, nothing written past the buffer.
        const uint32_t exact = 12 + k.wantLength;
        // For MJPEG these are 135, 99 and 35 bytes: one short of the announced end, one short of
        // the payload itself and one short of the head words.
        for (uint32_t size : {exact - 1, 36 + k.payload - 1, 35u}) {
            SCOPED_TRACE(size);
            Shown small = Show(d, 0, T0, 3, nullptr, size);
            EXPECT_EQ(small.result, DB_NO_MEMORY);
            for (size_t i = size; i < small.out.size(); ++i) ASSERT_EQ(small.out[i], 0xCD) << i;
        }
        // The exact size still works after the refusals, so a refused call does not spoil the next
        // seek on the same object.
        EXPECT_EQ(Show(d, 0, T0, 3, nullptr, exact).result, 0);
    }
}

TEST(SmartDisplay, WalksOneChannelBothWaysAndTellsMinutesWithoutRecording) {
    TempFolder t;
    store_writer::Scene s;
    Box b;
    b.fileNumber = 1;
    // Channel 3 every 200 ms over two seconds (a key frame every fifth), channel 0 in between.
    for (uint32_t i = 0; i < 10; ++i) {
        Frame f;
        f.sec = T0 + i / 5;
        f.usec = (i % 5) * 200000;
        f.channel = 3;
        f.frameKind = i % 5 == 0 ? 0 : 1;
        f.sequence1 = i;
        f.word44 = i;
        b.frames.push_back(f);
        Frame other = f;
        other.usec += 100000;
        other.channel = 0;
        other.frameKind = 0;
        // word44 comes back as word 8 of the output. Values from 100 up mark channel 0, so a frame
        // of the wrong channel would stand out in the lists below.
        other.word44 = 100 + i;
        b.frames.push_back(other);
    }
    s.continuous.ring = {b};
    ASSERT_TRUE(store_writer::WriteStore({t.path()}, s));
    CDornik d;
    ASSERT_EQ(d.OpenDB(t.path().c_str()), 1);

    // No time table: the frame comes with the no-recording mark.
    int32_t none = 0;
    Shown r = Show(d, 0, T0, 3, &none);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.Word(8), 0u);
    EXPECT_EQ(none, 1);
    // A mark already set on entry: 6 after the read.
    EXPECT_EQ(Show(d, 1, 0, 3, &none).result, DB_NOT_FOUND);

    store_writer::TimeTables tables;
    tables.Mark(0, T0 - 60, T0 + 60, 3);
    ASSERT_TRUE(tables.Write(t.path(), false));
    std::vector<uint32_t> seen;
    // Has to start at 0, because a mark that is already set makes the read fail, as the call above
    // shows.
    int32_t flag = 0;
    // The limit of 50 ends the loop if the walk never reports its end; the store holds only 10
    // frames of this channel. r keeps the result of the call that stopped it.
    for (r = Show(d, 0, T0, 3, &flag); r.result == 0 && seen.size() < 50; r = Show(d, 1, 0, 3, &flag))
        seen.push_back(r.Word(8));
    EXPECT_EQ(seen, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(r.result, DB_WALK_END_FWD);
    EXPECT_EQ(flag, 0);
    // Backward from the last frame: the key frame before it, then every frame
    // down to the first; the frames after a key frame carry its seconds.
    seen.clear();
    std::vector<uint32_t> times;
    for (r = Show(d, 2, 0, 3, &flag); r.result == 0 && seen.size() < 50; r = Show(d, 2, 0, 3, &flag)) {
        seen.push_back(r.Word(8));
        times.push_back(win::LoadLE32(r.head) - T0);
    }
    // The forward walk left the position at frame 9, so the first step back passes over 8, 7 and 6
    // to key frame 5.
    EXPECT_EQ(seen, (std::vector<uint32_t>{5, 4, 3, 2, 1, 0}));
    // Frame 4 was stored at T0 + 0.8 s but still shows T0 + 1, the second of key frame 5 delivered
    // before it. Only key frame 0 brings the value down to T0.
    EXPECT_EQ(times, (std::vector<uint32_t>{1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(r.result, DB_WALK_END_BWD);
    EXPECT_EQ(flag, 0);
    // Key frames only, forward.
    seen.clear();
    // The seek puts the position back to the start after the backward walk. Only the steps pass
    // play mode 1, which skips from key frame 0 to key frame 5.
    for (r = Show(d, 0, T0, 3); r.result == 0 && seen.size() < 50; r = Show(d, 1, 0, 3, nullptr, 4096, 1))
        seen.push_back(r.Word(8));
    EXPECT_EQ(seen, (std::vector<uint32_t>{0, 5}));

    // Channels outside 0-23 give 0 and write nothing; bad buffers are refused.
    for (int channel : {-1, 24}) {
        // The result 0 is also what a delivered frame gives, so the untouched fill patterns are
        // the real proof here.
        r = Show(d, 0, T0, channel);
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(r.head[0], 0xAB);
        EXPECT_EQ(r.out[0], 0xCD);
    }
    uint8_t head[24];
    std::vector<uint8_t> out(4096);
    int32_t time = T0;
    // 11 bytes cannot hold the three words that lead the output. Short or null buffers share one
    // error code, while a null time has its own.
    EXPECT_EQ(d.GetSmartSearchVideoData(&time, 3, 0, head, 11, out.data(), 4096, 0, nullptr), DB_NO_MEMORY);
    EXPECT_EQ(d.GetSmartSearchVideoData(&time, 3, 0, nullptr, 24, out.data(), 4096, 0, nullptr), DB_NO_MEMORY);
    EXPECT_EQ(d.GetSmartSearchVideoData(&time, 3, 0, head, 24, nullptr, 4096, 0, nullptr), DB_NO_MEMORY);
    EXPECT_EQ(d.GetSmartSearchVideoData(nullptr, 3, 0, head, 24, out.data(), 4096, 0, nullptr), DB_BAD_ARGUMENT);
}

}  // namespace
