#include "orvik/media/pipeline/playout_video_output.h"

#include "orvik/core/site_info.h"
#include "orvik/media/pipeline/video_manager.h"

namespace orvik {

win::BOOL CPlayoutVideoOutput::DecodeFrame(int work, const media::tagFrameHeader& head, const media::tagFrameInfo& info,
                                           const uint8_t** payload, int channel, uint32_t streamFlag) {
    // The play-out hands over its own copy of the payload, which the manager
    // may rewrite in place (codec 2).
    uint8_t* data = const_cast<uint8_t*>(*payload);
    const win::BOOL shown = m_video.DecodeFrame(work, head, info, &data, channel, static_cast<int>(streamFlag));
    if (shown) *payload = data;
    return shown;
}

void CPlayoutVideoOutput::ClearFirstDecodable(int channel) {
    CTileMap& tiles = m_store.GetTileMap();
    if (channel >= 0) {
        tiles.SetKeyFrameSeen(channel, 0);
        return;
    }
    for (int ch = 0; ch < CVideoManager::kChannels; ++ch) tiles.SetKeyFrameSeen(ch, 0);
}

}  // namespace orvik
