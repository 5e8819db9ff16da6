#pragma once
// The one wait of the search pages: a request has gone to the recorder (or
// the backup search worker) and the GUI thread keeps its messages flowing,
// so that the reply, the page's Cancel and everything else are handled
// while it waits. The wait ends
//   - Replied: the page's reply flag is set;
//   - Disconnected: the site's connect state is 0 (outside backup playback,
//     or in every mode when the rules say so);
//   - TimedOut: the page's time-out has passed since the wait began, on the
//     replaceable clock; it is read again at every look, so a cancel that
//     sets it to 0 ends the wait at the next look;
//   - Quit: a WM_QUIT was met; it is posted again for the program's own
//     loop and the wait ends at once.
// The page may hold the mouse capture for the wait (released at its end).
#include <atomic>
#include <functional>

#include "platform/ui/ui_defs.h"

namespace ui {
class CWnd;
}

namespace orvik {

class IPanelHost;

enum class SearchWaitEnd { Replied, Disconnected, TimedOut, Quit };

struct SearchWaitRules {
    int site = -1;
    // TRUE: a connect state of 0 ends the wait in backup playback too.
    bool disconnectEndsInBackup = false;
    // Holds the mouse capture while waiting; null: none.
    ui::CWnd* capture = nullptr;
};

SearchWaitEnd WaitForSearchReply(IPanelHost& host, const SearchWaitRules& rules, const std::function<bool()>& replied,
                                 const std::atomic<win::DWORD>& timeoutMs);

}  // namespace orvik
