/*
 * Stands between frame handling code and a test: the code calls it as an IPlaybackPort, the test
 * sets its answers and reads the calls back. Single numbers are atomics and stamps share one
 * mutex, so a test can change them while another thread runs. Setters take effect on the next
 * query and are not recorded.
 */
#pragma once
// A recording playback engine and play-out: every call as text
// ("ResetTiming 1", "OnEmptyFrameStamp 0 0 0 0 0 1", "PushVideo 0 6 1 704 480 1 0",
// ...), with a scripted synchronisation switch, pending-request count,
// current stamp, backlog answer, play-out state, queue stamp and tile.
#include <atomic>
#include <mutex>

#include "orvik/core/playback_port.h"
#include "testing/client_host/call_recorder.h"

namespace clienthost {

// Keeps no logic of a real play-out: recording a request does not by itself move the state, unless
// the method's body says so.
class CRecordingPlaybackPort : public orvik::IPlaybackPort, public CCallRecorder {
public:
    int IsAudioSync() const override { return m_audioSync.load(); }
    // The recorded call made by the code under test; SetAudioSyncState sets the same switch
    // silently and stores its argument as it is.
    void SetAudioSync(int on) override;
    void ResetTiming(int jump) override;
    void OnEmptyFrameStamp(const media::tagFrameStamp& stamp, int fiftyHz, int framePresent, int streamKey,
                           int jump) override;
    win::BOOL OnFrameStamp(int channel, const media::tagFrameStamp& stamp, int fiftyHz, int framePresent, int streamKey,
                           int jump) override;
    media::tagFrameStamp GetCurrentStamp() const override;
    win::BOOL IsPlayoutBacklogged(const media::tagFrameStamp& stamp) const override;
    void SendPlayRequest(int level) override;
    void Stop(int keepTile) override;
    // Reflects DecreasePendingRequests and ClearPendingRequests as well as the scripted start
    // value.
    int GetPendingRequests() const override { return m_pending.load(); }
    void DecreasePendingRequests() override;
    void ClearPendingRequests() override;
    void PushVideo(int site, const media::tagFrameHeader& head, const media::tagFrameInfo& info,
                   const media::tagFrameStamp& stamp, uint32_t codecClass, uint32_t streamFlag,
                   const uint8_t* payload) override;
    int PushAudio(int site, const media::tagFrameHeader& head, const media::tagFrameInfo& info,
                  const media::tagFrameStamp& stamp, uint32_t size, const uint8_t* payload, int split) override;
    int GetPlayoutState() const override { return m_playoutState.load(); }
    // Recorded only. GetPlayoutState keeps its old answer until the test calls SetPlayoutState.
    void StartPlayout() override;
    media::tagFrameStamp GetVideoBackStamp() const override;
    int TileForSiteFrame(const media::tagFrameHeader& head, int site) const override;

    // Script: the switch and the count as the engine holds them.
    void SetAudioSyncState(int on) { m_audioSync.store(on); }
    // Replaces the count rather than adding to it.
    void SetPendingRequests(int count) { m_pending.store(count); }
    void SetCurrentStamp(const media::tagFrameStamp& stamp);
    void SetBacklogged(int backlogged) { m_backlogged.store(backlogged); }
    void SetPlayoutState(int state) { m_playoutState.store(state); }
    // The video back stamp has no other source: PushVideo does not update it.
    void SetVideoBackStamp(const media::tagFrameStamp& stamp);
    void SetTile(int tile) { m_tile.store(tile); }
    // The stamp of the last sound block queued.
    media::tagFrameStamp LastAudioStamp() const;

private:
    std::atomic<int> m_audioSync{0};
    std::atomic<int> m_pending{0};
    std::atomic<int> m_backlogged{0};
    std::atomic<int> m_playoutState{0};
    // Starts at -1, so a test that expects a valid tile index must call SetTile first.
    std::atomic<int> m_tile{-1};
    // Mutable because the const stamp getters have to lock it too. It covers the three stamps
    // below.
    mutable std::mutex m_stampLock;
    media::tagFrameStamp m_stamp{};
    media::tagFrameStamp m_videoBack{};
    media::tagFrameStamp m_lastAudio{};
};

}  // namespace clienthost
