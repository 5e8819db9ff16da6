#pragma once
// CJaskin: the multi-window, a dialog (template 142) that the host creates
// as its child and feeds with the tiles of its output: pane states, I420
// pictures, OSD records and the map of the 36 panes. It tells the host when
// it closes (WM_JASKIN_CLOSED) and when its visible panes change
// (WM_JASKIN_LAYOUT, wParam the address of nine words). GUI thread only,
// except SetVideoData and SetOsdInfo, which the video manager's worker
// calls; the picture is read during the call only.
#include <cstdint>
#include <memory>
#include <string>

#include "common/tile_records/tile_records.h"
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

namespace ui {
class CWnd;
}

constexpr win::UINT IDD_JASKIN = 142;
constexpr int JASKIN_LAYOUT_WORDS = 9;

// OSD items of SetOsdMenuInfo.
enum : int {
    JASKIN_OSD_ALL = 127,
};

class ZR_EXPORT CJaskin {
public:
    CJaskin(ui::CWnd* parent, const std::u16string& languageFile);
    ~CJaskin();
    CJaskin(const CJaskin&) = delete;
    CJaskin& operator=(const CJaskin&) = delete;

    win::BOOL Create(win::UINT templateId, ui::CWnd* parent);
    win::BOOL ShowWindow(int cmd);
    win::BOOL DestroyWindow();
    win::HWND GetSafeHwnd() const;

    // Output index 0 to 35; other indexes are ignored.
    void UpdateMWindowDisplaymap(int outputIndex, int state);
    void SetVideoData(int outputIndex, const uint8_t* i420, int width, int height, long frameTime, int recorded);
    void SetOsdInfo(int outputIndex, const tagOSDInfo* osd);
    // The 36 pane entries; the window lays itself out anew.
    void UpdateMWindowInfo(const tagMWindowInfo* info);
    void SetOsdMenuInfo(int flags);

    // What the tool bar does: a division by its command 2012..2020 (the
    // current one again: the next page), the next page, full screen on or
    // off; and WM_JASKIN_LAYOUT posted again.
    void SetDivisionScreen(win::UINT command, win::BOOL redraw);
    void OnNextScreen();
    void SetFullScreen(win::BOOL repaint);
    void ChangeMWindowChannel();

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
