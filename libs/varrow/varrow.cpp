// The exports of the status page library: one page at most, kept in a
// library-wide pointer.
#include "libs/varrow/varrow.h"

#include "libs/varrow/varrow_dlg.h"

#include <memory>
#include <type_traits>

namespace {

struct StatusPage {
    std::unique_ptr<varrow::CVarrowDlg> dialog;
    win::RECT size{};
    win::DWORD languageId = 0;
};

StatusPage& Page() {
    static StatusPage page;
    return page;
}

}  // namespace

extern "C" {

ZR_EXPORT int32_t DLL_CreateStatusPage(win::RECT page, win::HWND parent, win::HWND notify, win::DWORD languageId) {
    DLL_DeleteStatusPage();
    StatusPage& state = Page();
    state.size = page;
    state.languageId = languageId;
    // Only the right and bottom count, as the page's width and height.
    state.dialog = std::make_unique<varrow::CVarrowDlg>(page.right, page.bottom, languageId, notify);
    ui::CWnd* parentWnd = ui::CWnd::FromHandle(parent);
    if (!parentWnd ||
        !state.dialog->CreateChild(parentWnd, win::RECT{0, 0, page.right, page.bottom}, varrow::CVarrowDlg::IDD))
        return 0;  // the object stays until DLL_DeleteStatusPage
    return 1;
}

ZR_EXPORT win::HWND DLL_GetStatusHwnd() {
    const StatusPage& state = Page();
    return state.dialog && state.dialog->IsWindow() ? state.dialog->GetSafeHwnd() : 0;
}

ZR_EXPORT int32_t DLL_DeleteStatusPage() {
    StatusPage& state = Page();
    if (state.dialog) {
        state.dialog->DestroyWindow();
        state.dialog.reset();
    }
    return 1;
}

}  // extern "C"

// The exports keep the signatures hosts bind.
static_assert(std::is_same_v<decltype(&DLL_CreateStatusPage), PFN_DLL_CreateStatusPage>);
static_assert(std::is_same_v<decltype(&DLL_GetStatusHwnd), PFN_DLL_GetStatusHwnd>);
static_assert(std::is_same_v<decltype(&DLL_DeleteStatusPage), PFN_DLL_DeleteStatusPage>);
