/*
 * Plays queued pictures and sound in step, driven by a timer that the ticks set again themselves.
 * PushAudio queues sound; OnTick feeds it to the output, shows at most one picture and works out
 * the wait for the next from the stamps, the audio clock and its own lateness. Begin resets a run,
 * Play starts the timer, and Stop ends the run and closes the queue. m_nState decides whether a
 * due tick does any work, and m_bBusy tells Stop when one has finished. m_lock keeps pausing,
 * resuming and audio output apart, while m_stampLock guards the shown stamps and m_info.
 */
#include "orvik/media/pipeline/av_playout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "orvik/core/frame_flags.h"
#include "orvik/core/site_info.h"
#include "platform/win/clock.h"

namespace orvik {

namespace {

constexpr win::DWORD kSettleMs = 50;
constexpr win::DWORD kStopWaitMs = 3000;
constexpr double kRates[5] = {0.8, 0.9, 1.0, 1.1, 1.2};

// The clock counts milliseconds, hence 1000 counts per second.
bool ClockFrequency(int64_t* countsPerSecond) {
    *countsPerSecond = 1000;
    return true;
}

bool ClockCounter(int64_t* count) {
    *count = win::ClockGetTickCount();
    return true;
}

bool IsZero(const media::tagFrameStamp& s) { return s.word0 == 0 && s.word1 == 0; }

}  // namespace

stopwatch::CStopwatch MakeClockStopwatch() { return stopwatch::CStopwatch(&ClockFrequency, &ClockCounter); }

CAVPlayout::CAVPlayout(PlayoutPorts ports)
    : m_ports(ports),
      m_timer([this] { OnTimerDue(); }),
      m_stopwatch(MakeClockStopwatch()),
      m_pPicture(new uint8_t[kPictureBufferSize]),
      m_pAudioOut(new uint8_t[kAudioBufferSize]) {}

// A tick under way finishes before the buffers go.
CAVPlayout::~CAVPlayout() { m_timer.Shutdown(); }

void CAVPlayout::OnTimerDue() {
    // A timer set before a pause or stop may still fire; it ends here without touching the queue.
    if (m_nState.load() != PLAYOUT_PLAYING) return;
    m_bBusy.store(true);
    OnTick(m_nMode.load());
    m_bBusy.store(false);
}

// ---- commands ----

void CAVPlayout::Begin(int mode, int stampKind, win::BOOL pal, int speed) {
    {
        std::lock_guard<std::mutex> g(m_stampLock);
        m_lastShown = m_prevShown = media::tagFrameStamp{};
        m_info = media::tagFrameInfo{};
    }
    for (auto& count : m_rateCount) count.store(0);
    m_nMode.store(mode);
    m_nStampKind.store(stampKind);
    m_bPal.store(pal != 0);
    // Milliseconds per picture, used by StampDiffMs for the distance between stamps.
    m_dFrameInterval = pal ? 40.0 : 33.0;
    m_nSpeed.store(speed);
    m_nDelay.store(1);
    // The run starts out stopped: the queue is opened below, but nothing is shown until Play.
    m_nState.store(PLAYOUT_STOPPED);
    m_bHold.store(false);
    m_bAudioGate.store(false);
    m_bOutputPaused.store(false);
    m_bStopwatchRunning = false;
    m_queue.Open();
}

void CAVPlayout::Play() {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (m_nState.load() == PLAYOUT_PLAYING) return;
    // Resuming restarts the output at once: when all the sound was handed
    // to it before the pause, no tick would find audio queued to restart
    // it, and the pictures would wait for a clock that no longer moves.
    RestartPausedOutput();
    m_nState.store(PLAYOUT_PLAYING);
    m_nDelay.store(1);
    m_timer.Start(1);
}

// The caller holds m_lock. The output is paused only when leaving the playing state, so a repeated
// pause does not pause it twice.
void CAVPlayout::PauseOutputLocked() {
    if (m_nState.load() == PLAYOUT_PLAYING && m_ports.audio) m_ports.audio->PauseOutput();
    m_nState.store(PLAYOUT_PAUSED);
    m_bOutputPaused.store(true);
}

void CAVPlayout::RestartPausedOutput() {
    // The exchange lets one caller alone restart the output, as both Play and a tick may get here.
    if (m_bOutputPaused.exchange(false) && m_ports.audio) m_ports.audio->RestartOutput();
}

void CAVPlayout::Pause() {
    m_timer.Kill();
    // Gives a tick under way time to finish. The wait is made without m_lock, which that tick
    // needs to hand over sound. If it sets the timer again, OnTimerDue finds the paused state and
    // does nothing.
    win::ClockSleep(kSettleMs);
    std::lock_guard<std::recursive_mutex> g(m_lock);
    PauseOutputLocked();
}

// During play this only pauses; when already paused it runs a single tick on the calling thread.
// That tick sets the timer as usual, but the state is still paused, so the timer brings no further
// picture.
void CAVPlayout::Next() {
    m_timer.Kill();
    win::ClockSleep(kSettleMs);
    const int state = m_nState.load();
    if (state == PLAYOUT_PLAYING) {
        std::lock_guard<std::recursive_mutex> g(m_lock);
        PauseOutputLocked();
    } else if (state == PLAYOUT_PAUSED) {
        m_bBusy.store(true);
        OnTick(m_nMode.load());
        m_bBusy.store(false);
    }
    if (m_nState.load() != PLAYOUT_STOPPED) m_nState.store(PLAYOUT_PAUSED);
}

void CAVPlayout::Stop() {
    m_queue.Seal();
    const int mode = m_nMode.load();
    if (m_nState.load() != PLAYOUT_STOPPED) {
        // Set before the timer is killed, so that a tick finishing after the kill sees it and does
        // not start the timer again. It also makes DecodeQueuedFrame and PlayAudioFrame refuse
        // further work.
        m_nState.store(PLAYOUT_STOPPED);
        m_timer.Kill();
        if (mode == PLAYOUT_RECORDER) {
            // Answers to requests already sent are awaited while the
            // recorder can still send them; a lost connection sends none.
            win::ClockPumpWaitFor(
                [&] {
                    if (GetPending() <= 0) return true;
                    if (m_ports.requests && !m_ports.requests->IsRecorderConnectionValid()) {
                        SetPending(0);
                        return true;
                    }
                    return false;
                },
                kStopWaitMs);
        } else if (mode == PLAYOUT_BACKUP) {
            win::ClockPumpWaitFor([&] { return GetPending() <= 0; }, kStopWaitMs);
        }
    }
    // From here on the steps also run for a playout that was already stopped. The queue may be
    // closed only after the running tick is done, as the tick uses pointers into it; the wait
    // gives up after 3 seconds.
    win::ClockPumpWaitFor([&] { return !m_bBusy.load(); }, kStopWaitMs);
    win::ClockSleep(kSettleMs);
    m_queue.Close();
    if (m_ports.audio) m_ports.audio->ResetOutput();
    // A live run leaves the count in the frame as it is.
    if (mode != PLAYOUT_LIVE) SetPending(0);
}

// Returns FALSE only for the codes that stop the playout. Codes 1, 3 and 5 do nothing in a state
// they do not fit, yet still return TRUE, as unknown codes do.
win::BOOL CAVPlayout::OnPlayCommand(int code) {
    const int state = m_nState.load();
    switch (code) {
    case 1:
        if (state == PLAYOUT_PAUSED) Play();
        return TRUE;
    case 3:
        if (state == PLAYOUT_PLAYING) Pause();
        return TRUE;
    case 5:
        if (state == PLAYOUT_PAUSED || state == PLAYOUT_PLAYING) Next();
        return TRUE;
    case 2:
    case 4:
    case 6:
    case 7:
    case 8: Stop(); return FALSE;
    default: return TRUE;
    }
}

// ---- pending requests ----

int CAVPlayout::GetPending() const { return m_ports.frame ? m_ports.frame->m_nPendingPlayRequests.load() : 0; }
void CAVPlayout::SetPending(int pending) {
    if (m_ports.frame) m_ports.frame->m_nPendingPlayRequests.store(pending);
}
// Adds in one atomic step, so changes from different threads are not lost as they could be with a
// get followed by a set.
void CAVPlayout::AddPending(int delta) {
    if (m_ports.frame) m_ports.frame->m_nPendingPlayRequests.fetch_add(delta);
}

// ---- records ----

void CAVPlayout::QueuePiece(const tagAudioFrame& base, const media::tagFrameStamp& stamp, const uint8_t* data,
                            uint32_t size) {
    tagAudioFrame piece = base;
    piece.stamp = stamp;
    piece.dwPieceSize = size;
    piece.pPayload = data;
    m_queue.PushAudio(piece);
}

win::BOOL CAVPlayout::PushAudio(int site, const media::tagFrameHeader& head, const media::tagFrameInfo& info,
                                const media::tagFrameStamp& stamp, uint32_t size, const uint8_t* payload,
                                win::BOOL split) {
    // Refused input is not queued; only a block over the buffer size is counted as dropped.
    if (site < 0 || size == 0 || !payload) return FALSE;
    if (size > kAudioBufferSize) {
        ++m_nDroppedAudio;
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> g(m_stampLock);
        m_info = info;
    }
    tagAudioFrame base;
    base.dwChannel = static_cast<uint32_t>(site);
    base.head = head;
    base.info = info;
    base.dwFlag = CodecClassFlag(head.codec);

    uint32_t pieceMax = 0;
    // Only these three codecs are cut, and only when split is set; other blocks are queued whole
    // under their own stamp.
    switch (split ? head.codec : 0) {
    case media::CODEC_5: pieceMax = 1000; break;
    case media::CODEC_4: pieceMax = 1024; break;
    case media::CODEC_2: pieceMax = 900; break;
    default: QueuePiece(base, stamp, payload, size); return TRUE;
    }
    // Rounded up, so the last piece may be short: 2500 bytes of CODEC_4 make pieces of 1024, 1024
    // and 452.
    const uint32_t pieces = (size + pieceMax - 1) / pieceMax;
    const bool pal = m_bPal.load();
    media::tagFrameStamp s = stamp;
    for (uint32_t i = 0; i < pieces; ++i) {
        const uint32_t offset = i * pieceMax;
        QueuePiece(base, s, payload + offset, std::min(pieceMax, size - offset));
        switch (head.codec) {
        case media::CODEC_5:
            // The block spans half a second of clock stamp.
            s.word0 += 500000 / pieces;
            // Carries a full million into word1. With 8 pieces each step is 62500, so 960000
            // becomes 22500 with word1 one higher.
            if (s.word0 >= 1000000) {
                s.word0 -= 1000000;
                ++s.word1;
            }
            break;
        case media::CODEC_4: s.word0 += pal ? 5 : 6; break;
        // Under PAL the steps alternate between 2 and 3 to average 2.5: four pieces start at 0, 2,
        // 5 and 7 past the block's stamp.
        default: s.word0 += pal ? (i % 2 == 0 ? 2 : 3) : 3; break;
        }
    }
    return TRUE;
}

// ---- tile look-ups ----

int CAVPlayout::CurrentScreenMode() const { return m_ports.frame ? m_ports.frame->m_nScreenMode.load() : SCREEN_LIVE; }

// Tile for a picture in the recorder and backup modes. While the screen is live, such pictures go
// to the one active playback tile, whatever their camera; otherwise the tile is looked up by site
// and camera. A result of -1 makes DecodeQueuedFrame drop the picture.
int CAVPlayout::TileForSiteFrame(const media::tagFrameHeader& head, int site) const {
    if (!m_ports.store) return -1;
    CSiteInfo& store = *m_ports.store;
    CTileMap& tiles = store.GetTileMap();
    if (CurrentScreenMode() == SCREEN_LIVE) {
        const PlaybackTileRecord play = tiles.GetPlaybackTile();
        return play.active ? play.tile : -1;
    }
    const int camera = head.camera;
    if (camera >= MAX_CAMERAS) return -1;
    const int tile = tiles.FindTile(site, camera);
    if (tile < 0) return -1;
    // Held until the return, because info points into the site table.
    std::lock_guard<std::recursive_mutex> g(store.GetTableLock());
    const SITE_INFO* info = store.GetSiteInfo(site);
    if (!info) return -1;
    // A covert camera is shown only to user level 3.
    if (info->Camera[camera].byCovert && store.GetUserLevel(site) != 3) return -1;
    if (info->Camera[camera].byVideoLoss) return -1;
    return tile;
}

// The live counterpart of TileForSiteFrame: the tile must have a nonzero state and the camera must
// not have lost its video.
int CAVPlayout::TileForSiteCamera(int site, int camera) const {
    if (!m_ports.store || camera < 0 || camera >= MAX_CAMERAS) return -1;
    CSiteInfo& store = *m_ports.store;
    const int tile = store.GetTileMap().FindTile(site, camera);
    if (tile < 0 || store.GetTileMap().GetTileState(tile) == 0) return -1;
    std::lock_guard<std::recursive_mutex> g(store.GetTableLock());
    const SITE_INFO* info = store.GetSiteInfo(site);
    return info && !info->Camera[camera].byVideoLoss ? tile : -1;
}

// Matches by camera alone, so the lowest tile with that camera wins whatever its site. Without a
// match, a search in progress uses the camera number itself as the tile.
int CAVPlayout::TileForFrame(const media::tagFrameHeader& head) const {
    if (m_ports.store) {
        CTileMap& tiles = m_ports.store->GetTileMap();
        for (int tile = 0; tile < TILE_COUNT; ++tile) {
            TILE_MAP_ENTRY entry{};
            if (tiles.GetTileEntry(tile, &entry) && entry.camera == head.camera) return tile;
        }
    }
    if (m_ports.frame && m_ports.frame->m_nSearchKind.load() != 0 && head.camera < MAX_CAMERAS) return head.camera;
    return -1;
}

// FALSE means the picture was not shown: no tile, a stopped playout or an unusable payload. OnTick
// removes it from the queue all the same.
win::BOOL CAVPlayout::DecodeQueuedFrame(const tagMediaFrame* frame) {
    if (!frame) return FALSE;
    const int mode = m_nMode.load();
    const int tile = mode == PLAYOUT_LIVE ? TileForSiteCamera(static_cast<int>(frame->dwSite), frame->head.camera)
                                          : TileForSiteFrame(frame->head, static_cast<int>(frame->dwSite));
    if (tile < 0 || m_nState.load() == PLAYOUT_STOPPED) return FALSE;
    if (frame->dwPayloadSize > kPictureBufferSize || (frame->dwPayloadSize && !frame->pPayload)) return FALSE;
    if (frame->dwPayloadSize) std::memcpy(m_pPicture.get(), frame->pPayload, frame->dwPayloadSize);
    const uint8_t* payload = m_pPicture.get();
    if (m_ports.video) m_ports.video->DecodeFrame(0, frame->head, frame->info, &payload, tile, frame->dwUnchecked);
    return TRUE;
}

// ---- stamps ----

int64_t CAVPlayout::StampDiffMs(const media::tagFrameStamp& a, const media::tagFrameStamp& b) const {
    return media::StampDiffMs(a, b, m_nStampKind.load(), m_dFrameInterval);
}

// Milliseconds from the oldest to the newest queued picture; fewer than two pictures span nothing.
int64_t CAVPlayout::GetVideoSpan() {
    if (m_queue.GetVideoCount() < 2) return 0;
    return StampDiffMs(m_queue.GetVideoFrontStamp(), m_queue.GetVideoBackStamp());
}

int64_t CAVPlayout::GetAudioSpan() {
    if (m_queue.GetAudioCount() < 2) return 0;
    return StampDiffMs(m_queue.GetAudioFrontStamp(), m_queue.GetAudioBackStamp());
}

media::tagFrameStamp CAVPlayout::GetLastShownStamp() const {
    std::lock_guard<std::mutex> g(m_stampLock);
    return m_lastShown;
}

// ---- audio ----

bool CAVPlayout::AudioFlagOfMode(int mode) const {
    if (!m_ports.store) return false;
    // Sized for the live call, which fills five values; the playback call fills four. The first is
    // the one tested in both cases.
    int32_t flags[5] = {};
    if (mode == PLAYOUT_LIVE) {
        m_ports.store->GetAudioState(flags);  // listen, talk, site, camera, family
        return flags[0] != 0;
    }
    m_ports.store->GetPlaybackAudio(flags);  // flag, site, camera, family
    return flags[0] != 0;
}

bool CAVPlayout::PlaybackAudioOn() const { return AudioFlagOfMode(PLAYOUT_RECORDER); }

// Returns TRUE even when sound is switched off, so that FeedAudio goes on removing pieces and
// muted sound does not pile up. Only a stopped playout gives FALSE.
win::BOOL CAVPlayout::PlayAudioFrame(const tagAudioFrame& piece) {
    if (m_nState.load() == PLAYOUT_STOPPED) return FALSE;
    const uint32_t size = std::min(piece.dwPieceSize, kAudioBufferSize);
    if (size && piece.pPayload) std::memcpy(m_pAudioOut.get(), piece.pPayload, size);
    if (AudioFlagOfMode(m_nMode.load()) && m_ports.audio) {
        tagAudioFrame out = piece;
        out.pPayload = m_pAudioOut.get();
        out.dwPieceSize = size;
        // Keeps Play and Pause from changing the output while a piece is handed over.
        std::lock_guard<std::recursive_mutex> g(m_lock);
        m_ports.audio->PlayAudio(out);
    }
    return TRUE;
}

// Hands over pieces until their stamps span more than limitMs. The test follows the hand-over, so
// the piece that crosses the limit is still played: with a limit of 400 and stamps at 0, 200, 400
// and 600 ms, all four go out. Returns whether any piece was taken.
bool CAVPlayout::FeedAudio(int limitMs) {
    if (limitMs < 0 || limitMs > 1000) return false;
    // Taken once, so pieces that arrive meanwhile wait for the next tick.
    const int count = m_queue.GetAudioCount();
    bool fed = false;
    media::tagFrameStamp first{};
    for (int i = 0; i < count; ++i) {
        const tagAudioFrame* piece = m_queue.PeekAudio();
        if (!piece) break;
        if (i == 0) first = piece->stamp;
        const win::BOOL played = PlayAudioFrame(*piece);
        // Copied before PopAudio, after which the piece may no longer be read.
        const media::tagFrameStamp stamp = piece->stamp;
        m_queue.PopAudio();
        if (!played) break;
        fed = true;
        // A zero stamp gives no distance to measure, so feeding ends after that piece.
        if (IsZero(stamp) || StampDiffMs(first, stamp) > limitMs) break;
    }
    return fed;
}

// ---- the tick ----

void CAVPlayout::OnTick(int mode) {
    int nv = m_queue.GetVideoCount();
    int na = m_queue.GetAudioCount();
    int64_t delay = 1;
    bool paced = false;  // a picture was shown and its distance set the delay
    IPlayoutAudio* audio = m_ports.audio;

    // Runs once; a break anywhere inside leads to step 11, which sets the next timer.
    do {
        // 1. Nothing queued.
        if (nv == 0 && na == 0) {
            for (auto& count : m_rateCount) count.store(0);
            // Idle time must not count as lateness when data comes again.
            m_bStopwatchRunning = false;
            break;
        }
        // 2. Rate of the source.
        double rate = 1.0;
        if (mode != PLAYOUT_LIVE) {
            const int speed = m_nSpeed.load();
            if (speed != 1 && speed != 2) return;  // pacing ends
            rate = speed;
        }
        // 3. Lateness of this tick and its own stopwatch.
        int64_t overrun = 0;
        // Time since the last restart of the stopwatch, less the wait asked for: 46 ms after a 40
        // ms delay is an overrun of 6.
        if (m_bStopwatchRunning)
            overrun = static_cast<int64_t>(m_stopwatch.GetElapsedSeconds() * 1000.0) - m_nDelay.load();
        stopwatch::CStopwatch tick = MakeClockStopwatch();
        tick.Start();
        m_bStopwatchRunning = true;
        // Read once, so that all steps below judge the output by its state at the start of the
        // tick.
        const bool active = audio && audio->IsOutputActive();
        bool audioRuns = false;

        // 4. Audio ahead of the pictures.
        if (na > 0) {
            RestartPausedOutput();
            const int64_t lead = StampDiffMs(m_queue.GetVideoFrontStamp(), m_queue.GetAudioFrontStamp());
            // Sound more than 500 ms ahead of the front picture is kept back while the output is
            // idle. Once the gate is open or the output runs, this test no longer stops it.
            if (!(lead > 500 && !active && !m_bAudioGate.load())) {
                if (mode != PLAYOUT_LIVE) {
                    const int64_t span = GetAudioSpan();
                    // Playback sound is held when the output is idle with under 500 ms queued, and
                    // let go once over 1000 ms is queued. Between the two the hold stays as it
                    // was, so it does not flip from tick to tick.
                    if (!m_bHold.load()) {
                        if (PlaybackAudioOn() && span < 500 && !active) m_bHold.store(true);
                    } else if (span > 1000 && !active) {
                        m_bHold.store(false);
                    }
                }
                int64_t ahead = 0;
                bool feed = true;
                if (active) {
                    media::tagFrameStamp clock{};
                    audio->GetAudioClock(&clock);
                    // How far the sound already handed over reaches past what is being heard. With
                    // 300 ms ahead, FeedAudio gets a limit of 700, which keeps about one second in
                    // the output.
                    ahead = StampDiffMs(clock, m_queue.GetAudioFrontStamp());
                    feed = ahead >= 0 && ahead <= 999;
                }
                bool fed = false;
                if (feed && !m_bHold.load()) {
                    m_bAudioGate.store(AudioFlagOfMode(mode));
                    fed = FeedAudio(static_cast<int>(1000 - ahead));
                }
                // Stays false when no audio is queued, even with an active output; step 8 then
                // leaves the picture at its own pace.
                audioRuns = fed || active;
            }
        }

        // 5. The picture waits for the sound.
        if (nv > 0 && active) {
            media::tagFrameStamp clock{};
            audio->GetAudioClock(&clock);
            // A picture over 100 ms ahead of the sound stays queued and is tried again in 1 ms.
            if (StampDiffMs(clock, m_queue.GetVideoFrontStamp()) > 100) break;
        }

        // 6. The front picture.
        const tagMediaFrame* front = m_queue.PeekVideo();
        if (!front) break;
        const win::BOOL shown = DecodeQueuedFrame(front);
        // Copied before PopVideo, since front points into the queue.
        const media::tagFrameStamp stamp = front->stamp;
        m_queue.PopVideo();
        media::tagFrameStamp prev;
        {
            std::lock_guard<std::mutex> g(m_stampLock);
            prev = m_prevShown;
            // A dropped picture also becomes the previous one, so the next distance is measured
            // from it. For a shown picture m_prevShown follows only after step 9.
            if (!shown) m_lastShown = m_prevShown = stamp;
            else m_lastShown = stamp;
        }
        if (!shown) break;

        // 7. The stamp distance.
        delay = StampDiffMs(prev, stamp);
        media::tagFrameStamp clock{};
        const bool haveClock = audio && audio->GetAudioClock(&clock) && !IsZero(clock);
        nv = m_queue.GetVideoCount();

        // 8. Follow the audio clock.
        if (audioRuns && haveClock && rate == 1.0) {
            // Positive when the picture is behind the sound. At 150 the rate is 1.1 and a 40 ms
            // distance shrinks to 36; at -200 the rate is 0.9 and it grows to 44.
            const int64_t a = StampDiffMs(stamp, clock);
            int choice = -1;
            if (a < -300) choice = 0;
            else if (a < -100) choice = 1;
            else if (a < 100) choice = 2;
            else if (a < 300) choice = 3;
            else if (a < 600) choice = 4;
            else delay = 1;  // far behind the sound: show the next at once
            if (choice >= 0) {
                rate = kRates[choice];
                ++m_rateCount[choice];
            }
        }

        // 9. Scale, subtract what this tick and the timer's lateness took, clamp.
        if (delay != 0) {
            const int64_t spent = static_cast<int64_t>(tick.GetElapsedSeconds() * 1000.0);
            // A backward distance paces like a forward one. For 40 ms at rate 1.0, with 5 ms spent
            // and 3 ms of overrun, 32 ms remain.
            delay = static_cast<int64_t>(static_cast<double>(std::llabs(delay)) / rate) - (spent + overrun);
        }
        m_stopwatch.Start();
        paced = true;
        // A playback gap of up to a minute is shortened to 1000 ms, or 800 with sound running. A
        // longer one, or any over 1000 ms in live mode, is skipped with a 1 ms wait.
        if (delay > 1000) delay = mode != PLAYOUT_LIVE && delay <= 60000 ? (audioRuns ? 800 : 1000) : 1;
        if (delay <= 0) delay = 1;
        {
            std::lock_guard<std::mutex> g(m_stampLock);
            m_prevShown = stamp;
        }

        // 10. More data, or a live backlog thrown away.
        if (mode != PLAYOUT_LIVE) {
            // Only a tick that showed a picture gets here, so an empty queue sends no request and
            // the first pictures must be asked for elsewhere.
            if (m_nState.load() != PLAYOUT_STOPPED && nv < 61 && m_ports.requests) {
                const int64_t span = GetVideoSpan();
                const int pending = GetPending();
                int level = 0;
                // The less is queued, the higher the level: a span of 700 ms with 3 requests
                // pending gives 3. With 10 or more pending it falls to 1, and a span over 3500 ms
                // asks for nothing.
                if (span < 500 && pending < 10) level = 4;
                else if (span < 1000 && pending < 10) level = 3;
                else if (span < 1500 && pending < 10) level = 2;
                else if (span <= 3500) level = 1;
                if (level) {
                    if (mode == PLAYOUT_RECORDER) m_ports.requests->SendPlayRequest(level);
                    else m_ports.requests->SendBackupPlayRequest(level);
                }
            }
        } else {
            na = m_queue.GetAudioCount();
            // Live play prefers being current to being complete: over 50 pictures, over 30 audio
            // pieces, or over 3 seconds in more than 30 pictures empties the queue and resets the
            // output.
            if ((GetVideoSpan() > 3000 && nv > 30) || (GetAudioSpan() > 3000 && na > 30) || nv > 50 || na > 30) {
                m_queue.Close();
                m_queue.Open();
                if (audio) audio->ResetOutput();
                if (m_ports.video) m_ports.video->ClearFirstDecodable(-1);
                delay = 100;
            }
        }
    } while (false);

    // 11. The next tick. After a tick that showed nothing (a picture waiting
    // for the sound, a dropped frame) the stopwatch restarts too, so that the
    // next tick's overrun is the lateness of this 1 ms timer and not the time
    // spent waiting: else the picture after a wait would follow its
    // predecessor at once, a frame early, and wait for the sound in turn.
    if (!paced && m_bStopwatchRunning) m_stopwatch.Start();
    // Kept for the next tick, which subtracts it from the measured time to get its overrun.
    m_nDelay.store(static_cast<int>(delay));
    // Without this start no further tick would come; a stopped playout is left without one.
    if (m_nState.load() != PLAYOUT_STOPPED) m_timer.Start(static_cast<win::UINT>(delay));
}

}  // namespace orvik
