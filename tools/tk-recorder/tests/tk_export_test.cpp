#include <gtest/gtest.h>

#include "testing/exp_writer/exp_test_writer.h"
#include "tools/tk-recorder/tk_export.h"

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
    const auto chunks = BuildExportStream(cfg, r, &end);
    EXPECT_EQ(end, 0);
    ASSERT_EQ(chunks.size(), 1u + 7 + 3);
    std::vector<uint8_t> joined;
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(chunks[i].value, 4u);
        EXPECT_EQ(chunks[i].type, i == 0 ? 1u : 0u);
        joined.insert(joined.end(), chunks[i].data.begin(), chunks[i].data.end());
    }
    EXPECT_EQ(joined, BuildExportFile(cfg, 4, r.start, r.end));
    EXPECT_EQ(chunks[8].type, 16u);
    EXPECT_EQ(chunks[9].type, 18u);
    EXPECT_EQ(chunks[9].data, chunks[0].data);
    EXPECT_EQ(chunks[10].type, 17u);

    cfg.fault = TkExport::Fault::NoData;
    const auto none = BuildExportStream(cfg, r, &end);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].value, 0xFFFFFFFFu);
    cfg.fault = TkExport::Fault::Fail;
    EXPECT_EQ(BuildExportStream(cfg, r, &end).size(), 3u);
    EXPECT_EQ(end, 2);
    cfg.fault = TkExport::Fault::Stall;
    EXPECT_EQ(BuildExportStream(cfg, r, &end).size(), 3u);
    EXPECT_EQ(end, -1);
}

}  // namespace
}  // namespace tk_recorder
