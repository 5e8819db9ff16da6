#include <gtest/gtest.h>

#include "platform/win/byte_order.h"
#include "testing/exp_writer/exp_test_writer.h"
#include "testing/media/test_media.h"
#include "tools/tk-recorder/tk_export.h"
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
                EXPECT_EQ(rec.payload.size(), c.head == 64 ? 800u : 512u);  // 100 ms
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

}  // namespace
}  // namespace tk_recorder
