/*
 * Passes the play-out's audio calls on to the audio player, converting only the stamp type, and
 * holds no state beyond its reference to that player.
 */
#include "orvik/media/pipeline/playout_audio_output.h"

#include "common/media/audio_player.h"

namespace orvik {

bool CPlayoutAudioOutput::IsOutputActive() { return m_player.IsOutputOpen() && m_player.GetQueuedBufferCount() > 0; }

bool CPlayoutAudioOutput::GetAudioClock(media::tagFrameStamp* stamp) {
    tagZephranStamp playing{};
    // Without a stamp for the playing sound *stamp is left as it was, so the caller must test the
    // result first.
    if (!m_player.GetInterval(&playing)) return false;
    *stamp = {playing.dwWord0, playing.dwWord1};
    return true;
}

int CPlayoutAudioOutput::PlayAudio(const tagAudioFrame& piece) {
    return m_player.PlayAudio(static_cast<int>(piece.dwPieceSize), piece.pPayload, piece.head.codec, &piece.stamp,
                              &piece.info);
}

void CPlayoutAudioOutput::PauseOutput() { m_player.waveOutPause(); }
void CPlayoutAudioOutput::RestartOutput() { m_player.waveOutRestart(); }
void CPlayoutAudioOutput::ResetOutput() { m_player.ResetOutput(8000, 16, 0); }

}  // namespace orvik
