#pragma once
// CFramePlayback: the main frame's chain of recorded video. The A/V
// play-out with its audio and video outputs is made with the video manager,
// before the recorder facade (the two-way audio link paces listened sound
// through it); the playback engine on the facade's playback transport is
// attached once the facade exists and detached before it goes. The frame
// drives the engine through IFrameEngine; with no engine attached the
// chain answers "stopped". GUI thread, except what the engine and the
// play-out say of their own threads.
#include <functional>
#include <memory>

#include "orvik/media/pipeline/playback_ports.h"
#include "orvik/ui/frame_engine.h"

class CAudioPlayer;

namespace orvik {

class CAVPlayout;
class CFrameFlags;
class CPlayEngine;
class CPlayoutAudioOutput;
class CPlayoutVideoOutput;
class CServerControl;
class CServerPlaybackTransport;
class CSiteInfo;
class CVideoManager;
class IPlaybackHost;

class CFramePlayback : public IFrameEngine {
public:
    CFramePlayback(CSiteInfo& store, CFrameFlags& flags, CVideoManager& video, ::CAudioPlayer& audio);
    ~CFramePlayback() override;
    CFramePlayback(const CFramePlayback&) = delete;
    CFramePlayback& operator=(const CFramePlayback&) = delete;

    // The engine on the facade's transport, paced through the play-out. Its
    // backup playback asks the backup search worker that `backupWorker`
    // finds at each request (the worker comes and goes with the network).
    using BackupWorkerLookup = std::function<IBackupRequests*()>;
    void AttachEngine(CServerControl& facade, IPlaybackHost& host, BackupWorkerLookup backupWorker = {});
    // Stops the engine and waits for its pacing step, so the facade may go;
    // the receive side may still hand it frames until DetachEngine.
    void ShutdownEngine();
    void DetachEngine();

    CAVPlayout& GetPlayout() { return *m_pPlayout; }
    CPlayEngine* GetEngine() { return m_pEngine.get(); }
    // What the engine's backup playback asks.
    IBackupRequests& GetBackupRequests() { return m_backupRelay; }

    // ---- IFrameEngine ----
    int GetState() const override;
    void Stop(int keepTile) override;

private:
    // Hands the engine's backup requests to the worker found at the time;
    // with none, a wait fails (-1) and a post is not taken (0).
    class CBackupRelay : public IBackupRequests {
    public:
        int SendRequestAndWait(int kind, uint32_t time, uint32_t mask, int allChannels, int requestMode,
                               int audioSite) override;
        int PostRequest(uint32_t time, uint32_t mask, int allChannels, int requestMode, int audioSite,
                        int level) override;
        BackupWorkerLookup lookup;
    };

    CSiteInfo& m_store;
    CFrameFlags& m_flags;
    std::unique_ptr<CPlayoutAudioOutput> m_pAudioOut;
    std::unique_ptr<CPlayoutVideoOutput> m_pVideoOut;
    std::unique_ptr<CAVPlayout> m_pPlayout;
    std::unique_ptr<CServerPlaybackTransport> m_pTransport;
    std::unique_ptr<CPlayEngine> m_pEngine;
    CBackupRelay m_backupRelay;
};

}  // namespace orvik
