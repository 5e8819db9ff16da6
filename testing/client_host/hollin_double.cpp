/*
 * Replaces the e-map manager with one that logs its calls in a process-wide record. Create makes a
 * message target that sorts what arrives into events and other messages, then posts a notice to
 * the parent. IsHollinSite answers from placedSites, which the test fills, and DestroyWindow
 * clears the recorded handle.
 */
#include "testing/client_host/hollin_double.h"

#include "platform/ui/wnd.h"

namespace hosted_doubles {

HollinRecord& Hollin() {
    static HollinRecord record;
    return record;
}

void ResetHollin() { Hollin() = HollinRecord{}; }

}  // namespace hosted_doubles

using hosted_doubles::Hollin;

struct CHollinManager::Impl {
    std::unique_ptr<testutil::RecordingTarget> target;
};

CHollinManager::CHollinManager(ui::CWnd*, const std::u16string& languageFile) : m_impl(std::make_unique<Impl>()) {
    ++Hollin().constructed;
    Hollin().languageFile = languageFile;
}

CHollinManager::~CHollinManager() { DestroyWindow(); }

// Ownership passes to the record, which keeps the tree past the manager's life until the next call
// or ResetHollin().
void CHollinManager::SetHollinTreeInfo(std::unique_ptr<_tagHollinTreeInfo> info) { Hollin().tree = std::move(info); }

win::BOOL CHollinManager::Create(win::UINT templateId, ui::CWnd* parent) {
    ++Hollin().created;
    Hollin().templateId = templateId;
    m_impl->target = std::make_unique<testutil::RecordingTarget>();
    m_impl->target->onMessage = [](const testutil::RecordingTarget::Message& m) -> win::LRESULT {
        if (m.msg == WM_HOLLIN_ALARM_IN || m.msg == WM_HOLLIN_EVENT_MOTION || m.msg == WM_HOLLIN_VIDEO_LOSS) {
            // Takes ownership of the sender's heap block, so each event must come from new and be
            // posted once. The copy is made before the block is freed, and a null wParam records
            // nothing.
            std::unique_ptr<S_HOLLIN_EVENT> event(reinterpret_cast<S_HOLLIN_EVENT*>(m.wParam));
            if (event) Hollin().events.push_back({m.msg, *event});
        } else {
            Hollin().messages.push_back(m);
        }
        return 0;
    };
    Hollin().window = m_impl->target->GetSafeHwnd();
    // The e-map announces its window to its host (WM_HOLLIN_CREATED).
    constexpr win::UINT kCreatedNotice = 6124;
    // The handle is recorded before this post, so the parent's handler can already find it there.
    if (parent) win::PostMessage(parent->GetSafeHwnd(), kCreatedNotice, Hollin().window, 0);
    return TRUE;
}

win::BOOL CHollinManager::DestroyWindow() {
    if (!m_impl->target) return FALSE;
    ++Hollin().destroyed;
    m_impl->target.reset();
    Hollin().window = 0;
    return TRUE;
}

win::HWND CHollinManager::GetSafeHwnd() const { return m_impl->target ? m_impl->target->GetSafeHwnd() : 0; }

void CHollinManager::GetClientRect(win::RECT* rect) const {
    if (rect) *rect = win::RECT{0, 0, 800, 600};
}

void CHollinManager::SetHollinGroupBoxWidth(int width) { Hollin().groupBoxWidth = width; }

int CHollinManager::IsHollinSite(int site) const { return Hollin().placedSites.count(site) ? 1 : 0; }
