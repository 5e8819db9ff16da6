// Smart-search pictures ("355"): which frames are decoded, the two buffers
// used in turn, and frames that lie about their length.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "orvik/core/net/tests/net_test_env.h"
#include "platform/win/byte_order.h"
#include "testing/client_host/client_host_doubles.h"
#include "testing/media/test_media.h"

using namespace orvik;

namespace {

// A "355" body: 12-byte head, stamp and info, then the picture.
std::vector<uint8_t> Frame(const std::vector<uint8_t>& unit, uint32_t time, uint8_t codec, uint8_t kind) {
    // The picture starts at 36, after the 12-byte head and 24 bytes of stamp and info, which stay
    // zero.
    std::vector<uint8_t> frame(36 + unit.size(), 0);
    win::StoreLE32(frame.data(), time);
    frame[6] = codec;
    frame[7] = kind;
    // The stated length leaves out the 12-byte head: a 100-byte picture gives 124 in a frame of
    // 136 bytes.
    win::StoreLE32(frame.data() + 8, static_cast<uint32_t>(24 + unit.size()));
    for (size_t i = 0; i < unit.size(); ++i) frame[36 + i] = unit[i];
    return frame;
}

class SmartPicture : public testing::Test {
protected:
    SmartPicture() : store(nettest::MakeStore({{"127.0.0.1", "1"}})), tk(*store) { tk.SetSearchTabsHost(&tabs); }
    void Feed(const std::vector<uint8_t>& frame, int kind = 0) {
        tk.DecodeSmartSearchPicture(0, frame.data(), static_cast<int>(frame.size()), kind);
    }

    std::unique_ptr<CSiteInfo> store;
    CServerControlTK tk;
    clienthost::CRecordingSearchTabs tabs;
};

TEST_F(SmartPicture, RecordedH264PicturesAreDecodedIntoTwoBuffersInTurn) {
    const auto video = test_media::EncodeVideo(test_media::VideoCodec::H264, 176, 144, 4, 4);
    // Codec bytes 6 and 5 alternate because both must be taken as H.264; the times run from 100 to
    // 103.
    for (size_t i = 0; i < video.units.size(); ++i) Feed(Frame(video.units[i], 100 + i, i % 2 ? 5 : 6, 1));
    const auto frames = tabs.Frames();
    ASSERT_EQ(frames.size(), 4u);
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].decoded, 1);
        EXPECT_EQ(frames[i].width, 176);
        EXPECT_EQ(frames[i].height, 144);
        EXPECT_EQ(frames[i].time, 100 + i);
        EXPECT_EQ(frames[i].rawLength, static_cast<int>(video.units[i].size()));
    }
    // Each picture stays intact while the next one is decoded, and its buffer is reused by the one
    // after that.
    EXPECT_NE(frames[0].picture, frames[1].picture);
    EXPECT_EQ(frames[0].picture, frames[2].picture);
}

TEST_F(SmartPicture, DecodingStartsAtTheFirstKeyPicture) {
    const auto video = test_media::EncodeVideo(test_media::VideoCodec::H264, 176, 144, 6, 3);
    Feed(Frame(video.units[1], 1, 6, 1));  // no key picture seen yet
    // With a key picture at every third unit, unit 3 is the first one here that decodes alone, and
    // unit 4 builds on it.
    Feed(Frame(video.units[3], 2, 6, 1));
    Feed(Frame(video.units[4], 3, 6, 1));
    const auto frames = tabs.Frames();
    // The undecodable picture is still handed to the tabs, marked as not decoded.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].decoded, 0);
    EXPECT_EQ(frames[1].decoded, 1);
    EXPECT_EQ(frames[2].decoded, 1);
}

TEST_F(SmartPicture, OtherFramesAreNotDecoded) {
    const auto video = test_media::EncodeVideo(test_media::VideoCodec::H264, 176, 144, 1, 1);
    const auto good = Frame(video.units[0], 1, 6, 1);
    Feed(good, 16);                        // kind 16
    Feed(Frame(video.units[0], 1, 7, 1));  // not H.264
    Feed(Frame(video.units[0], 1, 6, 0));  // flag byte 0
    // Only the length field changes in this copy, so each refusal below is due to the length.
    auto lying = good;
    win::StoreLE32(lying.data() + 8, static_cast<uint32_t>(good.size()));  // 12 bytes more than there are
    Feed(lying);
    // One more than 0x200000, and far more than the frame holds.
    win::StoreLE32(lying.data() + 8, 0x200001);
    Feed(lying);
    win::StoreLE32(lying.data() + 8, 10);  // shorter than stamp and info
    Feed(lying);
    // Eleven bytes do not even fill the 12-byte head, so the length field cannot be read whole.
    Feed(std::vector<uint8_t>(good.begin(), good.begin() + 11));
    EXPECT_TRUE(tabs.Frames().empty());
    // The unchanged frame goes through at the end, which shows that the refusals came from the
    // altered fields and not from the picture or the setup.
    Feed(good);
    EXPECT_EQ(tabs.Frames().size(), 1u);
}

}  // namespace
