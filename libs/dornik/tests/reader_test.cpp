#include "libs/dornik/dornik.h"
#include "libs/dornik/store_context.h"
#include "libs/dornik/tests/temp_store.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace dornik;
using testutil::TempFolder;

constexpr uint32_t T0 = 1690000000;
constexpr uint32_t kOut = 4096;

// count frames 100 ms apart from T0 + offset, alternating over the channels;
// each channel has a key frame every gop of its frames. word44 numbers the
// frames from first, so the prefix tells which frame came out.
std::vector<store_writer::Frame> Gop(uint32_t offset, uint32_t count, std::vector<int32_t> channels, uint32_t gop,
                                     uint32_t first = 0) {
    std::vector<store_writer::Frame> out;
    std::vector<uint32_t> perChannel(channels.size(), 0);
    for (uint32_t i = 0; i < count; ++i) {
        store_writer::Frame f;
        const uint64_t t = uint64_t(T0 + offset) * 1000000 + uint64_t(i) * 100000;
        f.sec = static_cast<uint32_t>(t / 1000000);
        f.usec = static_cast<uint32_t>(t % 1000000);
        const size_t c = i % channels.size();
        f.channel = channels[c];
        f.frameKind = perChannel[c] % gop == 0 ? 0 : 1;
        f.sequence1 = perChannel[c]++;
        f.word44 = first + i;
        out.push_back(f);
    }
    return out;
}

void WriteScene(const std::string& root, std::vector<store_writer::Frame> frames, const std::string& model = "TK4016",
                bool bigEndian = false) {
    store_writer::Scene s;
    s.model = model;
    s.bigEndian = bigEndian;
    store_writer::Box b;
    b.fileNumber = 1;
    b.frames = std::move(frames);
    s.continuous.ring = {b};
    ASSERT_TRUE(store_writer::WriteStore({root}, s));
}

struct Read {
    int result;
    uint8_t head[24];
    std::vector<uint8_t> out;
    uint32_t Index() const { return win::LoadLE32(out.data() + 20); }
    uint32_t Word(size_t i) const { return win::LoadLE32(out.data() + 4 * i); }
};

Read Get(CDornik& d, uint32_t mode, int32_t time, int mask, int flag = 0, int playMode = 0, int audio = -1,
         uint32_t outSize = kOut) {
    Read r;
    std::memset(r.head, 0xAB, sizeof r.head);
    r.out.assign(outSize, 0xCD);
    r.result = d.GetData(mode, &time, mask, flag, playMode, audio, r.head, sizeof r.head, r.out.data(), outSize);
    return r;
}

// The frames (their numbers) of a walk from a first read, and its end code.
std::vector<uint32_t> Play(CDornik& d, int32_t start, int mask, int playMode, uint32_t mode, int* end, int flag = 0) {
    std::vector<uint32_t> got;
    Read r = Get(d, 0, start, mask, flag);
    for (int guard = 0; r.result == 0 && guard < 500; ++guard) {
        got.push_back(r.Index());
        r = Get(d, mode, 0, mask, flag, playMode);
    }
    *end = r.result;
    return got;
}

std::vector<uint32_t> Range(uint32_t from, uint32_t to) {  // inclusive, either way
    std::vector<uint32_t> v;
    if (from <= to)
        for (uint32_t i = from; i <= to; ++i) v.push_back(i);
    else
        for (uint32_t i = from + 1; i-- > to;) v.push_back(i);
    return v;
}

TEST(Reader, PlaysForwardBackwardAndKeyFramesOnly) {
    TempFolder t;
    // Channels 0 and 2, 40 frames over four seconds, a key frame every fifth frame of a channel.
    WriteScene(t.path(), Gop(0, 40, {0, 2}, 5));
    CDornik d;
    ASSERT_EQ(d.OpenDB(t.path().c_str()), 1);
    struct Case {
        const char* what;
        int32_t start;
        int mask, playMode;
        uint32_t mode;
        std::vector<uint32_t> frames;
        int end;
    };
    std::vector<uint32_t> backward{20};
    for (uint32_t i : Range(11, 0)) backward.push_back(i);
    const Case cases[] = {
        {"forward, every frame", T0, 0b101, 0, 1, Range(0, 39), DB_WALK_END_FWD},
        {"forward, key frames", T0, 0b101, 1, 1, {0, 1, 10, 11, 20, 21, 30, 31}, DB_WALK_END_FWD},
        {"forward, thinned key frames", T0, 0b101, 2, 1, {0, 11}, DB_WALK_END_FWD},
        {"forward, one channel", T0 + 2, 0b100, 0, 1, {21, 23, 25, 27, 29, 31, 33, 35, 37, 39}, DB_WALK_END_FWD},
        {"first key frame of channel 2 after an early time", T0 - 3, 0b100, 1, 1, {1, 11, 21, 31}, DB_WALK_END_FWD},
        // Backward, each channel starts at a key frame; the walk runs down to the oldest second.
        {"backward, every frame", T0 + 2, 0b101, 0, 2, backward, DB_WALK_END_BWD},
        {"backward, key frames", T0 + 2, 0b101, 1, 2, {20, 11, 10, 1, 0}, DB_WALK_END_BWD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int end = 0;
        EXPECT_EQ(Play(d, c.start, c.mask, c.playMode, c.mode, &end), c.frames);
        EXPECT_EQ(end, c.end);
    }
}

TEST(Reader, TurnsAndGaps) {
    TempFolder t;
    // One channel: two seconds, a gap of six seconds, two more seconds.
    std::vector<store_writer::Frame> frames = Gop(0, 20, {0}, 5);
    for (auto& f : Gop(7, 20, {0}, 5, 20)) frames.push_back(f);
    WriteScene(t.path(), frames);
    CDornik d;
    ASSERT_EQ(d.OpenDB(t.path().c_str()), 1);

    // Mode 1 or 2 before any first read: -1, nothing written.
    Read r = Get(d, 1, 0, 1);
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.head[0], 0xAB);
    EXPECT_EQ(r.out[0], 0xCD);
    EXPECT_EQ(Get(d, 2, 0, 1).result, -1);
    EXPECT_EQ(Get(d, 7, T0, 1).result, DB_BAD_ARGUMENT);

    // Forward over the gap with flag 1: -3 with the time where recording goes on,
    // then that frame itself.
    int end = 0;
    EXPECT_EQ(Play(d, T0, 1, 0, 1, &end, 1), Range(0, 19));
    EXPECT_EQ(end, -3);
    r = Get(d, 1, 0, 1);
    EXPECT_EQ(win::LoadLE32(r.head), T0 + 7);
    r = Get(d, 1, 0, 1);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.Index(), 21u);
    // With flag 0 the same gap reports -2.
    EXPECT_EQ(Play(d, T0, 1, 0, 1, &end, 0), Range(0, 19));
    EXPECT_EQ(end, -2);

    // A turn forward after going backward gives the first key frame strictly
    // after the last frame delivered, dependent frames in between or not.
    ASSERT_EQ(Get(d, 0, T0 + 1, 1).Index(), 10u);
    EXPECT_EQ(Get(d, 2, 0, 1).Index(), 5u);  // backward: the key frame before
    const Read back = Get(d, 2, 0, 1);
    EXPECT_EQ(back.Index(), 4u);
    EXPECT_EQ(win::LoadLE32(back.head), T0) << "the seconds of the key frame the turn delivered";
    EXPECT_EQ(Get(d, 1, 0, 1).Index(), 5u);
    EXPECT_EQ(Get(d, 1, 0, 1).Index(), 6u);
    EXPECT_EQ(Get(d, 2, 0, 1).Index(), 5u);
}

TEST(Reader, FrameHeadAndPrefix) {
    struct Case {
        const char* model;
        bool bigEndian;
        const char* codec;
        uint32_t frameType, payload;
        int64_t storedSize;
        uint8_t wantCodec, wantFlag;
        uint32_t wantLength;  // head total length
        bool stampIsTime;     // stamp = (microseconds, seconds), else the sequence words
    };
    const Case cases[] = {
        {"TK4016", false, "H264", 1, 64, 100, 6, 1, 124, true},
        {"TPS1000", false, "MPEG4", 2, 64, 64, 7, 3, 88, true},
        {"TPW3200", false, "MJPEG", 3, 64, 64, 8, 2, 88, true},
        {"TPW100", false, "H265", 8, 64, 64, 5, 5, 88, true},
        {"TK4016", false, "H264XYZW", 4, 64, 64, 5, 0, 88, true},  // compared over 7 characters
        {"XR900", true, "OTHER", 1, 61, 10, 2, 1, 88, false},      // family 0: payload rounded up to 8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.codec);
        TempFolder t;
        const store_writer::Frame f =
            dornik_test::KnownFrame(T0, 4, c.codec, static_cast<uint16_t>(c.frameType), c.payload, c.storedSize);
        WriteScene(t.path(), {f}, c.model, c.bigEndian);
        CDornik d;
        ASSERT_EQ(d.OpenDB(t.path().c_str()), 1);
        Read r = Get(d, 0, T0, 1 << 4);
        ASSERT_EQ(r.result, 0);
        EXPECT_EQ(win::LoadLE32(r.head), T0);
        EXPECT_EQ(r.head[4], 9);
        EXPECT_EQ(r.head[5], 4);
        EXPECT_EQ(r.head[6], c.wantCodec);
        EXPECT_EQ(r.head[7], c.wantFlag);
        EXPECT_EQ(win::LoadLE32(r.head + 8), c.wantLength);
        EXPECT_EQ(r.head[12], 0xAB) << "bytes 12-23 stay as the caller set them";
        EXPECT_EQ(r.Word(0), c.stampIsTime ? 250000u : 77u);
        EXPECT_EQ(r.Word(1), c.stampIsTime ? T0 : 88u);
        EXPECT_EQ(r.Word(2), static_cast<uint32_t>(c.storedSize));
        EXPECT_EQ(r.Word(3), 352u);
        EXPECT_EQ(r.Word(4), 288u);
        EXPECT_EQ(r.Word(5), 0x1234u);
        const std::vector<uint8_t> payload = store_writer::PayloadOf(f);
        EXPECT_TRUE(std::equal(payload.begin(), payload.end(), r.out.begin() + 24));
        // What the length covers beyond the payload is cleared.
        for (uint32_t i = 24 + c.payload; i < c.wantLength; ++i) EXPECT_EQ(r.out[i], 0) << i;

        // A buffer one byte short of what the head announces is refused.
        EXPECT_EQ(Get(d, 0, T0, 1 << 4, 0, 0, -1, c.wantLength - 1).result, DB_NO_MEMORY);
        EXPECT_EQ(Get(d, 0, T0, 1 << 4, 0, 0, -1, 24 + c.payload - 1).result, DB_NO_MEMORY);
        Read exact = Get(d, 0, T0, 1 << 4, 0, 0, -1, c.wantLength);
        EXPECT_EQ(exact.result, 0);
        uint8_t head[24];
        std::vector<uint8_t> out(kOut);
        int32_t time = T0;
        EXPECT_EQ(d.GetData(0, &time, 1 << 4, 0, 0, -1, nullptr, 24, out.data(), kOut), DB_NO_MEMORY);
        EXPECT_EQ(d.GetData(0, &time, 1 << 4, 0, 0, -1, head, 11, out.data(), kOut), DB_NO_MEMORY);
        EXPECT_EQ(d.GetData(0, &time, 1 << 4, 0, 0, -1, head, 24, nullptr, kOut), DB_NO_MEMORY);
        EXPECT_EQ(d.GetData(0, &time, 0, 0, 0, -1, head, 24, out.data(), kOut), DB_BAD_ARGUMENT);
    }
}

TEST(Reader, AudioComesOutOfTheQueueInOrder) {
    TempFolder t;
    // Camera 3 (audio recorded on channel 5) and camera 1; audio blocks between the pictures.
    std::vector<store_writer::Frame> frames;
    for (uint32_t i = 0; i < 12; ++i) {
        store_writer::Frame v;
        v.sec = T0 + i / 4;
        v.usec = (i % 4) * 250000;
        v.channel = i % 2 ? 1 : 3;
        v.linkedAudio = 5;
        v.frameKind = i < 2 ? 0 : 1;
        v.word44 = i;
        frames.push_back(v);
        store_writer::Frame a = store_writer::LinkedAudioAfter(v, 100000);
        a.word44 = 100 + i;
        frames.push_back(a);
    }
    WriteScene(t.path(), frames);
    CDornik d;
    ASSERT_EQ(d.OpenDB(t.path().c_str()), 1);
    EXPECT_EQ(d.CheckAudioData(), 0);
    ASSERT_EQ(Get(d, 0, T0, 0b1010).Index(), 0u);
    // The first forward read with camera 3 learns its audio channel from the frame.
    std::vector<uint32_t> video;
    for (int i = 0; i < 11; ++i) video.push_back(Get(d, 1, 0, 0b1010, 0, 0, 3).Index());
    EXPECT_EQ(video, Range(1, 11));
    EXPECT_EQ(d.CheckAudioData(), 1);
    std::vector<uint32_t> audio;
    uint8_t head[24];
    std::vector<uint8_t> out(48001);
    // A buffer too small for the oldest block leaves it queued.
    const int queued = d.GetAudioQueueSize();
    EXPECT_EQ(d.GetAudioData(0, head, 24, out.data(), 24 + 39), 0);
    EXPECT_EQ(d.GetAudioQueueSize(), queued);
    bool first = true;
    while (d.GetAudioData(0, head, 24, out.data(), static_cast<uint32_t>(out.size())) == 1) {
        audio.push_back(win::LoadLE32(out.data() + 20));
        if (first) {
            first = false;
            EXPECT_EQ(head[5], 5);
            EXPECT_EQ(head[6], 12);  // G726
            EXPECT_EQ(win::LoadLE32(head + 8), 24u + 40u);
            EXPECT_EQ(win::LoadLE32(out.data() + 12), 16u);    // audio word 2
            EXPECT_EQ(win::LoadLE32(out.data() + 16), 8000u);  // audio word 1
            EXPECT_EQ(win::LoadLE32(out.data() + 4), T0);      // stamp: seconds high
        }
    }
    // The audio that follows the first camera-3 picture of the forward walk
    // (that picture tells the channel), up to the last picture read.
    EXPECT_EQ(audio, Range(102, 110));
    EXPECT_EQ(d.GetAudioQueueSize(), 0);
    EXPECT_EQ(d.CheckAudioData(), 0);
    // Audio channel -1 empties the queue and keeps it empty.
    ASSERT_EQ(Get(d, 0, T0, 0b1010).result, 0);
    for (int i = 0; i < 3; ++i) Get(d, 1, 0, 0b1010, 0, 0, 3);
    EXPECT_GT(d.GetAudioQueueSize(), 0);
    Get(d, 1, 0, 0b1010, 0, 0, -1);
    EXPECT_EQ(d.GetAudioQueueSize(), 0);
    Get(d, 1, 0, 0b1010, 0, 0, -1);
    EXPECT_EQ(d.CheckAudioData(), 0);
    EXPECT_EQ(d.GetAudioData(0, head, 24, out.data(), static_cast<uint32_t>(out.size())), 0);
}

TEST(Reader, StuckFamilyZeroStore) {
    TempFolder t;
    std::vector<store_writer::Frame> frames = Gop(0, 8, {0}, 1);
    for (auto& f : frames) f.sequence1 = 7;  // the recorder kept writing the same frame
    WriteScene(t.path(), frames, "XR900", true);
    CDornik d;
    ASSERT_EQ(d.OpenDB(t.path().c_str()), 1);
    EXPECT_EQ(d.GetModelType(), 0);
    ASSERT_EQ(Get(d, 0, T0, 1).result, 0);
    std::vector<int> results;
    for (int i = 0; i < 4; ++i) results.push_back(Get(d, 1, 0, 1).result);
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0, -4}));
}

TEST(Reader, ThinningPhase) {
    struct Case {
        uint32_t modulus, channel, value, want;
    };
    const Case cases[] = {{20, 0, 5, 5},  {20, 2, 0, 14}, {20, 4, 9, 9},
                          {16, 9, 3, 14}, {16, 12, 2, 0}, {20, 23, 13, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CStoreContext::ThinningPhase(c.modulus, c.channel, c.value), c.want) << c.channel;
}

TEST(Reader, OpenCloseAndModel) {
    TempFolder t;
    CDornik d;
    EXPECT_EQ(d.OpenDB((t / "missing").c_str()), 0);
    EXPECT_EQ(Get(d, 0, T0, 1).result, DB_ROOT_MISSING);
    char name[8] = {'x'};
    EXPECT_EQ(d.GetModelName(name, sizeof name), 0);
    EXPECT_EQ(d.OpenDB(nullptr), 0);

    const std::string a = t / "a", b = t / "b";
    WriteScene(a, Gop(0, 10, {0}, 5), "TK4016LONG");
    ASSERT_EQ(d.OpenDB(a.c_str()), 1);
    EXPECT_EQ(d.GetModelName(name, sizeof name), 1);
    EXPECT_STREQ(name, "TK4016L");
    char small[4];
    EXPECT_EQ(d.GetModelName(small, sizeof small), 1);
    EXPECT_STREQ(small, "TK4");
    EXPECT_EQ(d.GetModelType(), 2);
    EXPECT_EQ(Get(d, 0, T0, 1).result, 0);

    // After CloseDB the frame and day queries see no store; the model stays.
    d.CloseDB();
    EXPECT_EQ(Get(d, 0, T0, 1).result, DB_ROOT_MISSING);
    std::vector<uint8_t> table(CDornik::kTimeTableSize);
    const int32_t day = T0;
    EXPECT_EQ(d.GetTimeTableInfo(&day, table.data(), static_cast<uint32_t>(table.size())), DB_ROOT_MISSING);
    EXPECT_EQ(d.GetModelName(name, sizeof name), 1);

    // A part the multi-part check refuses while a store is open: the open store
    // is closed first and nothing of it is used afterwards.
    ASSERT_EQ(d.OpenDB(a.c_str()), 1);
    WriteScene(b, Gop(0, 10, {0}, 5));
    store_writer::MultiPart mp;
    mp.code[3] = 0;
    ASSERT_TRUE(store_writer::WriteMultiPartInfo(b, mp));
    EXPECT_EQ(d.OpenDB(b.c_str()), 0);
    EXPECT_EQ(Get(d, 0, T0, 1).result, DB_ROOT_MISSING);
    EXPECT_EQ(d.FindMultiPartInfo(b, 0), 1);
    uint8_t info[64] = {};
    d.GetMultiPartInfo(info, sizeof info, b);
    EXPECT_EQ(std::memcmp(info + 24, "001", 3), 0);
    ASSERT_EQ(d.OpenDB(a.c_str()), 1);
    EXPECT_EQ(Get(d, 0, T0, 1).result, 0);

    // Objects share the one store context.
    CDornik other;
    EXPECT_EQ(other.GetModelType(), 2);
    other = d;
    EXPECT_EQ(Get(other, 1, 0, 1).result, 0);
}

TEST(Reader, CallsFromTwoThreadsAreTakenOneAtATime) {
    TempFolder t;
    WriteScene(t.path(), Gop(0, 40, {0, 2}, 5));
    std::thread reader([&] {
        CDornik d;
        for (int i = 0; i < 30; ++i) {
            d.OpenDB(t.path().c_str());
            int end = 0;
            Play(d, T0, 0b101, 0, 1, &end);
        }
    });
    CDornik d;
    char name[8];
    for (int i = 0; i < 300; ++i) {
        d.GetModelName(name, sizeof name);
        d.GetAudioQueueSize();
        if (i % 10 == 0) d.CloseDB();
    }
    reader.join();
    ASSERT_EQ(d.OpenDB(t.path().c_str()), 1);
    int end = 0;
    EXPECT_EQ(Play(d, T0, 0b101, 0, 1, &end), Range(0, 39));
}

}  // namespace
