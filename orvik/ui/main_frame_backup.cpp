// The main frame's side of the backup search worker: the worker it has the
// network start, the requests it passes on to it, and the engine, play-out,
// video manager and audio player calls the worker makes on its thread.
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "common/media/audio_player.h"
#include "orvik/media/pipeline/av_playout.h"
#include "orvik/media/pipeline/play_engine.h"
#include "orvik/panels/bs_worker.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/frame_playback.h"
#include "orvik/ui/main_frame.h"
#include "orvik/ui/main_frame_hosts.h"

namespace orvik {

// Joins the frame and the backup search worker in both directions. The factory gives the new
// worker its ports: the frame, the host object and two callbacks that look up the panel and the
// view window afresh on each call. Toward the worker, requests find it through the server control
// and are posted to its thread. From the worker, calls are forwarded to the play-out, engine,
// video manager and audio player the frame holds, and a missing one turns the call into a no-op or
// a failure value.
std::unique_ptr<win::CWorkerThread> CMainFrame::MakeBackupWorker(CServerControlTK& owner) {
    BswPorts ports;
    ports.host = this;
    ports.view = m_pHosts.get();
    // The view is tested when the worker calls, not when the worker is made, so the worker may
    // exist before the view does.
    ports.panel = [this]() -> CTabDlg* { return m_pView ? m_pView->GetTabDlg() : nullptr; };
    ports.viewWindow = [this] { return GetViewWindow(); };
    return CBSWorker::Make(owner, std::move(ports));
}

// Null when there is no server control, and also when the client's worker is not a CBSWorker,
// because the cast then fails.
CBSWorker* CMainFrame::GetBackupWorker() const {
    if (!m_pServerControl) return nullptr;
    return dynamic_cast<CBSWorker*>(m_pServerControl->GetTkClient().GetBackupWorker());
}

// Without a worker the message is dropped and the caller gets no sign of it.
void CMainFrame::PostToBackupWorker(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (CBSWorker* worker = GetBackupWorker()) worker->PostThreadMessage(msg, wParam, lParam);
}

win::DWORD CMainFrame::GetBackupWorkerThreadId() const {
    CBSWorker* worker = GetBackupWorker();
    return worker ? worker->m_nThreadID : 0;
}

IPlaybackPort* CMainFrame::GetPlaybackPort() { return m_pPlayback ? m_pPlayback->GetEngine() : nullptr; }

void CMainFrame::AddPendingFrame() {
    if (m_pPlayback) m_pPlayback->GetPlayout().AddPending(1);
}

void CMainFrame::SendBackupPlayRequest(int level) {
    if (CPlayEngine* engine = m_pPlayback ? m_pPlayback->GetEngine() : nullptr) engine->SendBackupPlayRequest(level);
}

// A result of -1 means there is no play-out to ask.
int CMainFrame::TileForFrame(const media::tagFrameHeader& head) {
    return m_pPlayback ? m_pPlayback->GetPlayout().TileForFrame(head) : -1;
}

win::BOOL CMainFrame::DecodeFrame(const media::tagFrameHeader& head, const media::tagFrameInfo& info, uint8_t* payload,
                                  int tile) {
    if (!m_pVideoManager) return FALSE;
    // The address passed is that of the local parameter, so if the manager moves the pointer, the
    // caller's own pointer stays as it was.
    return m_pVideoManager->DecodeFrame(0, head, info, &payload, tile, 0);
}

int CMainFrame::PlayAudio(int byteCount, const uint8_t* data, int codec, const media::tagFrameStamp& stamp,
                          const media::tagFrameInfo& info) {
    if (!m_pAudioPlayer) return -1;
    return m_pAudioPlayer->PlayAudio(byteCount, data, codec, &stamp, &info);
}

}  // namespace orvik
