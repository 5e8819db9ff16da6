#pragma once
// The two-way audio link's live play-out hook as the receive side sees it:
// while the link listens in sync, live video of its camera goes through the
// A/V play-out with the sound instead of being decoded at once.
#include "common/media/frame_format.h"

namespace orvik {

class ILiveAudioHook {
public:
    // The hook started the play-out for the camera it listens to and has
    // already queued received sound into it.
    virtual bool IsListeningInSync() = 0;
    // The play-out holds at least 2 frames and the stamp is at least
    // 1,001 ms after the oldest.
    virtual bool IsLiveAudioBacklogged(const media::tagFrameStamp& stamp) = 0;

protected:
    ~ILiveAudioHook() = default;
};

}  // namespace orvik
