#pragma once
// CTabDlg: the left panel of the main view (dialog 152). It owns four page
// containers, one per main mode (1000 live, 1001 search and backup, 1002
// and 1003 remote setup), and the eleven pages they hold. The view creates
// it once, calls Create (152, view) and ResizePanels at every layout; the
// main frame shows the container of its mode and selects its page 0.
//
// Pages that the program does not have yet are empty slots: a plain
// CTabPage that shows its caption over an empty page; the Get*Tab accessors
// give null for them and every step meant for them is skipped. A page is
// put in its slot by the slot's factory (tab_page_factory.cpp) or, in tests,
// with SetPage before Create.
#include <array>
#include <memory>

#include "orvik/panels/tab_page_container.h"
#include "orvik/panels/tab_pages.h"
#include "orvik/panels/tab_ptz_dlg.h"
#include "platform/ui/dialog.h"

namespace orvik {

class IPanelHost;

constexpr ui::UINT IDD_TAB_DIALOG = 152;

// Control ids of the containers.
enum : ui::UINT {
    IDC_TAB_LIVE = 1000,
    IDC_TAB_SEARCH = 1001,
    IDC_TAB_SETUP = 1002,
    IDC_TAB_SETUP_EX = 1003,
};

class CTabDlg : public ui::CDialog {
public:
    // Panel geometry.
    static constexpr int kMinPanelHeight = 715;
    static constexpr int kScreenMargin = 335;    // panel height = screen height - 335
    static constexpr int kContainerWidth = 330;  // at creation
    static constexpr int kPanelWidth = 290;
    static constexpr int kLaidContainerWidth = 300;
    static constexpr int kPageX = 30;
    static constexpr int kPageWidth = 263;

    // `value` has no effect on the panel.
    CTabDlg(IPanelHost& host, int value = 0, ui::CWnd* parent = nullptr);
    ~CTabDlg() override;

    // Creates the panel as a child window of `parent` (the view).
    ui::BOOL Create(ui::UINT idTemplate, ui::CWnd* parent);

    ui::BOOL OnInitDialog() override;
    ui::BOOL PreTranslateMessage(ui::MSG* msg) override {
        return IsKeyForTheFrame(msg) ? FALSE : ui::CDialog::PreTranslateMessage(msg);
    }
    // Creates the page windows in slot order; FALSE at the first failure.
    ui::BOOL CreateTabs();
    // Lays the panel out for a panel height; `second` is not read.
    void ResizePanels(int height, int second);
    // Closes the popup calendar of the first page (log, event, smart) whose
    // calendar is open.
    void CloseOpenCalendar();

    // Puts `page` in a slot (before Create); the panel owns it. Not for the
    // PTZ slot, which is always the panel's own CTabPTZDlg.
    void SetPage(TabSlot slot, std::unique_ptr<CTabPage> page);
    CTabPage* GetPage(TabSlot slot) const;

    // The container by id (1000..1003), null for another id.
    CTabPageContainer* GetContainer(ui::UINT id);

    // The pages by role; null while the slot is empty.
    CTabPTZDlg& GetPtzTab() { return m_tabPtz; }
    ITabEventPage* GetEventTab() const;
    ITabSmartPage* GetSmartTab() const;
    ITabAtmposPage* GetAtmposTab() const;
    ITabLogPage* GetLogTab() const;
    ITabBookmarkPage* GetBookmarkTab() const;
    ITabFavoritePage* GetFavoriteTab() const;
    // The site-tree pages (live, search) and the remote-setup panels.
    CTabPage* GetLiveTreeTab() const { return GetPage(TAB_LIVE_TREE); }
    CTabPage* GetSearchTreeTab() const { return GetPage(TAB_SEARCH_TREE); }
    CTabPage* GetSetupRemoteTab() const { return GetPage(TAB_SETUP_REMOTE); }
    CTabPage* GetSetupRemoteExTab() const { return GetPage(TAB_SETUP_REMOTE_EX); }

    IPanelHost& GetHost() { return m_host; }

    // The page-change rules of every container (the hook's steps 2 to 9);
    // returns FALSE when the change is refused.
    bool RunPageChange(CTabPageContainer& container, long oldPage, long newPage);

    // The four containers.
    CTabPageContainer m_wndTabLive;     // 1000
    CTabPageContainer m_wndTabSearch;   // 1001
    CTabPageContainer m_wndTabSetup;    // 1002
    CTabPageContainer m_wndTabSetupEx;  // 1003

    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

private:
    void InsertPages();
    bool EnterLivePage(long newPage);
    void EnterSearchPage(long newPage);
    void ShowPageOnly(CTabPageContainer& container, long newPage);
    int PanelHeightForScreen() const;

    IPanelHost& m_host;
    CTabPTZDlg m_tabPtz;
    // Slot owners; the PTZ slot stays empty here (m_tabPtz serves it).
    std::array<std::unique_ptr<CTabPage>, TAB_SLOT_COUNT> m_pages;
};

// The dialog template and the container of a slot's page.
ui::UINT TabSlotTemplateId(TabSlot slot);
ui::UINT TabSlotContainerId(TabSlot slot);

// The page a slot holds when no test put one there: the program's page for
// the slot, or an empty page while the program has none.
std::unique_ptr<CTabPage> MakeTabPage(TabSlot slot, IPanelHost& host);

}  // namespace orvik
