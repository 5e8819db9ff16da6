#pragma once
// The frame of the first-design setup pages (dialog 300): a child of the
// host's setup area with the page area, a 726 x 669 group box centred in it,
// holding the five pages, one shown at a time. It announces itself to the
// host, switches pages (asking the host for the Channel page's preview
// camera), hands the host's preview report to the Channel page, and at
// close asks whether to keep the changes and saves the pages in page order.
#include "libs/quorra/quorra_page.h"

#include "common/setup_entry/device_info.h"
#include "platform/ui/button.h"

#include <array>
#include <functional>
#include <memory>

namespace quorra {

class CQuorraApp;

class CQuorraDlg : public ui::CDialog {
public:
    enum : win::UINT { IDD = 300, IDC_PAGE_AREA = 1000 };

    // Makes the page objects (windows come with the frame's set-up).
    using PageMaker =
        std::function<std::unique_ptr<CQuorraPage>(int page, CQuorraApp& app, const SETUP_USER_INFO& user)>;
    CQuorraDlg(CQuorraApp& app, const SETUP_USER_INFO& user, const PageMaker& makePage);
    ~CQuorraDlg() override;

    // The window in the host's area; its set-up makes the pages.
    ui::BOOL CreateIn(ui::CWnd* parent);
    ui::BOOL OnInitDialog() override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    void OnOK() override {}
    void OnCancel() override {}

    // Shows page 0..4 (nothing before the set-up completed).
    void ShowPage(int index);
    // Asks every page for changes (all five, in page order); with one, asks
    // the user and saves every page on OK. 1 when the pages were saved.
    int ConfirmAndSave();
    // Drops the pages' open pop-up dialogs.
    void ClosePopups();
    // The pages' windows and objects first (in page order), then the frame's.
    void DestroyPages();

    bool IsCreated() const { return m_bCreated; }
    int CurrentPage() const { return m_nCurrentPage; }
    CQuorraPage* Page(int index) const;
    const SETUP_USER_INFO& UserInfo() const { return m_user; }
    ui::CWnd& PageArea() { return m_pageArea; }

private:
    CQuorraApp& m_app;
    SETUP_USER_INFO m_user;
    std::array<std::unique_ptr<CQuorraPage>, PAGE_COUNT> m_pages;
    std::array<CQuorraPage*, PAGE_COUNT> m_table{};
    ui::CButton m_pageArea;
    bool m_bCreated = false;
    int m_nCurrentPage = PAGE_CHANNEL;
};

}  // namespace quorra
