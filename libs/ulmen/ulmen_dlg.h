#pragma once
// The container of the setup pages (dialog 300): a child of the host's setup
// area holding a group box of 726 x 669 centred in the area, and in it the
// six pages, one shown at a time. It runs the page protocol across the pages
// (reload, set up and show at a later create; apply the page left and
// reload the page entered at a switch; the question before anything is
// saved) and hands the host's preview and verification messages to the
// Display and Device pages.
#include "libs/ulmen/ulmen_page.h"

#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_box.h"

#include <array>
#include <functional>
#include <memory>

namespace ulmen {

class CUlmenApp;

class CUlmenDlg : public ui::CDialog {
public:
    enum : win::UINT { IDD = 300, IDC_PAGE_GROUP = 1000, IDC_UNUSED_LIST = 3328 };

    // Makes the six page objects (no windows yet) with `makePage`.
    using PageMaker = std::function<std::unique_ptr<CUlmenPage>(int page, CUlmenApp& app)>;
    CUlmenDlg(CUlmenApp& app, const PageMaker& makePage);
    ~CUlmenDlg() override;

    // Makes the window in the host's area; the pages load themselves.
    ui::BOOL CreateIn(ui::CWnd* parent);
    ui::BOOL OnInitDialog() override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    void OnOK() override {}
    void OnCancel() override {}

    // Announces the container to the host and places the group box and the
    // container in the host's rectangle (hidden).
    void PlaceWindow();
    // LoadPageData, InitPageControls and ShowFirstItem of every page, the
    // Record page last.
    void ReloadPages();
    void InitPages();
    void ShowPages();
    // Tells every page that a later run has set them up again.
    void NotifyPagesReloaded();

    // The container shown with page 0.
    void ShowFirstPage();
    // Applies the current page, shows `page` reloaded; asks the host for the
    // preview of camera 0 on the Display page and stops it on the others.
    void SwitchPage(int page);
    // 1 when something changed and the user confirmed saving it.
    int ConfirmApply();
    // The pages and the container hidden; the windows stay.
    void HideAll();

    bool IsInitialized() const { return m_bInitialized; }
    int CurrentPage() const { return m_nCurrentPage; }
    CUlmenPage* Page(int page) const;
    ui::CWnd& PageGroup() { return m_group; }

private:
    struct PageEntry {
        CUlmenPage* page;
        uint32_t one;  // always 1
    };
    // The pages in the order of the reload, set-up and show steps.
    template <class Fn>
    void ForEachPageRecordLast(Fn fn);

    CUlmenApp& m_app;
    std::array<std::unique_ptr<CUlmenPage>, PAGE_COUNT> m_pages;
    std::array<PageEntry, PAGE_COUNT> m_table{};
    ui::CButton m_group;
    ui::CListBox m_unusedList;
    bool m_bInitialized = false;
    int m_nCurrentPage = PAGE_SYSTEM;
};

}  // namespace ulmen
