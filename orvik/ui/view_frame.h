#pragma once
// What the central view's notification, export, multi-window and e-map
// handlers ask of the main frame beyond IMainWindow: its modes and site
// sequence, its client log, its multi-window and e-map words, its group and
// favourite lists, and the site trees it owns. The main frame implements it;
// tests use a recording double. GUI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/win_types.h"

namespace media {
class CFramePool;
}  // namespace media

namespace orvik {

// One group of the frame's group list as the e-map is given it.
struct ViewSiteGroup {
    std::u16string name;
    std::vector<std::u16string> sites;
};

class IViewFrame {
public:
    virtual ~IViewFrame() = default;

    // ---- modes ----
    virtual void SwitchMode(int mode) = 0;
    // The frame's automatic-connection state, and a multi-site connection
    // (the busy popup) under way.
    virtual bool IsAutoConnecting() const = 0;
    virtual bool IsMultiSiteConnecting() const = 0;

    // ---- the site sequence ----
    virtual bool IsSiteSequenceKind() const = 0;
    virtual bool IsSequenceRunning() const = 0;
    virtual void SetSequenceRunning(bool running) = 0;
    virtual bool HasSiteSequenceTimer() const = 0;
    virtual void StartSiteSequence() = 0;
    virtual void StopSiteSequenceTimer() = 0;

    // ---- client log ----
    virtual void WriteClientLog(const std::u16string& line) = 0;

    // ---- multi-window and e-map ----
    virtual bool GetMultiWindowFlag() const = 0;
    virtual void SetMultiWindowFlag(bool on) = 0;
    // The nine words of the multi-window's pane visibility.
    virtual void SetMultiWindowLayout(const uint32_t words[9]) = 0;
    // OSD option 0 (all items) and 1 to 6.
    virtual bool GetOsdOption(int index) const = 0;
    virtual void SetEmapFlag(bool on) = 0;
    virtual std::vector<ViewSiteGroup> GetSiteGroups() const = 0;
    // The first word of the "HollinMemMap" picture memory becomes 0 (flushed).
    virtual void ResetHollinMemory() = 0;
    // The same for "ZRSetupMemMap", so a setup page takes no old picture.
    virtual void ResetSetupMemory() = 0;
    // The language file the hosted libraries read.
    virtual std::u16string GetLanguageFilePath() const = 0;

    // ---- export ----
    // The left panel's two export-running words.
    virtual void SetExportRunning(bool on) = 0;

    // ---- favourites ----
    virtual std::vector<std::u16string> GetFavoriteNames() const = 0;
    // Shows the favourite in the favourites page.
    virtual void ShowFavorite(int index) = 0;

    // ---- site trees ----
    // The search page's tree logs the site off.
    virtual void LogOffSearchTreeSite(int site) = 0;
    // The tree of the mode (search tree in mode 1, else the live tree):
    // with `connectedImage` the site item shows image 1 and its camera items
    // are refreshed; then its camera labels are rebuilt with `flags`.
    virtual void UpdateTreeSite(int mode, int site, bool connectedImage, int flags) = 0;
    // The site tree of the mode selects the item (0: the tile's camera item).
    virtual void SelectInSiteTree(int mode, int tile, uintptr_t item) = 0;
    // The tree of the mode re-images its input (or output) leaves.
    virtual void PostTreeInputsChanged(int mode, int site) = 0;
    virtual void PostTreeOutputsChanged(int mode, int site) = 0;

    // ---- others ----
    // The pool of the tiles' newest pictures (null: none yet).
    virtual media::CFramePool* GetFramePool() = 0;
    // The recorder software update marks its current row failed.
    virtual void MarkUpdateFailed() = 0;
    // The caption printed at the foot of a still-picture page (a setting).
    virtual std::u16string GetPrintCaption() const = 0;
    // The playback engine's current time (seconds since 1970).
    virtual uint32_t GetEngineTime() const = 0;
    // The playback engine shows a result text; takes a frame time while it plays.
    virtual void ShowPlayResult(int code, int kind) = 0;
    virtual void UpdatePlayTime(uint32_t time) = 0;
    // ---- the playback engine, for the pane's commands ----
    virtual uint32_t SetPlayPosition(const win::SYSTEMTIME& time, win::BOOL keepShown) = 0;
    // The engine's current command code (4 stopped, 3 paused, ...).
    virtual int GetPlayCommand() const = 0;
    virtual void SetPlaySpeed(int speed) = 0;         // -8 .. 8
    virtual void SelectPlayChannel(int channel) = 0;  // -1 all
    // True when a selected channel (with `selectedTileOnly` the selected
    // tile's) has data at the play position.
    virtual bool FindChannelWithData(bool selectedTileOnly) = 0;
    // The split changed: the engine leaves A/V sync (it paced one tile).
    virtual void OnPlayLayoutChanged() = 0;
    virtual void DoPlayCommand(int command, int value, win::BOOL checkData) = 0;
    virtual void SetStopNotify(win::BOOL notify) = 0;
    // The protect dialog for the day; true with the chosen range on OK.
    virtual bool RunProtectDialog(const win::SYSTEMTIME& day, uint32_t* start, uint32_t* end) = 0;
};

}  // namespace orvik
