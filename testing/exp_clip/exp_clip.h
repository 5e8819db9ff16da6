#pragma once
// A playable exported clip: H.264 pictures of the test pattern with a G.711
// (mu-law) tone beside them, one video and one audio record every 33 ms, as
// a recorder of the TK7555 model writes them. For the viewer's tests and the
// demo file.
#include <cstdint>
#include <string>
#include <vector>

#include "testing/media/test_media.h"

namespace exp_clip {

struct ClipOptions {
    int frames = 150;  // 33 ms apart
    int width = 352;
    int height = 240;
    uint32_t startTime = 1394010902;  // 5 March 2014 09:15:02 UTC
    std::string password;             // empty: not protected
    std::string model = "TK7555";
    uint32_t version = 0;  // 0: 4, or 5 with a password
    test_media::VideoCodec codec = test_media::VideoCodec::H264;
    // 0: records name their codecs; 6, 7 or 8: they carry the video codec's
    // number and G.711's (13) with its rate and bits too, as the export
    // library's converter reads them.
    uint8_t codecNumber = 0;
};

std::vector<uint8_t> MakeClip(const ClipOptions& options);

}  // namespace exp_clip
