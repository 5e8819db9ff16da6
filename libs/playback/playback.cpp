// The library's exports: at most one pane, made and destroyed here.
#include "libs/playback/playback.h"

#include "libs/playback/control_pane_wnd.h"

#include <memory>

namespace {

std::unique_ptr<playback::CControlPaneWnd>& Pane() {
    static std::unique_ptr<playback::CControlPaneWnd> pane;
    return pane;
}

}  // namespace

extern "C" {

ZR_EXPORT int DLL_CreateControlPane(tagPaneCreateInfo info) {
    auto& pane = Pane();
    pane.reset();
    ui::CWnd* parent = ui::CWnd::FromHandle(info.parent);
    if (!parent || info.rect.right <= 0 || info.rect.bottom <= 0) return 0;
    auto created = std::make_unique<playback::CControlPaneWnd>(info);
    if (!created->CreatePane(parent)) return 0;
    pane = std::move(created);
    win::PostMessage(info.notify, WM_PANE_CREATED, reinterpret_cast<win::WPARAM>(&pane->GetPaneTime()),
                     static_cast<win::LPARAM>(pane->GetSafeHwnd()));
    win::PostMessage(info.notify, WM_PANE_SET_TIME, reinterpret_cast<win::WPARAM>(&pane->GetPaneTime()), 0);
    return 1;
}

ZR_EXPORT int DLL_DeleteControlPane(void) {
    Pane().reset();
    return 1;
}

ZR_EXPORT int DLL_SetFrameTime(win::SYSTEMTIME time) {
    if (auto& pane = Pane(); pane && pane->IsInitialised()) pane->SetFrameTime(time);
    return 1;
}

ZR_EXPORT int DLL_SetPanelProperty(int mask, int* value) {
    auto& pane = Pane();
    if (pane && pane->IsInitialised() && (mask & PANE_PROPERTY_ENABLE) && value) pane->EnableControls(*value != 0);
    return 1;
}

ZR_EXPORT int DLL_GetPanelProperty(void) { return 1; }

}  // extern "C"
