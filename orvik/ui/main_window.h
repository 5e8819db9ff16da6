#pragma once
// What windows made before the main frame ask of it. The main frame
// implements it; tests use a recording double.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/win_types.h"

namespace ui {
class CWnd;
}

namespace orvik {

class CDisplayWnd;

// The smart-search tab as the display window sees it.
class ISmartAreaTab {
public:
    virtual ~ISmartAreaTab() = default;
    virtual bool IsBusy() const = 0;
    virtual int GetChannel() const = 0;           // -1 when none
    virtual bool HasRecordedPicture() const = 0;  // its channel shows a recorded picture
    virtual bool IsGridShown() const = 0;
    virtual void EnterAreaEditing() = 0;
};

class IMainWindow {
public:
    virtual ~IMainWindow() = default;
    // The central view selects a tile.
    virtual void SelectTile(int tile, int redraw, int flag) = 0;
    virtual void ApplySplitLayout() = 0;
    virtual void SetSplitCommand(int command) = 0;
    virtual bool IsFullScreen() const = 0;
    virtual void ApplyFullScreen(int on) = 0;
    // 1: switch to the GDI path; 0: try the overlay again.
    virtual void ResetOverlay(int toGdi) = 0;
    // The overlay path is set up (and so in use).
    virtual bool IsOverlayInitialised() const = 0;
    virtual void RequestLiveVideoAll() = 0;
    // The playback engine's state (0 stopped).
    virtual int GetEngineState() const = 0;
    virtual void StopEngine() = 0;
    virtual ISmartAreaTab* GetSmartTab() = 0;
    // The opened backup source's name in backup playback (any thread).
    virtual std::u16string GetBackupSourceName() const = 0;

    // ---- what the central view reads and sets of the frame ----
    // The operating-system code: 4 and 5 draw through GDI.
    virtual int GetOsCode() const = 0;
    virtual int GetGdiDrawing() const = 0;
    virtual void SetGdiDrawing(int flag) = 0;
    virtual int IsOverlayInUse() const = 0;
    virtual void SetOverlayInUse(int flag) = 0;
    // Clears and releases the overlay and sizes it for the view (cx, cy).
    virtual void ResizeOverlay(int cx, int cy) = 0;
    // The display window; null until the view made it.
    virtual CDisplayWnd* GetDisplayWnd() = 0;
    // Makes the display window as a visible child of `parent` over `rect`
    // (null when it cannot be made).
    virtual CDisplayWnd* CreateDisplayWnd(ui::CWnd* parent, const win::RECT& rect) = 0;
    // The screen-size setting: 0 1024 x 768, 1 1156 x 864, 2 the screen.
    virtual int GetScreenSizeSetting() const = 0;
    // The screen size the setting 2 and full screen use (the work area's
    // height when the task bar is shown).
    virtual win::SIZE GetScreenSize() const = 0;
    // The frame's own step of the view's creation.
    virtual void OnViewCreated() = 0;
    // The effective Windows language identifier.
    virtual int GetLangId() const = 0;
    // A text of the current language file; the default when it has none.
    virtual std::u16string GetText(std::u16string_view section, std::u16string_view key,
                                   std::u16string_view defaultText) = 0;
    // The site and camera of the selected tile (-1, -1 none).
    virtual void SetPlaybackSite(int site, int camera) = 0;
    virtual int GetPlaybackSite() const = 0;
    virtual int GetPlaybackCamera() const = 0;
    // The camera a setup page previews.
    virtual void SetSetupPreviewChannel(int camera) = 0;
    // Clears the backup flag and the search-kind word.
    virtual void ClearSearchKind() = 0;
    // The playback-active mark of the tool bar.
    virtual void SetPlaybackActive(int active) = 0;
    virtual void SetPageCount(int pages) = 0;
    // A thread message to the backup search worker.
    virtual void PostToBackupWorker(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) = 0;
};

}  // namespace orvik
