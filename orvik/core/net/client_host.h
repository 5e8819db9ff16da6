#pragma once
// The seams through which the recorder conversation reaches the windows of
// the main program. Every operation may be called from any thread (the
// connection worker, the receive threads, the player's timer thread); the
// implementation runs the window work on the GUI thread and never lets the
// caller touch a widget. Test doubles live in testing/client_host.
#include <cstdint>
#include <string>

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

protected:
    ~IViewHost() = default;
};

// The site tree of the current mode.
class ISiteTreeHost {
public:
    // The site's items show its state anew.
    virtual void UpdateSiteItems(int site) = 0;

protected:
    ~ISiteTreeHost() = default;
};

// The display window of the tiles.
class IDisplayWindowHost {
public:
    virtual void InvalidateChannel(int tile, win::BOOL erase) = 0;
    // Empties the tile's picture.
    virtual void ClearTile(int tile) = 0;
    // Repaints the whole window.
    virtual void Redraw() = 0;

protected:
    ~IDisplayWindowHost() = default;
};

// The search panel's tabs.
class ISearchTabsHost {
public:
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
