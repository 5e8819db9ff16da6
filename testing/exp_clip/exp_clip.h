#pragma once
// A playable exported clip: H.264 pictures of the test pattern with a G.711
// (mu-law) tone beside them, one video and one audio record every 33 ms, as
// a recorder of the TK7555 model writes them. For the viewer's tests and the
// demo file.
#include <cstdint>
#include <string>
#include <vector>

namespace exp_clip {

struct ClipOptions {
    int frames = 150;          // 33 ms apart
    int width = 352;
    int height = 240;
    uint32_t startTime = 1394010902;  // 5 March 2014 09:15:02 UTC
    std::string password;      // empty: not protected
};

std::vector<uint8_t> MakeClip(const ClipOptions& options);

}  // namespace exp_clip
