#pragma once
// The test host of the libraries that live in the main program's windows (the
// status page, the playback pane, ...): a top-level frame standing for the
// host's view, with child container windows as the libraries' parents. The
// frame is the notify window too: it records every message it gets, in
// order, optionally prints each one, and can answer them.
#include "platform/ui/wnd.h"

#include <functional>
#include <memory>
#include <vector>

namespace libhost {

class CHostFrame : public ui::CWnd {
public:
    struct Message {
        win::UINT msg;
        win::WPARAM wParam;
        win::LPARAM lParam;
        bool operator==(const Message&) const = default;
    };

    CHostFrame();
    ~CHostFrame() override;

    // A top-level frame of that client size.
    win::BOOL Create(const QString& title, int width, int height);
    // A container child window at `rect` (frame client coordinates), the
    // parent a library creates its window in; null when the frame has none.
    ui::CWnd* AddContainer(const win::RECT& rect);

    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    // Messages from WM_USER up are recorded (the window's own are not).
    std::vector<Message> messages;
    // Runs after a message was recorded; its result is the answer.
    std::function<win::LRESULT(const Message&)> onMessage;
    // Each recorded message is printed to the standard output.
    bool printMessages = false;

    std::vector<Message> Of(win::UINT msg) const;
    size_t Count(win::UINT msg) const { return Of(msg).size(); }
    // Keeps the GUI running until `count` messages of `msg` have arrived or
    // `milliseconds` have passed.
    bool WaitFor(win::UINT msg, size_t count = 1, win::DWORD milliseconds = 5000);

private:
    std::vector<std::unique_ptr<ui::CWnd>> m_containers;
};

// Runs `job` on a thread of its own, as the host's receive worker sends its
// records, while the GUI thread keeps serving messages; false when it had
// not ended within `milliseconds` (it is still awaited: the job may use the
// caller's data).
bool RunOnWorker(std::function<void()> job, win::DWORD milliseconds = 5000);

}  // namespace libhost
