#pragma once
// A live audio hook with scripted answers.
#include <atomic>

#include "orvik/core/net/live_audio_hook.h"

namespace clienthost {

class CScriptedLiveAudioHook : public orvik::ILiveAudioHook {
public:
    std::atomic<bool> listening{false};
    std::atomic<bool> backlogged{false};
    bool IsListeningInSync() override { return listening.load(); }
    bool IsLiveAudioBacklogged(const media::tagFrameStamp&) override { return backlogged.load(); }
};

}  // namespace clienthost
