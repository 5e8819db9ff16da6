#pragma once
// Recording doubles of the play-out's outgoing calls: an audio output whose
// activity and clock the test sets, a counting painter in place of the video
// manager's decode, and the engine's data requests.
#include <atomic>
#include <mutex>
#include <vector>

#include "orvik/media/pipeline/playout_ports.h"
#include "testing/client_host/call_recorder.h"

namespace orvik {
class CFrameFlags;
}

namespace clienthost {

class CScriptedPlayoutAudio : public orvik::IPlayoutAudio, public CCallRecorder {
public:
    bool IsOutputActive() override { return m_bActive.load(); }
    bool GetAudioClock(media::tagFrameStamp* stamp) override;
    int PlayAudio(const orvik::tagAudioFrame& piece) override;
    void PauseOutput() override { Record("PauseOutput"); }
    void RestartOutput() override { Record("RestartOutput"); }
    void ResetOutput() override { Record("ResetOutput"); }

    void SetActive(bool active) { m_bActive.store(active); }
    // The stamp the clock reports; a zero stamp reports none.
    void SetClock(media::tagFrameStamp stamp);
    // Stamps and sizes of the pieces played.
    std::vector<media::tagFrameStamp> PlayedStamps();
    std::vector<uint32_t> PlayedSizes();

private:
    std::atomic<bool> m_bActive{false};
    std::mutex m_mutex;
    media::tagFrameStamp m_clock{};
    std::vector<media::tagFrameStamp> m_stamps;
    std::vector<uint32_t> m_sizes;
};

// One decoded (painted) frame: its channel, head time and the first payload
// word, which test frames use to carry their stamp.
struct PaintedFrame {
    int channel;
    uint32_t time;
    uint32_t tag;
};

// The video decode hand-off of the play-out: records each frame it is given.
class CRecordingPlayoutVideo : public orvik::IPlayoutVideo {
public:
    win::BOOL DecodeFrame(int work, const media::tagFrameHeader& head, const media::tagFrameInfo& info,
                          const uint8_t** payload, int channel, uint32_t streamFlag) override;
    void ClearFirstDecodable(int channel) override;

    std::vector<PaintedFrame> Painted();
    int PaintedCount();
    std::vector<int> ClearedFlags();

private:
    std::mutex m_mutex;
    std::vector<PaintedFrame> m_painted;
    std::vector<int> m_cleared;
};

// Records the levels asked for; each request adds `level` to the pending
// count as the TK client's no-wait sender does.
class CRecordingPlayoutRequests : public orvik::IPlayoutRequests, public CCallRecorder {
public:
    explicit CRecordingPlayoutRequests(orvik::CFrameFlags* flags = nullptr) : m_pFlags(flags) {}
    void SendPlayRequest(int level) override;
    void SendBackupPlayRequest(int level) override;
    bool IsRecorderConnectionValid() override { return m_bValid.load(); }
    void SetConnectionValid(bool valid) { m_bValid.store(valid); }

private:
    orvik::CFrameFlags* m_pFlags;
    std::atomic<bool> m_bValid{true};
};

}  // namespace clienthost
