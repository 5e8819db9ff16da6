#pragma once
// What the receive side hands to the playback of recorded video and to the
// audio/video play-out of the central view: frames to queue, stamps for the
// playback engine's bookkeeping and the play-out's state. The program's
// implementation sits over CAVPlayout, its CFrameQueue and CPlayEngine;
// tests use recording doubles (testing/client_host).
#include <cstdint>

#include "orvik/media/frame_format.h"

namespace orvik {

class IPlaybackPort {
public:
    // ---- the A/V play-out ----
    // Queues one video frame (the queue copies the payload): the site, the
    // head, the info record {0, width, height, 0}, the stamp, the codec
    // class (0 codecs 2 and 4, else 1) and the stream flag.
    virtual void PushVideo(int site, const tagFrameHeader& head, const tagFrameInfo& info, const tagFrameStamp& stamp,
                           uint32_t codecClass, uint32_t streamFlag, const uint8_t* payload) = 0;
    // Queues one audio block (split into pieces when split is 1).
    virtual int PushAudio(int site, const tagFrameHeader& head, const tagFrameInfo& info, const tagFrameStamp& stamp,
                          uint32_t size, const uint8_t* payload, int split) = 0;
    // 0 stopped, 1 paused, 4 playing.
    virtual int GetPlayoutState() = 0;
    virtual void StartPlayout() = 0;
    virtual tagFrameStamp GetVideoBackStamp() = 0;
    // The tile that shows a recorded frame of the site, -1 for none.
    virtual int TileForSiteFrame(const tagFrameHeader& head, int site) = 0;
    // Data requests sent and not yet answered.
    virtual int GetPendingRequests() = 0;
    virtual void AddPendingRequests(int delta) = 0;

    // ---- the playback engine ----
    virtual void OnFrameStamp(int channel, const tagFrameStamp& stamp, int pal, int present, int streamKey,
                              int jump) = 0;
    virtual void OnEmptyFrameStamp() = 0;
    virtual bool IsPlayoutBacklogged(const tagFrameStamp& stamp) = 0;
    virtual void SendPlayRequest(int level) = 0;
    virtual tagFrameStamp GetCurrentStamp() = 0;
    // The engine's A/V-synchronisation switch.
    virtual bool IsAudioSync() = 0;

protected:
    ~IPlaybackPort() = default;
};

}  // namespace orvik
