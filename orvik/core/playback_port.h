#pragma once
// What the receive side hands to the playback engine and its audio/video
// play-out: the playback replies ("340", "933") and the recorded frames of
// the media intake. The engine implements it; every operation may be called
// on a receive thread while the user-interface thread and the pacing timer
// drive the engine, so the engine guards what they share.
#include <cstdint>

#include "orvik/media/frame_format.h"
#include "platform/win/win_types.h"

namespace orvik {

class IPlaybackPort {
public:
    // ---- the engine's audio/video synchronisation switch ----
    virtual int IsAudioSync() const = 0;
    // Off ends a running synchronisation (stops the play-out).
    virtual void SetAudioSync(int on) = 0;

    // ---- the engine's timing ----
    // Clears the stamp history and counters; with jump set also marks a jump
    // and restarts pacing under synchronisation.
    virtual void ResetTiming(int jump) = 0;
    // A reply or frame without a picture: clears the stamp history and counters.
    virtual void OnEmptyFrameStamp(const tagFrameStamp& stamp, int fiftyHz, int framePresent, int streamKey,
                                   int jump) = 0;
    // A played frame of a channel (0..23).
    virtual win::BOOL OnFrameStamp(int channel, const tagFrameStamp& stamp, int fiftyHz, int framePresent,
                                   int streamKey, int jump) = 0;
    // The current channel's stamp, zero when none.
    virtual tagFrameStamp GetCurrentStamp() const = 0;
    // Under synchronisation: the play-out holds at least 2 video records and
    // the stamp lies at least 2001 ms after its oldest one.
    virtual win::BOOL IsPlayoutBacklogged(const tagFrameStamp& stamp) const = 0;
    // Asks the recorder for more frames ("343" without waiting) at a level.
    virtual void SendPlayRequest(int level) = 0;
    // Stops playback (keepTile: the one-tile playback keeps its tile).
    virtual void Stop(int keepTile) = 0;

    // ---- the play-out's count of data requests not yet answered ----
    virtual int GetPendingRequests() const = 0;
    // One request was answered.
    virtual void DecreasePendingRequests() = 0;
    // Sets the count to 0 when it is positive.
    virtual void ClearPendingRequests() = 0;

protected:
    ~IPlaybackPort() = default;
};

}  // namespace orvik
