#pragma once
// The pages of the left panel as the panel and the central view see them.
// Every page is a CTabPage; what a page answers beyond its window it offers
// through one of the role interfaces below. A page the program does not have
// yet is a plain CTabPage: its slot shows the caption over an empty page and
// the steps the panel or the view would ask of it are skipped (the panel's
// accessors give null for its role).
#include "common/play_records/month_info.h"
#include "platform/ui/dialog.h"
#include "platform/win/win_types.h"

namespace orvik {

// The eleven page slots, in the order the panel creates their windows.
enum TabSlot : int {
    TAB_LIVE_TREE = 0,         // 163, container 1000
    TAB_PTZ = 1,               // 156, container 1000
    TAB_LOG = 2,               // 11005, container 1000
    TAB_FAVORITE = 3,          // 164, container 1000
    TAB_SEARCH_TREE = 4,       // 163, container 1001
    TAB_EVENT = 5,             // 11008, container 1001
    TAB_BOOKMARK = 6,          // 201, container 1001
    TAB_ATMPOS = 7,            // 11009, container 1001
    TAB_SMART = 8,             // 11010, container 1001
    TAB_SETUP_REMOTE = 9,      // 204, container 1002
    TAB_SETUP_REMOTE_EX = 10,  // 106, container 1003
    TAB_SLOT_COUNT = 11,
};

// Return and Escape end neither a page nor the panel around it: they go on
// to the frame. Return on a focused button still presses it.
bool IsKeyForTheFrame(const ui::MSG* msg);

// One page window. The panel moves it to (30, 0), 263 x h, then lets it
// place its content and lay out its own controls.
class CTabPage : public ui::CDialog {
public:
    explicit CTabPage(ui::UINT idTemplate) : ui::CDialog(idTemplate) {}
    ui::BOOL PreTranslateMessage(ui::MSG* msg) override {
        return IsKeyForTheFrame(msg) ? FALSE : ui::CDialog::PreTranslateMessage(msg);
    }
    // Moves the page's main inner control(s) to (0, 0), width x height.
    virtual void PlaceMainControl(int width, int height) {
        (void)width;
        (void)height;
    }
    // After the page and its main control were placed for panel height h.
    virtual void LayoutControls(int height) { (void)height; }
    // The remote-setup panels keep their size grip; the other pages hide it.
    virtual bool KeepsSizeGrip() const { return false; }
};

// A search page with a search date and a popup calendar.
class ISearchDatePage {
public:
    virtual void SetSearchDate(const win::SYSTEMTIME& date) = 0;
    // Set while the page waits for a month record.
    virtual ui::BOOL IsCalendarBusy() const = 0;
    virtual void OnMonthInfo(const tagMonthInfo& info) = 0;
    virtual ui::BOOL IsCalendarOpen() const = 0;
    // Closes the popup calendar (CCalendar::Close).
    virtual void CloseCalendar() = 0;
    // Cancels a running search.
    virtual void CancelSearch() = 0;
    // Called each time the panel switches to the page.
    virtual void OnEnterPage() = 0;

protected:
    ~ISearchDatePage() = default;
};

// CTabEventDlgEx.
class ITabEventPage : public ISearchDatePage {
public:
    // Shows the channel's tile for searching (-1 all).
    virtual void SelectChannel(int channel) = 0;
    // Empties the grid and frees the result records.
    virtual void ClearResults() = 0;
    virtual void SetPlayTime(const win::SYSTEMTIME& time) = 0;
    virtual void EnableCalendarButtons(ui::BOOL enable) = 0;
    // The recorder's answer was shown in a result box: the search's wait ends.
    virtual void MarkSearchEnded() = 0;

protected:
    ~ITabEventPage() = default;
};

// CTabSmartDlgEx.
class ITabSmartPage : public ISearchDatePage {
public:
    // The page's state word (1: a search is set up or running).
    virtual int GetStateWord() const = 0;
    virtual ui::BOOL IsSearchRunning() const = 0;
    // Ends a running smart search and restores the controls.
    virtual void EnableControls() = 0;
    virtual void StopSearch() = 0;
    // Empties the result grid.
    virtual void ClearResultGrid() = 0;
    virtual void SetPlayTime(const win::SYSTEMTIME& time) = 0;
    // The area-editing state (UI state 1), asked for by the display window
    // while it shows recorded video or the user draws the area; any thread.
    virtual void EnterAreaEditState() = 0;
    virtual void EnableCalendarButtons(ui::BOOL enable) = 0;
    // The start button, switched off while recorded video plays.
    virtual void EnableSearchButton(ui::BOOL enable) = 0;

protected:
    ~ITabSmartPage() = default;
};

// CTabAtmposDlgEx.
class ITabAtmposPage : public ISearchDatePage {
public:
    virtual void EnableCalendarButtons(ui::BOOL enable) = 0;

protected:
    ~ITabAtmposPage() = default;
};

// CTabLogDlgEx (OnEnterPage: the page refreshes itself).
class ITabLogPage : public ISearchDatePage {
public:
    // The recorder's answer was shown in a result box: the search's wait ends.
    virtual void MarkSearchEnded() = 0;

protected:
    ~ITabLogPage() = default;
};

// CTabBookMarkDlg.
class ITabBookmarkPage {
public:
    // Enables or disables the search and delete buttons.
    virtual void EnableControls(ui::BOOL enable) = 0;
    virtual void ClearGrid() = 0;
    // The recorder's answer was shown in a result box: the request's wait ends.
    virtual void MarkSearchEnded() = 0;

protected:
    ~ITabBookmarkPage() = default;
};

// CTabFavorite.
class ITabFavoritePage {
public:
    // Re-selects the favourites tree's remembered item.
    virtual void SelectSavedItem() = 0;

protected:
    ~ITabFavoritePage() = default;
};

}  // namespace orvik
