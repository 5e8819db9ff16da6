#pragma once
// The receive side of media frames: "201" carries one video frame, "202" one
// block of sound, each as a media frame (head, stamp, info, payload). The
// receive worker that took the message checks the frame and sends it on:
// live pictures are decoded on that thread into their tile (or the
// remote-setup preview), the e-map's camera also into its memory, recorded
// pictures into the tile that plays them or into the A/V play-out queue,
// and sound to the play-out or straight to the audio player. Frames that
// cannot be shown are dropped; a recorded one still gives the playback
// engine its stamp, so that a waiting playback does not stall.
#include <cstdint>

#include "orvik/core/net/tk_reply_table.h"
#include "common/media/frame_format.h"

class CAudioPlayer;

namespace orvik {

class CVideoManager;
class CServerControl;
class IPlaybackPort;
class ILiveAudioHook;
class IDisplayWindowHost;

// The destinations; a null one is not there (its frames are dropped).
struct MediaIntakeParts {
    CVideoManager* video = nullptr;
    IPlaybackPort* playback = nullptr;
    ILiveAudioHook* audioLink = nullptr;
    ::CAudioPlayer* audio = nullptr;
    IDisplayWindowHost* display = nullptr;
    // Told of live frames dropped while every live stream is being stopped.
    CServerControl* facade = nullptr;
};

class CMediaIntake {
public:
    explicit CMediaIntake(MediaIntakeParts parts) : m_parts(parts) {}

    // Sets the handlers of "201" and "202".
    void Register(CTkReplyTable& table);

    void OnVideoFrame(const TK_REPLY& reply);
    void OnAudioBlock(const TK_REPLY& reply);

    // After a frame went to the play-out queue: starts the play-out once
    // enough is queued, or asks the recorder for more.
    void OnQueuedFrame(const media::tagFrameStamp& stamp, bool live);

private:
    void OnLiveFrame(const TK_REPLY& reply, const media::MediaFrameView& frame, uint32_t arrival);
    void OnRecordedFrame(const TK_REPLY& reply, const media::MediaFrameView& frame, uint32_t arrival);
    // Decodes into the tile and counts a produced picture.
    void DecodeIntoTile(const TK_REPLY& reply, const media::MediaFrameView& frame, int tile, int streamFlag,
                        uint32_t arrival);
    void QueueVideo(const TK_REPLY& reply, const media::MediaFrameView& frame, uint32_t streamFlag);

    MediaIntakeParts m_parts;
};

}  // namespace orvik
