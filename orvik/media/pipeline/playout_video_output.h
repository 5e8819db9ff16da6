#pragma once
// The play-out's video output in the program: the video manager decodes a
// queued frame into its display channel, and the tiles' first-decodable
// flags are those the manager keeps in the tile map.
#include "orvik/media/pipeline/playout_ports.h"

namespace orvik {

class CVideoManager;
class CSiteInfo;

class CPlayoutVideoOutput : public IPlayoutVideo {
public:
    CPlayoutVideoOutput(CVideoManager& video, CSiteInfo& store) : m_video(video), m_store(store) {}

    win::BOOL DecodeFrame(int work, const media::tagFrameHeader& head, const media::tagFrameInfo& info,
                          const uint8_t** payload, int channel, uint32_t streamFlag) override;
    void ClearFirstDecodable(int channel) override;

private:
    CVideoManager& m_video;
    CSiteInfo& m_store;
};

}  // namespace orvik
