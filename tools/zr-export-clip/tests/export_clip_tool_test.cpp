// zr-export-clip as a user runs it: the sizes and forms of the private
// stream codes either shape the file written or are refused with a reason.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/support/command_run.h"
#include "testing/support/temp_folder.h"

namespace {

// Runs the built command over a table of option sets and checks either the refusal or the file
// written. For an accepted set, ReadVideoHeader picks the size and rate out of the AVI's raw
// bytes, without a media library, and leaves zeros where a chunk is missing or cut short. The
// expected values are therefore those stored in the file, which can differ from the size asked
// for.
struct VideoHeader {
    std::string handler;
    int width = 0, height = 0;
    uint32_t rate = 0, scale = 0;
};

uint32_t LE32(const std::vector<uint8_t>& b, size_t at) {
    // The top byte is widened to uint32_t before the shift, since 128 << 24 does not fit an int.
    // Bytes 60 01 00 00 (hex) give 352. The caller must make sure that four bytes remain at this
    // offset.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

// The video stream's handler, rate and picture size, from its stream header
// and format chunks.
VideoHeader ReadVideoHeader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    VideoHeader h;
    const std::string text(b.begin(), b.end());
    size_t strh = text.find("strh");
    while (strh != std::string::npos && text.compare(strh + 8, 4, "vids") != 0) strh = text.find("strh", strh + 4);
    if (strh == std::string::npos || strh + 40 > b.size()) return h;
    const size_t body = strh + 8;  // the chunk's data: type, handler, flags, ...
    h.handler = text.substr(body + 4, 4);
    h.scale = LE32(b, body + 20);
    h.rate = LE32(b, body + 24);
    const size_t strf = text.find("strf", strh);
    // The height is the last field read and ends exactly 20 bytes after the start of "strf": 8
    // bytes of chunk header, 4 of structure size, 4 of width, 4 of height.
    if (strf == std::string::npos || strf + 20 > b.size()) return h;
    h.width = int(LE32(b, strf + 12));
    h.height = int(LE32(b, strf + 16));
    return h;
}

TEST(ZrExportClip, PrivateFormsTakeTheirSizesOrRefuseThem) {
    testutil::TempFolder folder("zr-export-clip");
    const std::string out = folder / "clip.avi";
    const struct {
        std::string args;
        int status;
        const char* said;  // in the output when refused
        int width = 0, height = 0;
        // Among the accepted rows only the classic form at 288 lines expects 25 pictures a second;
        // the 704x576 rows keep 29.97.
        uint32_t milliFps = 0;  // pictures a second x 1000
    } cases[] = {
        {"--private tkv2 --classic --size 704x480", 2, "--size: the classic form is 352x240 or 352x288", 0, 0, 0},
        {"--private tkv2 --size 1280x720", 2, "--size: TKV2 is 352x240, 352x288, 704x480 or 704x576", 0, 0, 0},
        {"--private tkv1 --size 704x576", 2, "--size: TKV1 is 352x240 or 352x288", 0, 0, 0},
        {"--private tkv4 --classic", 2, "--classic goes with --private tkv1, tkv2 or tkv3", 0, 0, 0},
        {"--classic", 2, "--classic goes with --private tkv1, tkv2 or tkv3", 0, 0, 0},
        {"--private tkv2 --classic --size 352x288", 0, nullptr, 352, 288, 25000},
        {"--private tkv2 --classic", 0, nullptr, 352, 240, 29970},
        {"--private tkv2 --size 704x576", 0, nullptr, 352, 288, 29970},
        {"--private tkv3 --classic --size 352x288", 0, nullptr, 352, 288, 25000},
        {"--private tkv3 --size 704x576", 0, nullptr, 704, 576, 29970},
    };
    for (const auto& c : cases) {
        // A clip left by an earlier case would otherwise look like a file written by a refused
        // one.
        std::remove(out.c_str());
        const testutil::CommandRun run =
            testutil::RunCommand("./zr-export-clip " + c.args + " --frames 4 '" + out + "'");
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out;
        if (c.said) {
            EXPECT_NE(run.out.find(std::string("zr-export-clip: ") + c.said), std::string::npos) << c.args << "\n"
                                                                                                 << run.out;
            EXPECT_FALSE(std::ifstream(out).good()) << c.args << ": a file was written";
            continue;
        }
        const VideoHeader h = ReadVideoHeader(out);
        EXPECT_EQ(h.width, c.width) << c.args;
        EXPECT_EQ(h.height, c.height) << c.args;
        // A header that was not found leaves the scale at 0, and the division below needs it to be
        // nonzero.
        ASSERT_NE(h.scale, 0u) << c.args;
        // The product is taken in 64 bits, as a large rate times 1000 can exceed 32. The division
        // truncates: 30000 / 1001 gives 29970.
        EXPECT_EQ(uint64_t(h.rate) * 1000 / h.scale, c.milliFps) << c.args;
    }
}

}  // namespace
