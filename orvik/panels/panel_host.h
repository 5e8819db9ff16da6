#pragma once
// What the left panel and its pages ask of the main frame, the central view,
// the playback engine and the display window. The main frame implements it
// (forwarding to the view, the engine and the display); tests use the
// recording double of testing/client_host. GUI thread only.
#include <cstdint>

#include <QString>

#include "platform/ui/ui_defs.h"

class CConfigFileIO;
namespace ui {
class CWnd;
}

namespace orvik {

class CSiteInfo;
class CServerControl;
class ISiteTree;
class IFavoriteTree;
class IPlaybackPort;
class CBSWorker;
struct tagFrameHeader;
struct tagFrameInfo;
struct tagFrameStamp;

// Main modes of the frame.
enum : int {
    MAIN_MODE_LIVE = 0,
    MAIN_MODE_SEARCH = 1,
    MAIN_MODE_SETUP = 2,
    MAIN_MODE_BACKUP = 3,
};

// Search kinds: the page chosen in the search container.
enum : int {
    SEARCH_KIND_DATETIME = 0,
    SEARCH_KIND_EVENT = 1,
    SEARCH_KIND_BOOKMARK = 2,
    SEARCH_KIND_SMART = 3,
    SEARCH_KIND_ATMPOS = 4,
};

// Split commands of the frame: split 1 is the first.
constexpr int SPLIT_COMMAND_ONE = 2120;

class IPanelHost {
public:
    // ---- the core objects ----
    virtual CSiteInfo& GetSiteStore() = 0;
    virtual CServerControl& GetServerControl() = 0;
    // The frame's reader of the current language file.
    virtual CConfigFileIO& GetConfigFileIO() = 0;

    // ---- words of the main frame ----
    virtual int GetMainMode() const = 0;
    virtual int GetSearchKind() const = 0;
    virtual void SetSearchKind(int kind) = 0;
    // The frame's copies of the current site and camera (-1 none).
    virtual int GetCurrentSite() const = 0;
    virtual int GetCurrentCamera() const = 0;
    virtual ui::BOOL GetSingleChannelLayout() const = 0;
    virtual void SetSingleChannelLayout(ui::BOOL on) = 0;
    // The split command now shown (2120..2129).
    virtual int GetSplitCommand() const = 0;
    // The saved split command and tile, -1 when none is saved.
    virtual int GetSavedSplitCommand() const = 0;
    virtual void SetSavedSplitCommand(int command) = 0;
    virtual int GetSavedTile() const = 0;
    virtual void SetSavedTile(int tile) = 0;
    // The display area in view coordinates.
    virtual ui::RECT GetDisplayRect() const = 0;
    // The language of the texts (the calendars read their own).
    virtual int GetLangId() const = 0;

    // ---- operations of the main frame ----
    virtual void SetSplitCommand(int command, ui::BOOL toggle, ui::BOOL refresh) = 0;
    // Remembers the current split and the selected tile unless a split is
    // saved; the saved command.
    virtual int SaveSplitCommand() = 0;
    virtual void UpdateOverlayRect() = 0;

    // ---- windows ----
    virtual ui::HWND GetFrameWindow() const = 0;
    virtual ui::HWND GetViewWindow() const = 0;
    virtual ui::HWND GetPaneWindow() const = 0;

    // ---- the central view ----
    virtual void SelectTile(int tile, int a, int b) = 0;
    virtual void ClearPlayTable() = 0;
    virtual void SetDisplayLayout(int layout, ui::BOOL refresh) = 0;
    virtual void SendCameraInfoToPane(int site, int camera) = 0;
    virtual void PostTileState(int tile) = 0;
    virtual void ShowSmartArrowButtons(ui::BOOL show) = 0;
    // Gives one date to every search page (CChildView::SetSearchDate).
    virtual void SetSearchDate(const win::SYSTEMTIME& date) = 0;
    // Re-lays the split and tells the playback pane its page.
    virtual void ApplySplitLayout() = 0;

    // ---- the playback engine ----
    // 0 stopped, 1 paused, other values playing or stepping.
    virtual int GetEngineState() const = 0;
    virtual void StopEngine(ui::BOOL keepTile) = 0;
    // The engine's current play time (seconds since 1970).
    virtual void SetPlayCurrentTime(uint32_t time) = 0;
    // The play position from local calendar fields; its time_t.
    virtual uint32_t SetPlayPosition(const win::SYSTEMTIME& position, ui::BOOL keepShown) = 0;
    // The channel played (-1 all).
    virtual void SelectPlayChannel(int channel) = 0;
    virtual void DoPlayCommand(int command, int value, ui::BOOL checkData) = 0;

    // ---- backup playback: the engine, its play-out and the video manager ----
    // These run on the backup search worker's thread.
    // The engine's side of recorded frames (stamps, timing, synchronisation,
    // the play-out's queue and pending count); null while there is no engine.
    virtual IPlaybackPort* GetPlaybackPort() = 0;
    // One more frame asked of the play-out's source (its pending count + 1).
    virtual void AddPendingFrame() = 0;
    // The engine asks the backup worker for `level` more frames.
    virtual void SendBackupPlayRequest(int level) = 0;
    // The play-out's tile of a frame without a site, -1 for none.
    virtual int TileForFrame(const tagFrameHeader& head) = 0;
    // The video manager decodes a frame into the tile (its shared decoder,
    // work buffer 0); FALSE when no picture came of it.
    virtual win::BOOL DecodeFrame(const tagFrameHeader& head, const tagFrameInfo& info, uint8_t* payload,
                                  int tile) = 0;
    // The audio player plays a block; -1 without a player.
    virtual int PlayAudio(int byteCount, const uint8_t* data, int codec, const tagFrameStamp& stamp,
                          const tagFrameInfo& info) = 0;

    // ---- the display window ----
    virtual void ResetAllTiles() = 0;
    virtual void RepaintDisplay() = 0;
    // Redraws the frame of the selected tile.
    virtual void RedrawDisplaySelection() = 0;

    // ---- the main mode and the status page ----
    // Leaves the current main mode for `mode` (the frame's SwitchMode); 0
    // when the change was refused.
    virtual int SwitchMode(int mode) = 0;
    // The view shows the current site's recorder type on the status page.
    virtual void UpdateStatusRecorderType() = 0;
    // The status page window of the system status library; 0 while there is none.
    virtual ui::HWND GetStatusPageWindow() const = 0;

    // ---- the smart-search area of the display window and the view ----
    // The drag rectangle of the area (all 0 when nothing is marked).
    virtual ui::RECT GetSmartDragRect() const = 0;
    // Copies the 99-byte motion-area grid (row after row, 1 = in the area)
    // and gives its columns and rows.
    virtual void GetSmartArea(uint8_t area[99], int* columns, int* rows) const = 0;
    // Turns the drag rectangle into grid cells.
    virtual void MarkSmartArea() = 0;
    // Every cell in the area (1) or none (0).
    virtual void SelectWholeSmartArea(int all) = 0;
    // 1 for 288- and 576-line pictures (or no known size), else 0.
    virtual int GetVideoStandardFlag() const = 0;
    // The view's eight smart-search arrow buttons as a direction mask.
    virtual uint32_t GetSmartDirectionMask() const = 0;
    // The hour the channel repeats when daylight time ends (100 none), and
    // the repeated-hour choice of the last play (0: the first pass).
    virtual int GetChannelDstHour(int channel) const = 0;
    virtual int GetRepeatedHourChoice() const = 0;

    // ---- the backup search worker ----
    // Its thread, which the tabs post their requests to in backup playback;
    // 0 while there is none.
    virtual win::DWORD GetBackupWorkerThreadId() const = 0;
    // The worker itself, whose store readers the backup opener opens and
    // closes through its synchronous requests; null while there is none.
    virtual CBSWorker* GetBackupWorker() const = 0;

    // ---- the trees the tree tabs host ----
    // The site tree of the live tree tab (slot 0) or of the search tree tab
    // (slot 4), and the favourites tree; null when the host has none (the
    // slot then stays an empty page).
    virtual ISiteTree* GetHostedSiteTree(int slot) = 0;
    virtual IFavoriteTree* GetHostedFavoriteTree() = 0;

    // ---- dialogs ----
    // The folder picker at `initialFolder`; true with the confirmed folder
    // in `chosen`.
    virtual bool BrowseFolder(const QString& caption, const QString& prompt, const QString& initialFolder,
                              ui::CWnd* owner, QString* chosen) = 0;

protected:
    ~IPanelHost() = default;
};

}  // namespace orvik
