#pragma once
// The seams through which the recorder conversation reaches the windows of
// the main program. Every operation may be called from any thread (the
// connection worker, the receive threads, the player's timer thread); the
// implementation runs the window work on the GUI thread and never lets the
// caller touch a widget. Test doubles live in testing/client_host.
#include <cstdint>
#include <string>
#include <vector>

#include "orvik/core/search_records.h"
#include "platform/win/win_types.h"

namespace orvik {

// Message-box types and answers: the values of the windows layer's MB_ and
// ID codes (platform/ui/ui_defs.h), which this layer does not include.
namespace box {
constexpr win::UINT OK = 0x0;
constexpr win::UINT OKCANCEL = 0x1;
constexpr win::UINT YESNO = 0x4;
constexpr win::UINT ICONQUESTION = 0x20;
constexpr win::UINT ICONWARNING = 0x30;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
}  // namespace box

// The central view's side.
class IViewHost {
public:
    // Shows a message box on the GUI thread and waits for the answer
    // (box::IDOK, box::IDCANCEL, ...). The caller must hold no lock that
    // the GUI thread may need.
    virtual int MessageBox(const std::u16string& text, const std::u16string& caption, win::UINT type) = 0;
    // Shows a message box on the GUI thread without waiting for it.
    virtual void ShowMessageBox(const std::u16string& text, win::UINT type) = 0;

    // The export the view hosts, for one site: 0 no job of the site (or no
    // export hosted), 1 a job of the site waits, 2 a job of the site runs.
    virtual int GetExportJobState(int site) = 0;
    // The view's export hosting drops the site's jobs.
    virtual void DropExportJobs(int site) = 0;
    // The status bar shows the current site anew.
    virtual void RefreshStatusBar() = 0;
    // Stops a playback of the site in the playback pane (-1: whichever runs).
    virtual void StopPanePlayback(int site) = 0;
    // Draws one line of text straight onto the main frame window at (x, y)
    // (the diagnostic frame rate); it stays until the window repaints.
    virtual void DrawFrameText(int x, int y, const std::u16string& text) = 0;

    // ---- status page (called on the receive threads) ----
    // The status page shows the connection word (the user level while
    // logged in, 0 when not) and the site's 32-byte login user block (null:
    // none). Copies the block during the call.
    virtual void UpdateStatusPage(int connected, const uint8_t* block) = 0;
    // The status page shows the current site's recorder type and server-time check anew.
    virtual void RefreshStatusServerTime() = 0;
    // The 28-byte storage record of the current site; copied during the call.
    virtual void SendStorageInfo(const uint8_t* record) = 0;
    // The 60-byte time record of the current site; the view keeps a copy.
    virtual void PostTimeZoneInfo(const uint8_t* record, int value) = 0;

    // ---- selection, day tables, month records ----
    // Re-runs the selection for the store's selected tile.
    virtual void RefreshSelection(int flag) = 0;
    // A month record for the tab or the pane that waits for one.
    virtual void DispatchMonthInfo(const tagMonthInfo& month) = 0;
    // A day's recorded minutes; copied during the call.
    virtual void OnTimeTableInfo(const tagTimeTable& table) = 0;

    // ---- remote setup ----
    // The setup version word of the site's "setup.cfg" (chooses the setup library).
    virtual void SetSetupVersion(uint32_t version) = 0;
    // The remote-setup panel stops waiting for the setup data: series
    // panel (1) or first-design panel (0).
    virtual void ClearSetupWaiting(int seriesPanel) = 0;
    // The setup frame window that announced itself (0: none) and the camera
    // its preview shows (-1: none).
    virtual win::HWND GetSetupFrameWindow() = 0;
    virtual int GetSetupPreviewCamera() = 0;

    // ---- export hosting (called on the receive threads) ----
    // One export data chunk: typeWord points at the chunk type; copies
    // during the call and does not block the caller.
    virtual void QueueExportChunk(const uint8_t* typeWord, uint32_t value, int dataLength, const uint8_t* data,
                                  uint32_t extra, uint32_t headerWord) = 0;
    // The export in progress has ended ("819").
    virtual void ClearExportInProgress() = 0;
    virtual void OnExportJobFailed(int kind, int job) = 0;

    // ---- e-map notices (called on the receive threads; they only post) ----
    virtual void NotifyHollinAlarmIn(int site, uint32_t time, uint32_t value) = 0;
    virtual void NotifyHollinMotion(int site, uint32_t time, uint32_t bits) = 0;
    virtual void NotifyHollinVideoLoss(int site, uint32_t time, uint32_t bits) = 0;

protected:
    ~IViewHost() = default;
};

// The site tree of the current mode: the search-mode tree while the main
// frame is in search and playback mode, else the live tree. The receive
// threads call it; the host runs the tree work on the GUI thread.
class ISiteTreeHost {
public:
    // The site's items show its state anew.
    virtual void UpdateSiteItems(int site) = 0;
    // The site's item shows the connected (1) or not connected (0) image.
    virtual void SetSiteItemImage(int site, int connected) = 0;
    // The site's camera items are rebuilt from its camera table.
    virtual void UpdateSiteCameras(int site) = 0;
    // The links under the site's sensor-input leaves are rebuilt from its
    // 16 input-link entries.
    virtual void UpdateSensorLinks(int site) = 0;

protected:
    ~ISiteTreeHost() = default;
};

// The display window of the tiles.
class IDisplayWindowHost {
public:
    // Repaints the tile (erase: clears the overlay there first); 0 when the
    // tile is not on the current page.
    virtual int InvalidateChannel(int tile, win::BOOL erase) = 0;
    // Empties the tile's picture.
    virtual void ClearTile(int tile) = 0;
    // Repaints the whole window.
    virtual void Redraw() = 0;
    // 1 when the window draws through GDI rather than the overlay.
    virtual int IsGdiDrawing() = 0;

protected:
    ~IDisplayWindowHost() = default;
};

// The search tabs that replies reach.
enum class SearchTab { Event, Log, Bookmark, Smart, AtmPos };

// The search panel's tabs. The receive threads call it. The records of one
// reply are handed over in one call, in reply order; the host puts them
// into the tab's list and lets the tab show them on the GUI thread.
// IsAfterEndTime and IsEndWithoutResults answer at once from state the tabs
// keep safe for other threads.
class ISearchTabsHost {
public:
    // 1 when the time lies after the tab's search end (event and log tabs;
    // the log tab then also marks that the end was reached).
    virtual int IsAfterEndTime(SearchTab tab, uint32_t time) = 0;
    // 1 when the tab's search reached its end and has no results (log tab):
    // the recorder's "975" notice is then shown.
    virtual int IsEndWithoutResults(SearchTab tab) = 0;
    // The tab shows result page 1 (event and ATM/POS tabs); 1.
    virtual int ShowFirstPage(SearchTab tab) = 0;
    // The smart tab's search has finished ("933").
    virtual void OnSearchFinished() = 0;

    // Event search reply: when records is not empty the tab's list is
    // emptied and they are appended; then the tab's OnSearchReply (records
    // taken, site, countValid, pastEnd).
    virtual void OnEventSearchReply(std::vector<tagEventLogRecord> records, int site, int countValid, int pastEnd) = 0;
    // Log search reply: the records (12 or 60 bytes each) are appended, then
    // the tab's OnSearchReply (count, site).
    virtual void OnLogSearchReply(std::vector<std::vector<uint8_t>> records, int count, int site) = 0;
    // Bookmark and protect replies: both lists are emptied, the records
    // appended, and the bookmark tab is told (WM_TAB_SEARCH_NEXT 0 or 1).
    virtual void OnBookmarkReply(std::vector<tagBookmarkRecord> records) = 0;
    virtual void OnProtectReply(std::vector<tagProtectRange> records) = 0;
    // Smart search reply: the result times are appended and the smart tab
    // is told (WM_TAB_SEARCH_NEXT 0).
    virtual void OnSmartSearchReply(std::vector<uint32_t> times) = 0;
    // ATM/POS reply: the records are appended, then the tab's OnSearchReply (count, site).
    virtual void OnAtmPosSearchReply(std::vector<tagAtmPosRecord> records, int count, int site) = 0;

    // One smart-search picture of a recorder ("355"): the decoded picture
    // (planar 4:2:0, width x height; stays valid until two pictures later),
    // the frame's time in seconds since 1970, the raw frame data and whether
    // the picture was decoded.
    virtual void OnSmartFrame(const uint8_t* picture, uint32_t time, int width, int height, const uint8_t* raw,
                              int rawLength, int decoded) = 0;

protected:
    ~ISearchTabsHost() = default;
};

}  // namespace orvik
