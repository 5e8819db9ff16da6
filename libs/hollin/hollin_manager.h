#pragma once
// CHollinManager: the e-map window (dialog 143) that the host creates as
// its child. The host hands it the tree of groups, sites, cameras and
// sensors it may place; it keeps that block (and frees it when its window
// closes). The host posts it alarm-input, motion and video-loss events
// (S_HOLLIN_EVENT, freed by the e-map), and the e-map asks the host for the
// live picture of one camera (WM_HOLLIN_SHOW_CHANNEL), which comes through
// the "HollinMemMap" shared memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "libs/hollin/hollin_tree_info.h"
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

namespace ui {
class CWnd;
}

constexpr win::UINT IDD_HOLLIN = 143;
constexpr win::UINT WM_HOLLIN_ALARM_IN = 4124;
constexpr win::UINT WM_HOLLIN_EVENT_MOTION = 4224;
constexpr win::UINT WM_HOLLIN_VIDEO_LOSS = 4274;

// The e-map's own messages to and from its host (the host program has its
// own names for them).
namespace hollin {
constexpr win::UINT WM_HOLLIN_SHOW_CHANNEL = 3074;  // to the host: wParam camera (1-based, 0 none), lParam site
constexpr win::UINT WM_HOLLIN_VIEW_UPDATE = 6024;   // from the host: wParam camera (0-based), lParam picture state
constexpr win::UINT WM_HOLLIN_CREATED = 6124;       // to the host: wParam the e-map window
constexpr win::UINT WM_HOLLIN_CLOSED = 6125;        // to the host
}  // namespace hollin

class ZR_EXPORT CHollinManager {
public:
    CHollinManager(ui::CWnd* parent, const std::u16string& languageFile);
    ~CHollinManager();
    CHollinManager(const CHollinManager&) = delete;
    CHollinManager& operator=(const CHollinManager&) = delete;

    // The e-map keeps the block until its window closes.
    void SetHollinTreeInfo(std::unique_ptr<_tagHollinTreeInfo> info);
    win::BOOL Create(win::UINT templateId, ui::CWnd* parent);
    win::BOOL DestroyWindow();
    win::HWND GetSafeHwnd() const;
    void GetClientRect(win::RECT* rect) const;
    void SetHollinGroupBoxWidth(int width);
    // 1 when the site is placed on some map.
    int IsHollinSite(int site) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
