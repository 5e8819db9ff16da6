/*
 * Passes work to the GUI thread and, for Run, blocks the caller until it has run or the gate
 * closes. The closed flag is tested before queuing and again on the GUI thread, so work still
 * queued at Close is dropped.
 */
#include "orvik/ui/gui_call_gate.h"

#include "platform/ui/gui_thread.h"

namespace orvik {

bool CGuiCallGate::Run(std::function<void()> work) {
    if (IsClosed()) return false;
    if (ui::IsGuiThread()) {
        work();
        return true;
    }
    // Shared, not a plain local: the caller may leave on Close while the work still runs and later
    // sets it.
    auto done = std::make_shared<bool>(false);
    const std::shared_ptr<State> state = m_state;
    const bool queued = ui::RunOnGuiThread([state, done, work = std::move(work)] {
        {
            std::lock_guard<std::mutex> g(state->lock);
            if (state->closed) return;
        }
        // Runs without the lock, so the work may itself call Close or IsClosed.
        work();
        {
            std::lock_guard<std::mutex> g(state->lock);
            *done = true;
        }
        state->changed.notify_all();
    });
    if (!queued) return false;
    std::unique_lock<std::mutex> g(state->lock);
    state->changed.wait(g, [&] { return *done || state->closed; });
    return *done;
}

void CGuiCallGate::Post(std::function<void()> work) {
    if (IsClosed()) return;
    const std::shared_ptr<State> state = m_state;
    ui::RunOnGuiThread([state, work = std::move(work)] {
        {
            std::lock_guard<std::mutex> g(state->lock);
            if (state->closed) return;
        }
        work();
    });
}

void CGuiCallGate::Close() {
    {
        std::lock_guard<std::mutex> g(m_state->lock);
        m_state->closed = true;
    }
    m_state->changed.notify_all();
}

bool CGuiCallGate::IsClosed() const {
    std::lock_guard<std::mutex> g(m_state->lock);
    return m_state->closed;
}

}  // namespace orvik
