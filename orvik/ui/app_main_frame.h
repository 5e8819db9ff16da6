#pragma once
// The main frame as the application object starts it: made with the
// application, its window's end ends the message loop.
#include "orvik/ui/app_frame.h"
#include "orvik/ui/main_frame.h"

namespace orvik {

class CAppMainFrame : public IAppFrame {
public:
    explicit CAppMainFrame(IClientApp& app, MainFrameOptions options = {});

    void SetAutoConnect(int on) override { m_frame.SetAutoConnect(on); }
    void ClearAutoConnectRunning() override { m_frame.SetAutoConnectRunning(0); }
    bool LoadFrame() override { return m_frame.LoadFrame() != 0; }
    ui::CWnd* GetFrameWnd() override { return m_frame.IsWindow() ? &m_frame : nullptr; }
    void StartNetwork() override { m_frame.StartNetwork(); }
    int GetSiteCount() const override;
    CLanguageText& GetLanguageText() override { return m_frame.GetLanguageText(); }

    CMainFrame& Frame() { return m_frame; }

private:
    CMainFrame m_frame;
};

}  // namespace orvik
