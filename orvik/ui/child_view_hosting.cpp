// The messages of the libraries the central view hosts.
#include "common/setup_entry/setup_messages.h"
#include "orvik/ui/child_view.h"

namespace orvik {

// Records the window handles that hosted libraries report and passes on setup's preview channel. A
// handled message sets *result and returns TRUE; others return FALSE and leave *result untouched.
win::BOOL CChildView::OnLibraryMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) {
    switch (msg) {
    case WM_SETUP_PAGE_CREATED:
        m_hSetupWnd = static_cast<win::HWND>(wParam);
        *result = 0;
        return TRUE;
    case WM_PANE_CREATED:
        m_hPaneWnd = static_cast<win::HWND>(lParam);
        // wParam carries the address of a time, copied before the layout is applied.
        if (lParam && wParam) m_ViewTime = *reinterpret_cast<const win::SYSTEMTIME*>(wParam);
        ApplySplitLayout();
        *result = 1;
        return TRUE;
    case WM_SETUP_PREVIEW_CHANNEL:
        OnSetupPreviewChannel(static_cast<uint32_t>(wParam));
        *result = 0;
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace orvik
