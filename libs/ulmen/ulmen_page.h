#pragma once
// The base of the six setup pages of the container. The container calls the
// four operations of the page protocol:
//   LoadPageData    take the page's blocks from the store's setup.cfg image
//                   into an untouched and a working copy;
//   InitPageControls fill lists, set limits, show or hide controls by the
//                   library context;
//   ShowFirstItem   show the working copies in the controls;
//   ApplyPage       take the controls into the working copies and, when any
//                   block differs from its untouched copy, write the page's
//                   blocks into the image; 1 when it wrote, else 0;
// and hands two host messages on: the preview state to the Display page and
// the IP-camera verification reply to the Device page. A page's window is a
// child of the container's group box, made from the page's template; its
// OnInitDialog runs the first three operations.
#include "platform/ui/dialog.h"

namespace ulmen {

class CUlmenApp;

// The pages in the host's navigation order.
enum UlmenPageIndex : int {
    PAGE_SYSTEM = 0,
    PAGE_DEVICE = 1,
    PAGE_DISPLAY = 2,
    PAGE_RECORD = 3,
    PAGE_EVENT = 4,
    PAGE_USER = 5,
    PAGE_COUNT = 6,
};

// The group box that frames the pages, and each page's place inside its frame.
constexpr int kPageAreaWidth = 726;
constexpr int kPageAreaHeight = 669;
constexpr win::RECT kPageRect{3, 3, kPageAreaWidth - 3, kPageAreaHeight - 3};

class CUlmenPage : public ui::CDialog {
public:
    CUlmenPage(win::UINT idTemplate, CUlmenApp& app) : ui::CDialog(idTemplate), m_app(app) {}

    virtual void LoadPageData() = 0;
    virtual void InitPageControls() = 0;
    virtual void ShowFirstItem() = 0;
    virtual int ApplyPage() = 0;

    // WM_SETUP_PREVIEW_READY: camera and preview state (the Display page).
    virtual void OnPreviewReady(win::WPARAM /*camera*/, win::LPARAM /*state*/) {}
    // WM_SETUP_IPCAM_VERIFY_REPLY: the host's reply block (the Device page).
    virtual void OnIpCamVerifyReply(win::WPARAM /*block*/) {}
    // A later setup run has reloaded and set up every page (the Record page
    // rebuilds its special-day list then).
    virtual void OnPagesReloaded() {}

    ui::BOOL OnInitDialog() override;
    // Enter and Escape never end a page.
    void OnOK() override {}
    void OnCancel() override {}

protected:
    CUlmenApp& m_app;
};

}  // namespace ulmen
