#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "common/md5/md5.h"
#include "platform/win/byte_order.h"
#include "testing/exp_writer/exp_test_writer.h"
#include "testing/media/test_media.h"
#include "tools/tk-recorder/tk_export.h"
#include "tools/tk-recorder/tk_media_source.h"
#include "tools/tk-recorder/tk_scenario.h"

namespace tk_recorder {
namespace {

TEST(TkExport, RequestReadsBackInBothLayouts) {
    for (int layout : {1, 2}) {
        TkExportRequest r;
        r.cameraMask = 0x24;
        r.start = 1706702400;
        r.end = 1706706000;
        r.layout = layout;
        r.flag = 3;
        r.recorderTime = 1;
        r.passwordOn = layout == 2 ? 1 : 0;
        if (layout == 2) std::memcpy(r.password.data(), "sesame", 7);
        const auto body = BuildExportRequest(r);
        EXPECT_EQ(body.size(), layout == 1 ? 40u : 60u);
        TkExportRequest back;
        ASSERT_TRUE(ParseExportRequest(body, &back));
        EXPECT_EQ(back.cameraMask, 0x24u);
        EXPECT_EQ(back.start, r.start);
        EXPECT_EQ(back.end, r.end);
        EXPECT_EQ(back.layout, layout);
        EXPECT_EQ(back.flag, 3);
        EXPECT_EQ(back.recorderTime, 1);
        EXPECT_EQ(back.passwordOn, r.passwordOn);  // the second layout's first extra word
        EXPECT_EQ(back.password, r.password);
        auto cut = body;
        cut.resize(layout == 1 ? 39 : 50);
        EXPECT_FALSE(ParseExportRequest(cut, &back));
    }
    std::vector<uint8_t> bad(40, 0);  // year 0
    TkExportRequest r;
    EXPECT_FALSE(ParseExportRequest(bad, &r));
}

TEST(TkExport, StreamCarriesTheFileOfTheLowestCameraAndTheFaults) {
    TkExport cfg;
    cfg.records = 7;
    cfg.headRewrite = true;
    TkExportRequest r;
    r.cameraMask = 0x30;
    r.start = 1706702400;
    r.end = r.start + 70;
    int end = -1;
    const auto chunks = BuildExportStream(cfg, {}, r, &end);
    EXPECT_EQ(end, 0);
    ASSERT_EQ(chunks.size(), 1u + 7 + 3);
    std::vector<uint8_t> joined;
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(chunks[i].value, 4u);
        EXPECT_EQ(chunks[i].type, i == 0 ? 1u : 0u);
        joined.insert(joined.end(), chunks[i].data.begin(), chunks[i].data.end());
    }
    EXPECT_EQ(joined, BuildExportFile(cfg, {}, 4, r.start, r.end));
    EXPECT_EQ(chunks[8].type, 16u);
    EXPECT_EQ(chunks[9].type, 18u);
    EXPECT_EQ(chunks[9].data, chunks[0].data);
    EXPECT_EQ(chunks[10].type, 17u);

    cfg.fault = TkExport::Fault::NoData;
    const auto none = BuildExportStream(cfg, {}, r, &end);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].value, 0xFFFFFFFFu);
    cfg.fault = TkExport::Fault::Fail;
    EXPECT_EQ(BuildExportStream(cfg, {}, r, &end).size(), 3u);
    EXPECT_EQ(end, 2);
    cfg.fault = TkExport::Fault::Stall;
    EXPECT_EQ(BuildExportStream(cfg, {}, r, &end).size(), 3u);
    EXPECT_EQ(end, -1);
}

// "export-fault-exports": the fault hits the first exports only.
TEST(TkExport, TheFaultCanHitOnlyTheFirstExports) {
    TkScenario s;
    std::string error;
    ASSERT_TRUE(ApplySetting(s, "export-fault", "fail", &error)) << error;
    EXPECT_EQ(NthExport(s.exportStream, 5).fault, TkExport::Fault::Fail);  // every one by default
    ASSERT_TRUE(ApplySetting(s, "export-fault-exports", "2", &error)) << error;
    EXPECT_FALSE(ApplySetting(s, "export-fault-exports", "-1", &error));
    for (int n : {1, 2}) EXPECT_EQ(NthExport(s.exportStream, n).fault, TkExport::Fault::Fail);
    EXPECT_EQ(NthExport(s.exportStream, 3).fault, TkExport::Fault::None);
}

// "export-empty-cameras": those cameras answer with no data, the others
// with their stream.
TEST(TkExport, EmptyCamerasAnswerWithNoData) {
    TkScenario s;
    std::string error;
    ASSERT_TRUE(ApplySetting(s, "export-empty-cameras", "0x4", &error)) << error;
    EXPECT_FALSE(ApplySetting(s, "export-empty-cameras", "-1", &error));
    TkExportRequest r;
    r.start = 1700000000;
    r.end = r.start + 60;
    int end = 0;
    r.cameraMask = 1u << 2;
    const auto empty = BuildExportStream(s.exportStream, {}, r, &end);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].value, 0xFFFFFFFFu);
    r.cameraMask = 1u << 1;
    EXPECT_GT(BuildExportStream(s.exportStream, {}, r, &end).size(), 3u);
}

// The export's version follows the recorder: with the export-password
// capability the version with the password field, which then keeps the
// request's password (its digest); without it the older version, which
// cannot. A version the scenario names holds either way.
TEST(TkExport, TheVersionFollowsThePasswordCapabilityAndKeepsThePassword) {
    TkExportRequest r;
    r.cameraMask = 0x1;
    r.start = 1706702400;
    r.end = r.start + 60;
    r.layout = 2;
    r.passwordOn = 1;
    std::memcpy(r.password.data(), "open sesame", 12);
    uint8_t digest[16];
    g_md5.Digest("open sesame", 11, digest);
    struct Case {
        uint32_t capabilities;
        int named;  // the scenario's export-version, -1 none
        uint32_t version;
        bool protectedFile;
    };
    for (const Case& c :
         {Case{0x8080, -1, 5, true}, Case{0x80, -1, 4, false}, Case{0x8080, 4, 4, false}, Case{0x80, 5, 5, true}}) {
        SCOPED_TRACE(std::to_string(c.capabilities) + " version " + std::to_string(c.named));
        TkExport cfg;
        cfg.model = "TPS4555";
        cfg.records = 4;
        cfg.version = c.named;
        int end = -1;
        const auto chunks = BuildExportStream(ExportOfRecorder(cfg, c.capabilities), {}, r, &end);
        ASSERT_GT(chunks.size(), 1u);
        const std::vector<uint8_t>& head = chunks[0].data;
        ASSERT_GE(head.size(), 928u);
        EXPECT_EQ(win::LoadLE32(head.data() + 16), c.version);
        EXPECT_EQ(head.size(), c.version == 5 ? 932u : 928u);
        EXPECT_EQ(c.version == 5 ? win::LoadLE32(head.data() + 860) : 0u, c.protectedFile ? 1u : 0u);
        EXPECT_EQ(std::equal(digest, digest + 16, head.begin() + 864), c.protectedFile);
    }
    // Without the password words (the first layout) the file is open.
    r.layout = 1;
    int end = -1;
    TkExport cfg;
    cfg.model = "TPS4555";
    const auto open = BuildExportStream(ExportOfRecorder(cfg, 0x8080), {}, r, &end);
    EXPECT_EQ(win::LoadLE32(open[0].data.data() + 860), 0u);
}

// The codec field of the 64-byte record heads names the codec, as the viewer
// reads it, and keeps its number in the last byte, as the converter reads
// it; the wrapped models' pictures and the recorders' own sound codecs stay
// unnamed (the model's kind).
TEST(TkExport, RecordHeadsNameTheirCodec) {
    TkExportRequest r;
    r.cameraMask = 0x1;
    r.start = 1706702400;
    r.end = r.start + 60;
    struct Case {
        const char* model;
        int cameraCodec, cameraAudio;
        std::string picture, sound;  // the 8 codec bytes of each kind of record
    };
    const Case cases[] = {
        {"TK2555", 6, 13, std::string("H264\0\0\0\x06", 8), std::string("PCMU\0\0\0\x0D", 8)},
        {"TPS4555", 8, 17, std::string("MJPEG\0\0\x08", 8), std::string("I_ADPCM\x11", 8)},
        {"TPM2555", 7, 14, std::string("MPEG4\0\0\x07", 8), std::string("PCMA\0\0\0\x0E", 8)},
        {"TK6857F", 6, 17, std::string("\0\0\0\0\0\0\0\x06", 8), std::string("\0\0\0\0\0\0\0\x04", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        TkExport cfg;
        cfg.model = c.model;
        cfg.records = 30;
        TkExportMedia camera;
        camera.codec = c.cameraCodec;
        camera.audioCodec = c.cameraAudio;
        int end = -1;
        size_t pictures = 0, sounds = 0;
        for (const TkExportChunk& chunk : BuildExportStream(cfg, {camera}, r, &end)) {
            if (chunk.type != 0) continue;
            const std::string bytes(chunk.data.begin() + 48, chunk.data.begin() + 56);
            if (chunk.data[8] == 1) {
                ++pictures;
                EXPECT_EQ(bytes, c.picture);
            } else {
                ++sounds;
                EXPECT_EQ(bytes, c.sound);
            }
        }
        EXPECT_GT(pictures, 0u);
        EXPECT_GT(sounds, 0u);
    }
}

// The records of an export stream: record type, codec byte (64-byte heads)
// and payload, read from the heads in the model's byte order.
struct SentRecord {
    uint8_t type;
    uint8_t codec;
    std::vector<uint8_t> payload;
};
std::vector<SentRecord> SentRecords(const std::vector<TkExportChunk>& chunks, bool bigEndian, size_t head) {
    std::vector<SentRecord> out;
    for (const TkExportChunk& c : chunks) {
        if (c.type != 0) continue;
        const uint32_t length = win::Load32(c.data.data() + 28, bigEndian);
        out.push_back({c.data[8], head == 64 ? c.data[55] : uint8_t(0),
                       std::vector<uint8_t>(c.data.begin() + long(head), c.data.begin() + long(head + length))});
    }
    return out;
}

// An export carries the pictures and sound the camera streams live, in the
// codecs of the model: they decode, and the sound lies between them.
TEST(TkExport, FileHoldsTheCamerasPicturesAndSoundInTheModelsCodecs) {
    TkExportRequest r;
    r.cameraMask = 0x2;
    r.start = 1706702400;
    r.end = r.start + 60;
    std::vector<TkExportMedia> media(2);
    media[1].audioCodec = 13;
    media[1].width = 320;
    media[1].height = 240;
    struct Case {
        const char* model;
        int cameraCodec;
        bool bigEndian;
        size_t head;
        uint8_t pictureCodec, soundCodec;
    };
    for (const Case& c : {Case{"TK2555", 6, true, 64, 6, 13}, Case{"TPS4555", 8, false, 64, 8, 13},
                          Case{"TK6855", 6, false, 48, 0, 0}}) {
        SCOPED_TRACE(c.model);
        TkExport cfg;
        cfg.model = c.model;
        cfg.records = 40;
        media[1].codec = c.cameraCodec;
        int end = -1;
        const auto records = SentRecords(BuildExportStream(cfg, media, r, &end), c.bigEndian, c.head);
        ASSERT_EQ(records.size(), 40u);
        test_media::EncodedVideo pictures;
        pictures.width = 320;
        pictures.height = 240;
        size_t sounds = 0;
        for (const SentRecord& rec : records) {
            if (rec.type == 2) {
                ++sounds;
                EXPECT_EQ(rec.codec, c.soundCodec);
                // 100 ms; the wrapped recorders' IMA blocks 200 ms
                EXPECT_EQ(rec.payload.size(), c.head == 64 ? 800u : 1024u);
                continue;
            }
            ASSERT_EQ(rec.type, 1);
            EXPECT_EQ(rec.codec, c.pictureCodec);
            // The wrapped recorders' pictures follow an 8-byte wrapper.
            pictures.units.emplace_back(rec.payload.begin() + (c.head == 48 ? 8 : 0), rec.payload.end());
        }
        EXPECT_GE(sounds, 3u);
        if (c.head == 48) continue;  // stored without emulation prevention: the converter's tests decode them
        const auto codec = c.cameraCodec == 8 ? test_media::VideoCodec::Mjpeg : test_media::VideoCodec::H264;
        EXPECT_EQ(test_media::ReferenceDecode(codec, pictures).size(), pictures.units.size());
    }
}

// The MPEG-4 recorders with a prefix: every picture is the camera's MPEG-4
// plane in the recorder's container, stored as big-endian words, and the
// planes decode behind the stream's own headers.
TEST(TkExport, PrefixedModelsStoreTheirPicturesInTheirContainer) {
    TkExportRequest r;
    r.cameraMask = 0x1;
    r.start = 1706702400;
    r.end = r.start + 60;
    const std::shared_ptr<const VideoClip> clip = VideoClipFor(7, 352, 240, 10);
    ASSERT_TRUE(clip);
    const std::vector<uint8_t>& first = clip->payloads[0];
    size_t plane = 0;
    while (plane + 3 < first.size() && !(first[plane + 2] == 1 && first[plane + 3] == 0xB6)) ++plane;
    const std::vector<uint8_t> headers(first.begin(), first.begin() + long(plane));
    for (const char* model : {"TWNS255", "TK9855", "TK9855F"}) {
        SCOPED_TRACE(model);
        TkExport cfg;
        cfg.model = model;
        cfg.records = 20;
        const size_t head = std::string(model) == "TK9855F" ? 64 : 48;
        const bool trailers = std::string(model) != "TWNS255";  // version 4 with the information block
        int end = -1;
        const auto chunks = BuildExportStream(cfg, {}, r, &end);
        test_media::EncodedVideo planes;
        planes.width = 352;
        planes.height = 240;
        for (const TkExportChunk& c : chunks) {
            if (c.type != 0) continue;
            const uint8_t* h = c.data.data();
            ASSERT_EQ(h[8], 1);
            const uint32_t stored = win::LoadBE32(h + 28), real = win::LoadBE32(h + 32);
            EXPECT_EQ(stored, (real + 7) / 8 * 8);
            // With trailers the payload follows the head; without, it ends
            // the record (its check element goes before it).
            const auto from = trailers ? c.data.begin() + long(head) : c.data.end() - long(stored);
            std::vector<uint8_t> p(from, from + long(stored));
            for (size_t i = 0; i < p.size(); i += 4) std::reverse(p.begin() + long(i), p.begin() + long(i + 4));
            const uint8_t* group = p.data() + 48;
            EXPECT_EQ(group[0], 0);  // 240 lines
            EXPECT_EQ(group[1], 0);  // one sub-picture
            EXPECT_EQ(group[2], h[10] == 0 ? 0 : 1);
            const uint32_t length = win::LoadLE32(group + 4);
            EXPECT_EQ(48 + 4 + 8 + length, real);
            std::vector<uint8_t> unit = planes.units.empty() ? headers : std::vector<uint8_t>();
            unit.insert(unit.end(), group + 12, group + 12 + length);
            planes.units.push_back(unit);
        }
        ASSERT_EQ(planes.units.size(), 20u);
        EXPECT_EQ(test_media::ReferenceDecode(test_media::VideoCodec::Mpeg4, planes).size(), planes.units.size());

        // With sound: OKI-type codes, one a byte, as big-endian words, each
        // numbered after the picture before it.
        TkExportMedia camera;
        camera.audioCodec = 2;
        uint32_t lastPicture = 0;
        size_t sounds = 0;
        for (const TkExportChunk& c : BuildExportStream(cfg, {camera}, r, &end)) {
            if (c.type != 0) continue;
            const uint32_t number = win::LoadBE32(c.data.data() + 20);
            if (c.data[8] == 1) {
                EXPECT_GT(number, lastPicture);
                lastPicture = number;
                continue;
            }
            ++sounds;
            EXPECT_EQ(number, lastPicture);
            const uint32_t stored = win::LoadBE32(c.data.data() + 28);
            EXPECT_EQ(stored, 800u);
            const auto from = c.data.begin() + long(head);
            EXPECT_TRUE(std::all_of(from, from + long(stored), [](uint8_t code) { return code <= 0x0F; }));
        }
        EXPECT_GE(sounds, 5u);
    }
}

}  // namespace
}  // namespace tk_recorder

namespace tk_recorder {
namespace {

// A minute of pictures and sound asked of the recorder comes whole, and its
// head names the recorder's cameras, the exported one in the channel mask,
// with no IP cameras among the recorder's channels.
TEST(TkExport, AMinuteComesWholeWithTheRecordersCameraNames) {
    TkScenario s;
    std::string error;
    for (const auto& [key, value] : {std::pair{"export-records", "1200"}, {"cameras", "8"}})
        ASSERT_TRUE(ApplySetting(s, key, value, &error)) << error;
    TkExportRequest r;
    r.cameraMask = 0x2;
    r.start = 1706702400;
    r.end = r.start + 60;
    std::vector<TkExportMedia> media(24);
    media[1].audioCodec = 13;
    media[1].title = "Lobby";
    TkExport cfg = s.exportStream;
    cfg.channels = s.cameras;
    int end = -1;
    const auto chunks = BuildExportStream(cfg, media, r, &end);
    size_t pictures = 0, sounds = 0;
    for (const TkExportChunk& c : chunks) {
        if (c.type != 0) continue;
        (c.data[8] == 1 ? pictures : sounds) += 1;
    }
    EXPECT_EQ(pictures, 600u);
    EXPECT_EQ(sounds, 600u);
    ASSERT_FALSE(chunks.empty());
    const std::vector<uint8_t>& head = chunks[0].data;
    ASSERT_GE(head.size(), 928u);
    EXPECT_EQ(win::LoadBE32(head.data()), 1200u);
    EXPECT_EQ(win::LoadBE32(head.data() + 32), 0x2u) << "the exported channel";
    auto title = [&](size_t channel) {
        return std::string(reinterpret_cast<const char*>(head.data() + 36 + 32 * channel));
    };
    EXPECT_EQ(title(0), "CAM 1");
    EXPECT_EQ(title(1), "Lobby");
    EXPECT_EQ(title(7), "CAM 8");
    EXPECT_EQ(title(8), "");
    EXPECT_EQ(win::LoadBE32(head.data() + 848), 8u) << "channels from the ninth on would be IP cameras";
}

}  // namespace
}  // namespace tk_recorder
