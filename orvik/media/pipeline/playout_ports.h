#pragma once
// What the audio/video play-out calls outside itself: the audio output with
// its clock, the video manager's decode of one frame, and the playback
// engine's data requests. The program's implementations sit over
// CAudioPlayer, CVideoManager and CPlayEngine; tests put recording doubles
// in their place (testing/client_host).
#include <cstdint>

#include "common/media/frame_format.h"
#include "orvik/media/pipeline/media_frame.h"
#include "platform/win/win_types.h"

namespace orvik {

class IPlayoutAudio {
public:
    virtual ~IPlayoutAudio() = default;
    // The output is playing: queued sound has not all been played yet.
    virtual bool IsOutputActive() = 0;
    // The stamp of the sound playing now (the audio clock); false without one.
    virtual bool GetAudioClock(media::tagFrameStamp* stamp) = 0;
    // Decodes and queues one piece; 1 when written.
    virtual int PlayAudio(const tagAudioFrame& piece) = 0;
    virtual void PauseOutput() = 0;
    virtual void RestartOutput() = 0;
    // Drops what is queued and reopens at 8000 Hz, 16 bits.
    virtual void ResetOutput() = 0;
};

class IPlayoutVideo {
public:
    virtual ~IPlayoutVideo() = default;
    // Decodes one frame into display channel `channel` with work buffer
    // `work`; *payload advances past the payload on success.
    virtual win::BOOL DecodeFrame(int work, const media::tagFrameHeader& head, const media::tagFrameInfo& info,
                                  const uint8_t** payload, int channel, uint32_t streamFlag) = 0;
    // Clears the first-decodable-frame flag of a channel (-1: of all 64), so
    // that decoding waits for the next key frame.
    virtual void ClearFirstDecodable(int channel) = 0;
};

class IPlayoutRequests {
public:
    virtual ~IPlayoutRequests() = default;
    // Ask the recorder (mode 1) or the backup worker (mode 2) for more
    // frames; level 1..4 requests at once.
    virtual void SendPlayRequest(int level) = 0;
    virtual void SendBackupPlayRequest(int level) = 0;
    // The connection of the recorder being played is still up.
    virtual bool IsRecorderConnectionValid() = 0;
};

}  // namespace orvik
