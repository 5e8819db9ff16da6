// Headless playback of exported AVI files built sample by sample: pictures,
// checks, pacing, the audio gathered beside the pictures and the reverse
// tick.
#include "tavelo/player/display_thread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/media/avi_file.h"
#include "tavelo/player/headless_window.h"
#include "testing/avi_fixture/avi_fixture.h"
#include "testing/media/test_media.h"
#include "testing/support/temp_folder.h"

namespace {

using avi_fixture::Bytes;
using avi_fixture::CAviFixture;
using avi_fixture::Concat;
using avi_fixture::FourCC;
using avi_fixture::FrameRecord;
using namespace tavelo;

constexpr uint32_t kBaseTime = 1700000000;

int64_t g_audioNow = 0;

// What the audio player was given to play.
struct AudioWrite {
    uint32_t bytes;
    uint32_t rate;
    uint32_t bits;
};

class CRecordingAudio : public CViewerAudioPlayer {
public:
    explicit CRecordingAudio(std::vector<AudioWrite>* writes)
        : CViewerAudioPlayer(media::CreateNullWaveOut([] { return g_audioNow; }), nullptr), m_writes(writes) {}
    int WaveOutWrite(win::WAVEHDR* header) override {
        const win::WAVEFORMATEX* f = GetWaveFormatInfoPtr();
        m_writes->push_back({header->dwBufferLength, f->nSamplesPerSec, f->wBitsPerSample});
        return CViewerAudioPlayer::WaveOutWrite(header);
    }

private:
    std::vector<AudioWrite>* m_writes;
};

const test_media::EncodedVideo& H264() {
    static const auto video = test_media::EncodeVideo(test_media::VideoCodec::H264, 352, 240, 10, 5);
    return video;
}

Bytes DigestOf(const Bytes& b) {
    const auto d = avi_fixture::Md5Of({b});
    return Bytes(d.begin(), d.end());
}

Bytes BigEndianWord(uint16_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }

// A TKV3 sample: version-7 header (H.264), frame record, then a digest
// (key frames) or a check word in front of the picture.
Bytes TkvSample(const Bytes& unit, bool key, uint32_t time) {
    avi_fixture::PrivateHeader h;
    h.version = 7;
    h.codec = 6;
    h.title = "Gate 4";
    const uint8_t flags = key ? 0x06 : 0x0C;
    const Bytes element = key ? DigestOf(unit) : BigEndianWord(avi_fixture::CrcArcOf({unit}));
    return avi_fixture::PrivateSample(h, FrameRecord{time, 1, 2, 0, flags}, Concat({element, unit}));
}

// An H264 sample of a level-3 recorder: the old key record (16 displaced
// bytes, the digest) or frame record (check word).
Bytes H264Sample(const Bytes& unit, bool key, uint32_t time) {
    Bytes rec(key ? avi_fixture::kRecordEFFF : avi_fixture::kRecordEFFE, 0);
    avi_fixture::Put32(rec, 0, time);
    rec[4] = 1;
    rec[5] = 2;
    rec[7] = key ? 0x06 : 0x08;
    avi_fixture::Put16(rec, 8, 3);
    if (key) {
        avi_fixture::Put16(rec, 10, 16);
        avi_fixture::PutBytes(rec, 12, DigestOf(unit));
    } else {
        avi_fixture::PutBytes(rec, 10, BigEndianWord(avi_fixture::CrcArcOf({unit})));
    }
    return avi_fixture::MetadataSample(avi_fixture::Container::H264, key ? 0xEFFF : 0xEFFE, rec, unit);
}

using SampleMaker = std::function<Bytes(const Bytes&, bool, uint32_t)>;

// The test stream at 25 pictures a second; `audio` bytes of silence per
// picture when there is an audio stream of `tag`.
CAviFixture Clip(const char (&handler)[5], const SampleMaker& make, uint16_t tag = 0, uint32_t audio = 0) {
    CAviFixture f;
    f.AddStream(avi_fixture::VideoStream(FourCC(handler), 352, 240, 1, 25));
    if (tag) f.AddStream(avi_fixture::AudioStream(tag, 8000, tag == 1 ? 16000 : 4000, tag == 1 ? 2 : 1, 16));
    const auto& v = H264();
    for (size_t i = 0; i < v.units.size(); ++i) {
        f.AddChunk(0, make(v.units[i], v.key[i], kBaseTime + uint32_t(i / 30)), v.key[i]);
        if (audio) f.AddChunk(1, Bytes(audio, 0x11));
    }
    return f;
}

class AviPlayback : public ::testing::Test {
protected:
    void SetUp() override { g_audioNow = 0; }

    void Open(const CAviFixture& f, avi_fixture::Layout* layout = nullptr,
              const std::function<void(Bytes&, const avi_fixture::Layout&)>& alter = {}) {
        avi_fixture::Layout where;
        Bytes bytes = f.Build(&where);
        if (alter) alter(bytes, where);
        if (layout) *layout = where;
        testutil::WriteBytes(m_folder / "clip.avi", bytes);
        window.fileName = m_folder / "clip.avi";
        DisplayThreadServices services = HeadlessServices([] { return g_audioNow; });
        services.audio = std::make_unique<CRecordingAudio>(&writes);
        thread = std::make_unique<CDisplayThread>(std::move(services));
        thread->Attach(&window);
        thread->InitInstance();
        thread->OnOpenAvi();
        writes.clear();
    }
    void Run(int limit = 400) {
        RunHeadless(*thread, window, limit, [](win::DWORD delay) { g_audioNow += int64_t(delay) * 1000; });
    }
    std::vector<win::DWORD> DelaysAfterOpen() const {
        return std::vector<win::DWORD>(window.delays.begin() + 1, window.delays.end());
    }
    bool HasMessage(const std::string& key) const {
        for (const auto& m : window.messages)
            if (m.key == key) return true;
        return false;
    }

    testutil::TempFolder m_folder{"tavelo-avi"};
    CHeadlessViewerWindow window;
    std::unique_ptr<CDisplayThread> thread;
    std::vector<AudioWrite> writes;
};

TEST_F(AviPlayback, PrivateAndStandardStreamsPlayEveryPictureWithChecksOn) {
    struct Case {
        const char* name;
        const char (&handler)[5];
        SampleMaker make;
    };
    const Case cases[] = {{"TKV3", "TKV3", TkvSample}, {"H264", "H264", H264Sample}};
    for (const Case& c : cases) {
        window.Reset();
        Open(Clip(c.handler, c.make));
        ASSERT_TRUE(window.messages.empty()) << c.name << " " << window.messages[0].key;
        EXPECT_EQ(thread->FileType(), 1);
        EXPECT_EQ(window.shared.dwRecordCount, 10u);
        EXPECT_TRUE(window.checkBoxEnabled);
        EXPECT_EQ(std::string(window.aviFacts.szTitle), std::string(c.name) == "TKV3" ? "Gate 4" : "");
        thread->OnCommand(VCMD_CHECK_ON, 0);
        Run();
        EXPECT_TRUE(window.messages.empty()) << c.name;
        ASSERT_EQ(window.pictures.size(), 10u) << c.name;
        EXPECT_EQ(window.pictures.back().width, 352);
        EXPECT_EQ(window.position, 10u);
        const auto delays = DelaysAfterOpen();
        ASSERT_EQ(delays.size(), 10u) << c.name;
        for (win::DWORD d : delays) EXPECT_EQ(d, 40u) << c.name;
        ASSERT_EQ(window.aviInfo.size(), 10u);
        EXPECT_EQ(window.aviInfo[3].dwTime, kBaseTime);
        EXPECT_EQ(window.aviInfo[3].byCamera, 1);
        EXPECT_EQ(window.aviInfo[3].byMode, 2);
    }
}

// One altered picture byte: with checks on playback pauses at that sample
// with the watermark message; with checks off it plays on.
TEST_F(AviPlayback, AnAlteredByteFailsAtItsSample) {
    struct Stream {
        const char (&handler)[5];
        SampleMaker make;
    };
    for (const Stream& stream : {Stream{"TKV3", TkvSample}, Stream{"H264", H264Sample}}) {
        for (const size_t altered : {size_t(0), size_t(3), size_t(7)}) {
            for (const bool checks : {true, false}) {
                window.Reset();
                Open(Clip(stream.handler, stream.make), nullptr, [&](Bytes& b, const avi_fixture::Layout& w) {
                    const size_t chunk = w.chunks[altered];
                    const uint32_t size =
                        uint32_t(b[chunk - 4]) | uint32_t(b[chunk - 3]) << 8 | uint32_t(b[chunk - 2]) << 16;
                    b[chunk + size - 5] ^= 0x01;  // inside the picture
                });
                if (checks) thread->OnCommand(VCMD_CHECK_ON, 0);
                Run();
                if (checks) {
                    ASSERT_EQ(window.messages.size(), 1u) << stream.handler << " " << altered;
                    EXPECT_EQ(window.messages[0].key, "MESSAGE/WATERMARK");
                    EXPECT_EQ(window.messages[0].action, VIEWER_ACTION_PAUSE);
                    EXPECT_EQ(window.messages[0].position, altered);
                    EXPECT_EQ(window.pictures.size(), altered);
                } else {
                    EXPECT_TRUE(window.messages.empty()) << stream.handler << " " << altered;
                }
            }
        }
    }
}

TEST_F(AviPlayback, EmptySamplesDelayTheNextPicture) {
    CAviFixture f;
    f.AddStream(avi_fixture::VideoStream(FourCC("TKV3"), 352, 240, 1, 25));
    const auto& v = H264();
    f.AddChunk(0, TkvSample(v.units[0], true, kBaseTime));
    f.AddChunk(0, {}, false);
    f.AddChunk(0, {}, false);
    f.AddChunk(0, TkvSample(v.units[1], false, kBaseTime));
    f.AddChunk(0, TkvSample(v.units[2], false, kBaseTime));
    Open(f);
    ASSERT_FALSE(window.aviFacts.bHasZone);
    Run();
    EXPECT_EQ(window.pictures.size(), 3u);
    EXPECT_EQ(DelaysAfterOpen(), (std::vector<win::DWORD>{120, 40, 40}));
    EXPECT_EQ(window.positions, (std::vector<uint32_t>{0, 3, 4, 5}));
}

// Standard samples without a metadata block are decoded whole and not
// marked as key frames: before a first picture they are skipped.
TEST_F(AviPlayback, SamplesWithoutMetadataWaitForAKeyFrame) {
    CAviFixture f;
    f.AddStream(avi_fixture::VideoStream(FourCC("H264"), 352, 240, 1, 30));
    const auto& v = H264();
    Bytes timeOnly;
    avi_fixture::Put32(timeOnly, 0, kBaseTime);
    f.AddChunk(0, avi_fixture::MetadataSample(avi_fixture::Container::H264, 0xFFFF, timeOnly, v.units[0]));
    f.AddChunk(0, v.units[0]);
    f.AddChunk(0, H264Sample(v.units[0], true, kBaseTime));
    f.AddChunk(0, v.units[1]);
    Open(f);
    ASSERT_TRUE(window.messages.empty());
    Run();
    EXPECT_EQ(window.pictures.size(), 2u);
    EXPECT_EQ(window.aviInfo.size(), 2u);  // the time-only record and the key record
}

TEST_F(AviPlayback, FilesThatAreNoExportAreRefused) {
    struct Case {
        const char* name;
        std::function<CAviFixture()> build;
    };
    const auto& v = H264();
    const Case cases[] = {
        {"three streams",
         [] {
             CAviFixture f = Clip("TKV3", TkvSample, 1, 534);
             f.AddStream(avi_fixture::AudioStream(1, 8000, 16000, 2, 16));
             return f;
         }},
        {"standard stream without metadata in its first sample",
         [&] {
             CAviFixture f;
             f.AddStream(avi_fixture::VideoStream(FourCC("H264"), 352, 240));
             f.AddChunk(0, {}, false);
             f.AddChunk(0, v.units[0]);
             return f;
         }},
        {"private header version 8",
         [] {
             CAviFixture f;
             f.AddStream(avi_fixture::VideoStream(FourCC("TKV4"), 352, 240));
             Bytes s(100, 0);
             s[0] = 8;
             f.AddChunk(0, s);
             return f;
         }},
        {"only empty samples",
         [] {
             CAviFixture f;
             f.AddStream(avi_fixture::VideoStream(FourCC("TKV4"), 352, 240));
             f.AddChunk(0, {});
             return f;
         }},
    };
    for (const Case& c : cases) {
        window.Reset();
        Open(c.build());
        ASSERT_EQ(window.messages.size(), 1u) << c.name;
        EXPECT_EQ(window.messages[0].key, "MESSAGE/INVALIDE") << c.name;
        EXPECT_EQ(window.messages[0].action, VIEWER_ACTION_STOP) << c.name;
        EXPECT_EQ(window.forgotten, 1) << c.name;
        EXPECT_EQ(thread->FileType(), -1) << c.name;
        EXPECT_FALSE(thread->AviReader().IsOpen()) << c.name;
    }
}

// Audio spans are gathered and played once more than 500 bytes are held;
// a first span of exactly 256 bytes is not played.
TEST_F(AviPlayback, AudioSpansAreGatheredBeforeTheyPlay) {
    struct Case {
        const char* name;
        uint32_t scale, rate;  // of the video stream
        int pictures;
        std::vector<uint32_t> played;  // coded bytes of each play
    };
    const Case cases[] = {
        // 75 ms a picture: 300 bytes of G.721 at 4,000 a second.
        {"300-byte spans in pairs", 3, 40, 6, {600, 600}},
        // 64 ms a picture: 256 bytes; the first is skipped.
        {"first 256-byte span", 64, 1000, 5, {512}},
    };
    for (const Case& c : cases) {
        CAviFixture f;
        f.AddStream(avi_fixture::VideoStream(FourCC("TKV3"), 352, 240, c.scale, c.rate));
        f.AddStream(avi_fixture::AudioStream(0x434C, 8000, 4000, 1, 4));
        const auto& v = H264();
        for (int i = 0; i < c.pictures; ++i) {
            f.AddChunk(0, TkvSample(v.units[size_t(i)], v.key[size_t(i)], kBaseTime));
            f.AddChunk(1, Bytes(400, uint8_t(0x10 + i)));
        }
        window.Reset();
        Open(f);
        Run();
        ASSERT_TRUE(window.messages.empty()) << c.name;
        std::vector<uint32_t> played;
        // G.721 gives four PCM bytes for each coded byte, at 8,000 Hz in 16 bits.
        for (const AudioWrite& w : writes) {
            EXPECT_EQ(w.rate, 8000u);
            EXPECT_EQ(w.bits, 16u);
            played.push_back(w.bytes / 4);
        }
        EXPECT_EQ(played, c.played) << c.name;
        EXPECT_TRUE(thread->AudioPresent()) << c.name;
    }
}

// PCM plays as 16-bit samples at 8,000 Hz, or 8-bit at 16,000 Hz with the
// WQV handlers of levels 3 and 4; the private tags by the level's codec.
TEST_F(AviPlayback, AudioFormatsByHandlerAndTag) {
    struct Case {
        const char (&handler)[5];
        uint16_t tag;
        uint16_t blockAlign;
        uint32_t rate, bits, factor;  // output rate, bits, PCM bytes per coded byte
    };
    const Case cases[] = {
        {"TKV3", 1, 2, 8000, 16, 1},      {"TKV4", 1, 2, 8000, 16, 1},      {"WQV3", 1, 1, 16000, 8, 1},
        {"WQV4", 1, 1, 16000, 8, 1},      {"TKV1", 0x414C, 1, 8000, 16, 2}, {"TKV2", 0x424C, 1, 8000, 16, 0},
        {"TKV4", 0x434C, 1, 8000, 16, 4}, {"WQV3", 0x4150, 1, 8000, 16, 4},
    };
    for (const Case& c : cases) {
        CAviFixture f;
        f.AddStream(avi_fixture::VideoStream(FourCC(c.handler), 352, 240, 1, 10));
        avi_fixture::StreamSpec audio = avi_fixture::AudioStream(c.tag, 8000, 16000, c.blockAlign, 16);
        f.AddStream(audio);
        for (int i = 0; i < 4; ++i) {
            f.AddChunk(0, Bytes(40, 0));  // no picture the decoders take; the audio plays all the same
            f.AddChunk(1, Bytes(2000, 0x22));
        }
        window.Reset();
        Open(f);
        Run();
        ASSERT_FALSE(writes.empty()) << c.handler << " " << c.tag;
        EXPECT_EQ(writes[0].rate, c.rate) << c.handler << " " << c.tag;
        EXPECT_EQ(writes[0].bits, c.bits) << c.handler << " " << c.tag;
        if (c.factor) {
            // 100 ms a picture at the handler's rate; spans of 500 bytes or
            // less wait for the next.
            const uint32_t span = thread->AviReader().AudioBytesPerSecond() / 10;
            const uint32_t coded = span > 500 ? span : 2 * span;
            EXPECT_EQ(writes[0].bytes, coded * c.factor) << c.handler << " " << c.tag;
        }
    }
}

TEST_F(AviPlayback, MoreThanASecondWithoutAudioEndsItsPresence) {
    CAviFixture f;
    f.AddStream(avi_fixture::VideoStream(FourCC("TKV3"), 352, 240, 1, 10));  // 100 ms a picture
    f.AddStream(avi_fixture::AudioStream(1, 8000, 16000, 2, 16));
    const auto& v = H264();
    f.AddChunk(1, Bytes(800, 0x33));  // 50 ms of sound, then none
    for (size_t i = 0; i < 14; ++i) f.AddChunk(0, TkvSample(v.units[i % 10], v.key[i % 10], kBaseTime));
    Open(f);
    std::vector<bool> present;
    RunHeadless(*thread, window, 400, [&](win::DWORD delay) {
        g_audioNow += int64_t(delay) * 1000;
        present.push_back(thread->AudioPresent());
    });
    // The first tick reads the sound; each one after it passes 100 ms
    // without: the eleventh of those ends the presence.
    ASSERT_EQ(present.size(), 15u);
    EXPECT_TRUE(present[1]);
    EXPECT_TRUE(present[11]);
    EXPECT_FALSE(present[12]);
    EXPECT_FALSE(thread->AudioPresent());
    EXPECT_EQ(thread->AudioHeld(), 0u);
}

TEST_F(AviPlayback, ReverseShowsKeyFramesBackwardAndStopsAtTheStart) {
    Open(Clip("TKV3", TkvSample));
    Run();
    ASSERT_EQ(window.pictures.size(), 10u);
    window.pictures.clear();
    window.positions.clear();
    window.delays.clear();
    thread->OnCommand(VCMD_REVERSE, 0);
    Run();
    // The key frames 5 and 0, from the last sample down.
    EXPECT_EQ(window.pictures.size(), 2u);
    EXPECT_EQ(window.position, 0u);
    EXPECT_FALSE(thread->IsPlaying());
    EXPECT_TRUE(window.messages.empty());
}

TEST_F(AviPlayback, FirstLastAndSeekAddressSamples) {
    Open(Clip("TKV3", TkvSample));
    window.shared.dwRecordCount = thread->AviReader().VideoLength();
    thread->OnCommand(VCMD_LAST, 0);
    Run();
    ASSERT_EQ(window.pictures.size(), 1u);  // the last key frame, stepping back
    EXPECT_EQ(window.positions.back(), 5u);
    thread->OnCommand(VCMD_SEEK, 7);
    Run();
    // From sample 7 on there is no key frame to start with.
    EXPECT_EQ(window.pictures.size(), 1u);
    EXPECT_EQ(window.position, 10u);
    thread->OnCommand(VCMD_FIRST, 0);
    Run();
    EXPECT_EQ(window.pictures.size(), 2u);
    EXPECT_EQ(thread->AviReader().CurrentSample(), 1u);
}

}  // namespace
