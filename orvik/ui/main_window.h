#pragma once
// What windows made before the main frame ask of it. The main frame
// implements it; tests use a recording double.
#include <cstdint>
#include <string>

namespace orvik {

// The smart-search tab as the display window sees it.
class ISmartAreaTab {
public:
    virtual ~ISmartAreaTab() = default;
    virtual bool IsBusy() const = 0;
    virtual int GetChannel() const = 0;          // -1 when none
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
    virtual ISmartAreaTab* GetSmartTab() = 0;
    // The opened backup source's name in backup playback (any thread).
    virtual std::u16string GetBackupSourceName() const = 0;
};

}  // namespace orvik
