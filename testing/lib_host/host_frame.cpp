/*
 * Implements a frame window that logs the messages libraries post to their host, and the waits
 * that tests build on that log. WindowProc leaves system messages to the base class and records
 * the others; Of, Count and WaitFor then search the record, while the GUI keeps running during a
 * wait.
 */
#include "testing/lib_host/host_frame.h"

#include "platform/ui/gui_thread.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <thread>

namespace libhost {

CHostFrame::CHostFrame() = default;

// Destroyed here rather than in the base class, while WindowProc's override and the record still
// exist.
CHostFrame::~CHostFrame() { DestroyWindow(); }

win::BOOL CHostFrame::Create(const QString& title, int width, int height) {
    if (!ui::CWnd::Create(title, ui::WS_OVERLAPPEDWINDOW, win::RECT{0, 0, width, height}, nullptr, 0)) return FALSE;
    if (QWidget* w = GetWidget()) w->resize(width, height);
    return TRUE;
}

ui::CWnd* CHostFrame::AddContainer(const win::RECT& rect) {
    if (!IsWindow()) return nullptr;
    auto container = std::make_unique<ui::CWnd>();
    if (!container->Create(QString(), ui::WS_CHILD | ui::WS_VISIBLE, rect, this, 0)) return nullptr;
    m_containers.push_back(std::move(container));
    return m_containers.back().get();
}

win::LRESULT CHostFrame::WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg < win::WM_USER) return ui::CWnd::WindowProc(msg, wParam, lParam);
    messages.push_back({msg, wParam, lParam});
    if (printMessages) {
        std::printf("message %u wParam %" PRIuPTR " lParam %" PRIdPTR "\n", msg, wParam, lParam);
        std::fflush(stdout);
    }
    return onMessage ? onMessage(messages.back()) : 0;
}

std::vector<CHostFrame::Message> CHostFrame::Of(win::UINT msg) const {
    std::vector<Message> out;
    for (const Message& m : messages)
        if (m.msg == msg) out.push_back(m);
    return out;
}

bool CHostFrame::WaitFor(win::UINT msg, size_t count, win::DWORD milliseconds) {
    // Messages recorded before the call count too: with two already there, a `count` of 3 waits
    // for one more.
    return ui::GuiWaitFor([&] { return Count(msg) >= count; }, milliseconds) != 0;
}

bool RunOnWorker(std::function<void()> job, win::DWORD milliseconds) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread worker([job = std::move(job), done] {
        job();
        done->store(true);
    });
    const bool inTime = ui::GuiWaitFor([&] { return done->load(); }, milliseconds) != 0;
    // The job may use the caller's data: it is never left running.
    if (!inTime) ui::GuiWaitFor([&] { return done->load(); }, win::INFINITE);
    // Joined only once the flag is set: an earlier join would block the GUI thread, and a job
    // waiting for that thread to answer a message would never end.
    worker.join();
    return inTime;
}

}  // namespace libhost
