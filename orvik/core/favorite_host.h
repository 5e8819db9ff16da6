#pragma once
// What calling a favourite up needs of the main window: connection jobs,
// live video, the split layout, the view's tile selection, the busy popup
// and the auto-connect-running word. The main frame implements it; tests
// use the recording host of testing/client_host.
#include <string>

namespace orvik {

class IFavoriteHost {
public:
    virtual ~IFavoriteHost() = default;
    // Queues a connection job for a site (automatic: 1).
    virtual void AddConnectJob(int site, int automatic) = 0;
    // Live video of every site whose connect state is not 0.
    virtual void RequestLiveVideoAll() = 0;
    // The frame's split command (2120..2129) and its change.
    virtual int GetSplitCommand() const = 0;
    virtual void SetSplitCommand(int command, int redraw, int request) = 0;
    // The central view's tile selection (-1: none).
    virtual void SelectTile(int tile, int a, int b) = 0;
    virtual void ShowBusyPopup(const std::u16string& text) = 0;
    virtual void SetAutoConnectRunning(int value) = 0;
    // The display shows the tile map again.
    virtual void RepaintDisplay() = 0;
    // A text of the main window's language file.
    virtual std::u16string Text(const std::u16string& section, const std::u16string& key,
                                const std::u16string& defaultText) = 0;
};

}  // namespace orvik
