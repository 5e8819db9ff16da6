#pragma once
// Doubles of the receive side's playback seams: a playback port that
// records every call ("PushVideo 3 6 1000", "OnFrameStamp 2 ..."), answers
// with scripted values and keeps the stamps it was given, and a live audio
// hook with scripted answers.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "orvik/core/net/live_audio_hook.h"
#include "orvik/core/playback_port.h"
#include "testing/client_host/call_recorder.h"

namespace clienthost {

class CRecordingPlaybackPort : public orvik::IPlaybackPort, public CCallRecorder {
public:
    // Answers (set before the calls come).
    std::atomic<int> playoutState{0};
    std::atomic<int> tile{-1};
    std::atomic<int> pending{0};
    std::atomic<bool> audioSync{false};
    std::atomic<bool> backlogged{false};
    orvik::tagFrameStamp videoBackStamp{};
    orvik::tagFrameStamp currentStamp{};

    // The stamp of the last audio block queued.
    orvik::tagFrameStamp LastAudioStamp();

    void PushVideo(int site, const orvik::tagFrameHeader& head, const orvik::tagFrameInfo& info,
                   const orvik::tagFrameStamp& stamp, uint32_t codecClass, uint32_t streamFlag,
                   const uint8_t* payload) override;
    int PushAudio(int site, const orvik::tagFrameHeader& head, const orvik::tagFrameInfo& info,
                  const orvik::tagFrameStamp& stamp, uint32_t size, const uint8_t* payload, int split) override;
    int GetPlayoutState() override { return playoutState.load(); }
    void StartPlayout() override;
    orvik::tagFrameStamp GetVideoBackStamp() override;
    int TileForSiteFrame(const orvik::tagFrameHeader& head, int site) override;
    int GetPendingRequests() override { return pending.load(); }
    void AddPendingRequests(int delta) override;
    void OnFrameStamp(int channel, const orvik::tagFrameStamp& stamp, int pal, int present, int streamKey,
                      int jump) override;
    void OnEmptyFrameStamp() override;
    bool IsPlayoutBacklogged(const orvik::tagFrameStamp& stamp) override;
    void SendPlayRequest(int level) override;
    orvik::tagFrameStamp GetCurrentStamp() override;
    bool IsAudioSync() override { return audioSync.load(); }

private:
    std::mutex m_lock;
    orvik::tagFrameStamp m_lastAudio{};
};

class CScriptedLiveAudioHook : public orvik::ILiveAudioHook {
public:
    std::atomic<bool> listening{false};
    std::atomic<bool> backlogged{false};
    bool IsListeningInSync() override { return listening.load(); }
    bool IsLiveAudioBacklogged(const orvik::tagFrameStamp&) override { return backlogged.load(); }
};

}  // namespace clienthost
