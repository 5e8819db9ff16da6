#pragma once
// The base of the five pages of the first-design frame. A page loads the
// sections it edits from the store when its window is set up, keeps a saved
// and an edited copy of each, and offers the frame the two operations of
// the close: IsChanged (gather the controls into the edited copies; 1 when
// they differ from the saved ones) and Save (gather, make the edited copies
// the saved ones, write them into the store). Pages with pop-up dialogs
// close them when the frame switches pages or closes without saving.
#include "platform/ui/dialog.h"

namespace quorra {

class CQuorraApp;

// The pages in the host's navigation order.
enum QuorraPageIndex : int {
    PAGE_CHANNEL = 0,
    PAGE_SCHEDULE = 1,
    PAGE_EVENT = 2,
    PAGE_NETWORK = 3,
    PAGE_SYSTEM = 4,
    PAGE_COUNT = 5,
};

// The page area and each page's place inside it.
constexpr int kPageAreaWidth = 726;
constexpr int kPageAreaHeight = 669;
constexpr win::RECT kPageRect{3, 3, kPageAreaWidth - 3, kPageAreaHeight - 3};

class CQuorraPage : public ui::CDialog {
public:
    CQuorraPage(win::UINT idTemplate, CQuorraApp& app) : ui::CDialog(idTemplate), m_app(app) {}

    virtual int IsChanged() = 0;
    virtual void Save() = 0;
    // Drops an open pop-up dialog with its unconfirmed edits.
    virtual void ClosePopups() {}
    // The camera the page shows (the Channel page's preview camera).
    virtual int CurrentCamera() const { return 0; }
    // WM_SETUP_PREVIEW_READY from the host (the Channel page).
    virtual void OnPreviewReady(win::WPARAM /*camera*/, win::LPARAM /*state*/) {}

    // Enter and Escape never end a page.
    void OnOK() override {}
    void OnCancel() override {}

protected:
    CQuorraApp& m_app;
};

}  // namespace quorra
