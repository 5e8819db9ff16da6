#pragma once
// CAVPlayout: plays one camera's pictures at the pace of the sound that the
// audio output is actually playing. Received frames are queued instead of
// decoded; each tick of a one-shot timer feeds the output ahead of the
// pictures, decodes the front picture, and sets the delay until the next
// from the stamp distance, nudged by up to 20 % towards the audio clock. It
// asks the playback engine for more data as the queue drains (modes 1 and 2)
// and throws a grown backlog away in live view (mode 0).
//
// Threads: records are pushed by the receive threads and the backup worker,
// ticks run on the timer thread, commands come from the GUI thread. Every
// delay and wait is counted on the replaceable clock (platform/win/clock.h).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "common/stopwatch/stopwatch.h"
#include "orvik/media/pipeline/frame_queue.h"
#include "orvik/media/pipeline/pacing_timer.h"
#include "orvik/media/pipeline/playout_ports.h"

namespace orvik {

class CSiteInfo;
class CFrameFlags;

// Play-out sources.
enum : int { PLAYOUT_LIVE = 0, PLAYOUT_RECORDER = 1, PLAYOUT_BACKUP = 2 };
// Play-out states.
enum : int { PLAYOUT_STOPPED = 0, PLAYOUT_PAUSED = 1, PLAYOUT_PLAYING = 4 };

// A stopwatch on the replaceable clock (millisecond steps).
stopwatch::CStopwatch MakeClockStopwatch();

struct PlayoutPorts {
    CSiteInfo* store = nullptr;
    CFrameFlags* frame = nullptr;  // screen mode, search kind, the pending-request count
    IPlayoutAudio* audio = nullptr;
    IPlayoutVideo* video = nullptr;
    IPlayoutRequests* requests = nullptr;  // may be set later (the engine)
};

class CAVPlayout {
public:
    static constexpr uint32_t kPictureBufferSize = 15178753;
    static constexpr uint32_t kAudioBufferSize = 48000;

    explicit CAVPlayout(PlayoutPorts ports);
    ~CAVPlayout();
    CAVPlayout(const CAVPlayout&) = delete;
    CAVPlayout& operator=(const CAVPlayout&) = delete;

    void SetRequests(IPlayoutRequests* requests) { m_ports.requests = requests; }

    // ---- commands ----
    void Begin(int mode, int stampKind, win::BOOL pal, int speed);
    void Play();
    void Pause();
    void Next();
    void Stop();
    // E_PLAY_CMD code; 0 when the command stopped the play-out.
    win::BOOL OnPlayCommand(int code);
    int GetState() const { return m_nState.load(); }
    void SetSpeed(int speed) { m_nSpeed.store(speed); }

    // ---- records ----
    // One audio block, split into stamped pieces when asked (codecs 2, 4, 5).
    // 0 for a negative site, an empty block or one above 48,000 bytes (dropped
    // and counted).
    win::BOOL PushAudio(int site, const media::tagFrameHeader& head, const media::tagFrameInfo& info,
                        const media::tagFrameStamp& stamp, uint32_t size, const uint8_t* payload, win::BOOL split);
    CFrameQueue& GetQueue() { return m_queue; }
    uint32_t GetDroppedAudioBlocks() const { return m_nDroppedAudio.load(); }

    // Decodes a queued frame into its tile: 0 without a tile or when stopped.
    win::BOOL DecodeQueuedFrame(const tagMediaFrame* frame);

    // ---- tile look-ups ----
    // Recorded frame of a site: in live mode the one-tile playback tile; else
    // the tile of the site's camera unless it is covert (for a user below
    // level 3) or has lost its video. -1 for none.
    int TileForSiteFrame(const media::tagFrameHeader& head, int site) const;
    // Live frame of a site: the camera's tile while it has a state and video.
    int TileForSiteCamera(int site, int camera) const;
    // A frame without a site: the first tile of its camera, or, while a
    // search page is open, the camera number itself below 24.
    int TileForFrame(const media::tagFrameHeader& head) const;

    // ---- stamps ----
    int64_t StampDiffMs(const media::tagFrameStamp& a, const media::tagFrameStamp& b) const;
    int64_t GetVideoSpan();
    int64_t GetAudioSpan();

    // ---- the tick ----
    // One pacing step; public for the tables of the tests.
    void OnTick(int mode);
    // Whether audio was fed: at most `limitMs` past the first piece's stamp.
    bool FeedAudio(int limitMs);

    // ---- what the tick decided (tests, the engine) ----
    int GetMode() const { return m_nMode.load(); }
    int GetDelay() const { return m_nDelay.load(); }
    bool IsBusy() const { return m_bBusy.load(); }
    bool IsHolding() const { return m_bHold.load(); }
    media::tagFrameStamp GetLastShownStamp() const;
    // Ticks that chose rate 0.8, 0.9, 1.0, 1.1, 1.2.
    uint32_t GetRateCount(int index) const { return index >= 0 && index < 5 ? m_rateCount[index].load() : 0; }
    int GetPending() const;
    void SetPending(int pending);
    void AddPending(int delta);

private:
    bool AudioFlagOfMode(int mode) const;
    bool PlaybackAudioOn() const;
    win::BOOL PlayAudioFrame(const tagAudioFrame& piece);
    void OnTimerDue();
    void PauseOutputLocked();
    // Restarts the audio output when Pause paused it.
    void RestartPausedOutput();
    void QueuePiece(const tagAudioFrame& base, const media::tagFrameStamp& stamp, const uint8_t* data, uint32_t size);
    int CurrentScreenMode() const;

    PlayoutPorts m_ports;
    CPacingTimer m_timer;
    CFrameQueue m_queue;
    std::recursive_mutex m_lock;  // play and the audio hand-off

    std::atomic<int> m_nMode{PLAYOUT_LIVE};
    std::atomic<int> m_nStampKind{media::STAMP_KIND_CLOCK};
    std::atomic<bool> m_bPal{false};
    double m_dFrameInterval = 33.0;
    std::atomic<int> m_nSpeed{1};
    std::atomic<int> m_nState{PLAYOUT_STOPPED};
    std::atomic<int> m_nDelay{1};
    media::tagFrameStamp m_lastShown{};
    media::tagFrameStamp m_prevShown{};
    mutable std::mutex m_stampLock;
    media::tagFrameInfo m_info{};
    std::atomic<bool> m_bHold{false};
    std::atomic<bool> m_bAudioGate{false};
    std::atomic<bool> m_bOutputPaused{false};
    std::atomic<bool> m_bBusy{false};
    stopwatch::CStopwatch m_stopwatch;
    bool m_bStopwatchRunning = false;
    std::atomic<uint32_t> m_rateCount[5] = {};
    std::atomic<uint32_t> m_nDroppedAudio{0};

    std::unique_ptr<uint8_t[]> m_pPicture;   // payload being decoded
    std::unique_ptr<uint8_t[]> m_pAudioOut;  // piece being played
};

}  // namespace orvik
