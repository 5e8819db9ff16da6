/*
 * Owns the objects of recorded playback and wires them together in order of dependence. The
 * play-out and its outputs last as long as this object, while transport and engine come and go as
 * a pair. State and stop calls pass to the engine when there is one.
 */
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
    m_pPlayout =
        std::make_unique<CAVPlayout>(PlayoutPorts{&store, &flags, m_pAudioOut.get(), m_pVideoOut.get(), nullptr});
}

CFramePlayback::~CFramePlayback() {
    // The engine was given raw pointers to the play-out, the video output and the relay, so it
    // goes first; the play-out then goes before the outputs it was given.
    DetachEngine();
    m_pPlayout.reset();
}

int CFramePlayback::CBackupRelay::SendRequestAndWait(int kind, uint32_t time, uint32_t mask, int allChannels,
                                                     int requestMode, int audioSite) {
    IBackupRequests* worker = lookup ? lookup() : nullptr;
    return worker ? worker->SendRequestAndWait(kind, time, mask, allChannels, requestMode, audioSite) : -1;
}

int CFramePlayback::CBackupRelay::PostRequest(uint32_t time, uint32_t mask, int allChannels, int requestMode,
                                              int audioSite, int level) {
    IBackupRequests* worker = lookup ? lookup() : nullptr;
    return worker ? worker->PostRequest(time, mask, allChannels, requestMode, audioSite, level) : 0;
}

void CFramePlayback::AttachEngine(CServerControl& facade, IPlaybackHost& host, BackupWorkerLookup backupWorker) {
    // An earlier engine is shut down before the relay's lookup is replaced, so it cannot make a
    // request while the function changes.
    DetachEngine();
    m_backupRelay.lookup = std::move(backupWorker);
    m_pTransport = std::make_unique<CServerPlaybackTransport>(facade, m_store);
    m_pEngine = std::make_unique<CPlayEngine>(PlayEnginePorts{&m_store, &m_flags, m_pTransport.get(), &host,
                                                              &m_backupRelay, m_pPlayout.get(), m_pVideoOut.get()});
    m_pPlayout->SetRequests(m_pEngine.get());
}

void CFramePlayback::ShutdownEngine() {
    // The engine object stays, and DetachEngine calls Shutdown on it again, so Shutdown has to
    // bear a second call.
    if (m_pEngine) m_pEngine->Shutdown();
}

void CFramePlayback::DetachEngine() {
    if (!m_pEngine) return;
    m_pEngine->Shutdown();
    m_pEngine.reset();  // takes itself off the play-out
    // The transport goes last because the engine was built with a raw pointer to it.
    m_pTransport.reset();
}

int CFramePlayback::GetState() const { return m_pEngine ? m_pEngine->GetState() : 0; }

void CFramePlayback::Stop(int keepTile) {
    if (m_pEngine) m_pEngine->Stop(keepTile);
}

}  // namespace orvik
