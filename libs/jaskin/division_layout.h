#pragma once
// The multi-window's 36 panes on pages of one division (1, 4, 6, 8, 9, 10,
// 16, 25 or 36 panes): paging with wrap from pane 35 to pane 0, the slot
// rectangles of the page in video-area coordinates, the visibility map the
// host is told about, the host's pane map and OSD records, the selection,
// and the flag that allows drawing. Owned by the multi-window dialog and
// read by its video area on the GUI thread.
#include "common/tile_records/tile_records.h"
#include "platform/win/win_types.h"

#include <cstdint>

namespace jaskin {

constexpr int kPanes = OUTPUT_PANE_COUNT;

// Tool-bar commands that choose a division.
enum : int {
    ID_DIVISION_1 = 2012,
    ID_DIVISION_4 = 2013,
    ID_DIVISION_9 = 2014,
    ID_DIVISION_16 = 2015,
    ID_DIVISION_25 = 2016,
    ID_DIVISION_36 = 2017,
    ID_DIVISION_6 = 2018,
    ID_DIVISION_8 = 2019,
    ID_DIVISION_10 = 2020,
};

// Layout modes.
constexpr int kModeNormal = 0;
constexpr int kModeFullScreen = 2;

struct PANE_MAP_ENTRY {
    int32_t channel;  // host tile 0..63 (shown + 1)
    int32_t state;    // TILE_STATE_*
    int32_t spare;
};

class CDivisionLayout {
public:
    // What a division command did.
    enum class Change { NextPage, Unchanged, NewDivision };

    CDivisionLayout();

    void SetArea(int left, int top, int right, int bottom);
    int SlotOfPane(int pane) const { return (pane - m_nStart + kPanes) % kPanes; }
    bool IsVisible(int pane) const { return pane >= 0 && pane < kPanes && m_visible[pane]; }
    bool IsDrawable(int pane, bool needPicture, bool playback) const;
    void SetPaneState(int pane, int state);
    void Select(int pane);
    void ClearPictureMarks();
    void ResetPaging();
    void RecomputeVisibility();
    void RecomputeSlots();
    void EnableDrawing(bool enable) { m_bDrawingEnabled = enable ? 1 : 0; }

    static int PageCount(int division);
    // The division a command stands for (the default division for others),
    // and the command of a division.
    int DivisionOfCommand(int command) const;
    static int CommandOfDivision(int division);

    // Next page (wraps); false for division 36, which never pages. The
    // caller invalidates the video area and tells the host.
    bool NextPage();
    // A division command: the current command again pages; a command for
    // the division in force changes nothing; else the division changes, the
    // page is the one of the selected pane, and slots, visibility and
    // picture marks follow. Drawing is left to the caller.
    Change ApplyDivisionCommand(int command);
    // Double-click on a pane: division 1, or back to `keptDivision` from 1.
    void ToggleSingleView(int keptDivision);
    void SetMode(int mode) { m_nMode = mode; }

    // The fields, in the order of the layout record.
    win::RECT m_rcSlots[kPanes] = {};
    win::RECT m_rcBounds{-1, -1, 1, 1};
    int m_nPage = 1;
    int m_nStart = 0;
    int m_nDivision = 16;
    int m_nLastDivision = 16;
    int m_nAreaLeft = 1, m_nAreaTop = 1, m_nAreaRight = 1, m_nAreaBottom = 1;
    win::RECT m_rcAreaInWindow{1, 1, 1, 1};
    int m_bHasPicture[kPanes] = {};
    int m_bDrawingEnabled = 0;
    win::BYTE m_visible[kPanes] = {};
    int m_nDefaultDivision = 16;
    int m_nMode = kModeNormal;
    int m_nSelectedChannel = 0;
    int m_nSelectedPane = -1;
    int m_nPrevSelectedPane = -1;
    PANE_MAP_ENTRY m_paneMap[kPanes] = {};
    tagOSDInfo m_osd[kPanes] = {};
    int m_nCommand = ID_DIVISION_16;

private:
    void ApplyDivision(int division);
};
static_assert(sizeof(PANE_MAP_ENTRY) == 12);

}  // namespace jaskin
