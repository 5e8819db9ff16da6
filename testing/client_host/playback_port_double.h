#pragma once
// A recording playback engine: every call as text ("ResetTiming 1",
// "OnEmptyFrameStamp 0 0 0 0 0 1", ...), with a scripted synchronisation
// switch, pending-request count, current stamp and backlog answer.
#include <atomic>
#include <mutex>

#include "orvik/core/playback_port.h"
#include "testing/client_host/call_recorder.h"

namespace clienthost {

class CRecordingPlaybackPort : public orvik::IPlaybackPort, public CCallRecorder {
public:
    int IsAudioSync() const override { return m_audioSync.load(); }
    void SetAudioSync(int on) override;
    void ResetTiming(int jump) override;
    void OnEmptyFrameStamp(const orvik::tagFrameStamp& stamp, int fiftyHz, int framePresent, int streamKey,
                           int jump) override;
    win::BOOL OnFrameStamp(int channel, const orvik::tagFrameStamp& stamp, int fiftyHz, int framePresent,
                           int streamKey, int jump) override;
    orvik::tagFrameStamp GetCurrentStamp() const override;
    win::BOOL IsPlayoutBacklogged(const orvik::tagFrameStamp& stamp) const override;
    void SendPlayRequest(int level) override;
    void Stop(int keepTile) override;
    int GetPendingRequests() const override { return m_pending.load(); }
    void DecreasePendingRequests() override;
    void ClearPendingRequests() override;

    // Script: the switch and the count as the engine holds them.
    void SetAudioSyncState(int on) { m_audioSync.store(on); }
    void SetPendingRequests(int count) { m_pending.store(count); }
    void SetCurrentStamp(const orvik::tagFrameStamp& stamp);
    void SetBacklogged(int backlogged) { m_backlogged.store(backlogged); }

private:
    std::atomic<int> m_audioSync{0};
    std::atomic<int> m_pending{0};
    std::atomic<int> m_backlogged{0};
    mutable std::mutex m_stampLock;
    orvik::tagFrameStamp m_stamp{};
};

}  // namespace clienthost
