#pragma once
// The play-out's audio output in the program: the audio player, whose
// wave-out clock is the audio clock the pictures follow.
#include "orvik/media/pipeline/playout_ports.h"

class CAudioPlayer;

namespace orvik {

class CPlayoutAudioOutput : public IPlayoutAudio {
public:
    explicit CPlayoutAudioOutput(CAudioPlayer& player) : m_player(player) {}

    // Active while queued sound has not all been played.
    bool IsOutputActive() override;
    bool GetAudioClock(media::tagFrameStamp* stamp) override;
    int PlayAudio(const tagAudioFrame& piece) override;
    void PauseOutput() override;
    void RestartOutput() override;
    void ResetOutput() override;

private:
    CAudioPlayer& m_player;
};

}  // namespace orvik
