#pragma once
// What both remote-setup panels share: the navigation bar with one item per
// setup page (reloaded when the site's protocol changes), the wait for the
// recorder's setup data before the setup pages are made, the swallowed keys
// and the sending of the "413" upload to a TK-family recorder.
#include <functional>
#include <vector>

#include "orvik/panels/tab_pages.h"
#include "orvik/ui/nav_bar.h"

namespace orvik {

class IMainWindow;
class CSiteInfo;
class CFrameFlags;
class CServerControl;
class CChildView;

struct SetupPanelParts {
    IMainWindow& main;
    CSiteInfo& store;
    CFrameFlags& flags;
    CServerControl* facade = nullptr;  // null: nothing is asked of a recorder
    CChildView* view = nullptr;        // null: selecting a page switches nothing
};

class CSetupRemotePanel : public CTabPage {
public:
    static constexpr win::DWORD kWaitMs = 30000;
    static constexpr int kBarWidth = 263;
    static constexpr int kBarHeight = 540;

    win::BOOL OnInitDialog() override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    win::BOOL PreTranslateMessage(win::MSG* msg) override;
    bool KeepsSizeGrip() const override { return true; }

    // Site -1: no site (the first load).
    void LoadNavItems(int site);
    // Asks the current site for its setup data and waits, keeping the
    // windows alive, until the receive side has stored it; FALSE after the
    // time-out, on disconnect or without a current site.
    win::BOOL WaitForSetupData();
    // After the setup pages were closed with changes: TRUE ends the remote
    // setup (also when nothing could be sent); FALSE without a current site.
    virtual win::BOOL UploadSetup() = 0;

    CNavBar& GetNavBar() { return m_wndNavBar; }
    int GetProtocol() const { return m_nProtocol; }
    win::BOOL IsSetupOpened() const { return m_bSetupOpened; }
    win::BOOL IsWaiting() const;
    // Tests shorten the wait.
    void SetWaitTimeout(win::DWORD ms) { m_dwWaitMs = ms; }

protected:
    struct NavItem {
        const char16_t* section;
        const char16_t* key;
        win::UINT icon;
        bool qdOnly;
    };
    // seriesPanel: which wait word of the frame flags the panel waits on.
    CSetupRemotePanel(win::UINT templateId, SetupPanelParts parts, int seriesPanel);
    virtual std::vector<NavItem> NavItems() const = 0;
    virtual void OnPageSelected(int index) { (void)index; }
    // The upload step both panels share: TRUE when no setup was opened;
    // FALSE without a current site; else `send` runs for a connected site
    // and the setup counts as closed.
    win::BOOL RunUpload(const std::function<void(int site)>& send);
    // Enciphers the message of `total` bytes in its buffer and sends it on
    // the site's connection; TRUE when it went out.
    win::BOOL SendUpload(int site, std::vector<uint8_t>& message, int total);

    SetupPanelParts m_parts;
    CNavBar m_wndNavBar;
    win::BOOL m_bSetupOpened = FALSE;
    int m_nProtocol = -1;

private:
    void OnNavSelChange();
    std::atomic<int>& WaitWord() const;

    int m_nWaitWord;
    win::DWORD m_dwWaitMs = kWaitMs;
};

}  // namespace orvik
