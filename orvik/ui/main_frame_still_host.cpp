// What the still-image export and the protect dialog ask of the frame: its
// store, facade and language file, the tiles' picture pool, the playback
// engine's standard and time, the display's record word and the folder picker.
#include "orvik/media/pipeline/play_engine.h"
#include "orvik/panels/still_host.h"
#include "orvik/ui/folder_dialog.h"
#include "orvik/ui/frame_playback.h"
#include "orvik/ui/main_frame.h"

namespace orvik {

class CMainFrame::CStillHostAdapter : public IStillHost {
public:
    explicit CStillHostAdapter(CMainFrame& frame) : m_frame(frame) {}

    CSiteInfo& GetSiteStore() override { return m_frame.GetSiteStore(); }
    CServerControl& GetServerControl() override { return m_frame.GetServerControl(); }
    CConfigFileIO& GetConfigFileIO() override { return m_frame.GetConfigFileIO(); }
    media::CFramePool* GetFramePool() override { return m_frame.m_pFramePool.get(); }
    int GetPlayPalFlag() const override {
        const CPlayEngine* engine = Engine();
        return engine ? engine->GetPalFlag() : 0;
    }
    uint32_t GetPlayTime() const override {
        const CPlayEngine* engine = Engine();
        return engine ? engine->GetCurrentTime() : 0;
    }
    uint32_t GetLastRecordedFlag() const override { return m_frame.m_flags.m_nLastRecordedKind.load(); }
    bool BrowseFolder(const QString& caption, const QString& prompt, const QString& initialFolder, ui::CWnd* owner,
                      QString* chosen) override {
        CFolderDialog picker(caption, prompt, initialFolder, owner);
        if (picker.DoModal() != 1) return false;
        *chosen = picker.GetFolderPath();
        return true;
    }

private:
    const CPlayEngine* Engine() const { return m_frame.m_pPlayback ? m_frame.m_pPlayback->GetEngine() : nullptr; }

    CMainFrame& m_frame;
};

IStillHost& CMainFrame::StillHost() {
    if (!m_pStillHost) m_pStillHost = std::make_shared<CStillHostAdapter>(*this);
    return *m_pStillHost;
}

}  // namespace orvik
