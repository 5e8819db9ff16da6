#pragma once
// What the receive side hands to the playback engine and its audio/video
// play-out: the playback replies ("340", "933"), and the recorded frames, the
// live frames listened to in sync and the sound blocks of the media intake.
// The engine implements it; every operation may be called
// on a receive thread while the user-interface thread and the pacing timer
// drive the engine, so the engine guards what they share.
#include <cstdint>

#include "common/media/frame_format.h"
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
    virtual void OnEmptyFrameStamp(const media::tagFrameStamp& stamp, int fiftyHz, int framePresent, int streamKey,
                                   int jump) = 0;
    // A played frame of a channel (0..23).
    virtual win::BOOL OnFrameStamp(int channel, const media::tagFrameStamp& stamp, int fiftyHz, int framePresent,
                                   int streamKey, int jump) = 0;
    // The current channel's stamp, zero when none.
    virtual media::tagFrameStamp GetCurrentStamp() const = 0;
    // Under synchronisation: the play-out holds at least 2 video records and
    // the stamp lies at least 2001 ms after its oldest one.
    virtual win::BOOL IsPlayoutBacklogged(const media::tagFrameStamp& stamp) const = 0;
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

    // ---- the A/V play-out ----
    // Queues one video frame (the queue copies the payload): the site, the
    // head, the info record {0, width, height, 0}, the stamp, the codec
    // class (0 codecs 2 and 4, else 1) and the stream flag.
    virtual void PushVideo(int site, const media::tagFrameHeader& head, const media::tagFrameInfo& info,
                           const media::tagFrameStamp& stamp, uint32_t codecClass, uint32_t streamFlag,
                           const uint8_t* payload) = 0;
    // Queues one sound block, cut into pieces when split is 1; 1 when queued.
    virtual int PushAudio(int site, const media::tagFrameHeader& head, const media::tagFrameInfo& info,
                          const media::tagFrameStamp& stamp, uint32_t size, const uint8_t* payload, int split) = 0;
    // 0 stopped, 1 paused, 4 playing.
    virtual int GetPlayoutState() const = 0;
    // Starts pacing (CAVPlayout::Play).
    virtual void StartPlayout() = 0;
    // The stamp of the newest queued video frame.
    virtual media::tagFrameStamp GetVideoBackStamp() const = 0;
    // The tile that shows a recorded frame of the site, -1 for none.
    virtual int TileForSiteFrame(const media::tagFrameHeader& head, int site) const = 0;

protected:
    ~IPlaybackPort() = default;
};

}  // namespace orvik
