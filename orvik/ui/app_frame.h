#pragma once
// What the application object needs of its main frame while it starts the
// program and runs the busy popup. The main frame implements it; the
// application's tests use a plain window in its place.
#include "orvik/core/language_text.h"
#include "platform/ui/wnd.h"

namespace orvik {

class IAppFrame {
public:
    virtual ~IAppFrame() = default;

    // The frame's automatic-connection flag; set before the window exists
    // from the start-up prompt's choice, cleared by the busy popup.
    virtual void SetAutoConnect(int on) = 0;
    // Clears the word that says an automatic connection is running.
    virtual void ClearAutoConnectRunning() = 0;
    // Creates the frame's window (menu 128, an overlapped top-level window
    // without parent), not yet shown. False when it cannot be made; nothing
    // of the frame runs then. The window, once destroyed, ends the message
    // loop.
    virtual bool LoadFrame() = 0;
    virtual ui::CWnd* GetFrameWnd() = 0;
    // Starts the recorder protocol's network threads.
    virtual void StartNetwork() = 0;
    // Sites in the site store.
    virtual int GetSiteCount() const = 0;
    virtual CLanguageText& GetLanguageText() = 0;
};

}  // namespace orvik
