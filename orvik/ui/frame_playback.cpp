#include "orvik/ui/frame_playback.h"

#include "orvik/core/net/server_playback_transport.h"
#include "orvik/media/pipeline/av_playout.h"
#include "orvik/media/pipeline/play_engine.h"
#include "orvik/media/pipeline/playout_audio_output.h"
#include "orvik/media/pipeline/playout_video_output.h"

namespace orvik {

CFramePlayback::CFramePlayback(CSiteInfo& store, CFrameFlags& flags, CVideoManager& video, ::CAudioPlayer& audio)
    : m_store(store),
      m_flags(flags),
      m_pAudioOut(std::make_unique<CPlayoutAudioOutput>(audio)),
      m_pVideoOut(std::make_unique<CPlayoutVideoOutput>(video, store)) {
    m_pPlayout = std::make_unique<CAVPlayout>(PlayoutPorts{&store, &flags, m_pAudioOut.get(), m_pVideoOut.get(), nullptr});
}

CFramePlayback::~CFramePlayback() {
    DetachEngine();
    m_pPlayout.reset();
}

void CFramePlayback::AttachEngine(CServerControl& facade, IPlaybackHost& host) {
    DetachEngine();
    m_pTransport = std::make_unique<CServerPlaybackTransport>(facade, m_store);
    m_pEngine = std::make_unique<CPlayEngine>(
        PlayEnginePorts{&m_store, &m_flags, m_pTransport.get(), &host, nullptr, m_pPlayout.get(), m_pVideoOut.get()});
    m_pPlayout->SetRequests(m_pEngine.get());
}

void CFramePlayback::ShutdownEngine() {
    if (m_pEngine) m_pEngine->Shutdown();
}

void CFramePlayback::DetachEngine() {
    if (!m_pEngine) return;
    m_pEngine->Shutdown();
    m_pEngine.reset();  // takes itself off the play-out
    m_pTransport.reset();
}

int CFramePlayback::GetState() const { return m_pEngine ? m_pEngine->GetState() : 0; }

void CFramePlayback::Stop(int keepTile) {
    if (m_pEngine) m_pEngine->Stop(keepTile);
}

}  // namespace orvik
