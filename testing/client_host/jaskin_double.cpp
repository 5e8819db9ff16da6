/*
 * Replaces the multi-window object with one that appends its calls to a process-wide record.
 * Create makes the message target that supplies the window handle, and DestroyWindow, also run by
 * the destructor, drops it and sets the recorded handle to 0. ResetJaskin empties the record but
 * leaves a live object's target in place.
 */
#include "testing/client_host/jaskin_double.h"

#include <memory>

namespace hosted_doubles {

JaskinRecord& Jaskin() {
    static JaskinRecord record;
    return record;
}

void ResetJaskin() { Jaskin() = JaskinRecord{}; }

}  // namespace hosted_doubles

using hosted_doubles::Jaskin;

struct CJaskin::Impl {
    std::unique_ptr<testutil::RecordingTarget> target;
};

CJaskin::CJaskin(ui::CWnd*, const std::u16string& languageFile) : m_impl(std::make_unique<Impl>()) {
    ++Jaskin().constructed;
    Jaskin().languageFile = languageFile;
}

CJaskin::~CJaskin() { DestroyWindow(); }

win::BOOL CJaskin::Create(win::UINT templateId, ui::CWnd*) {
    ++Jaskin().created;
    Jaskin().templateId = templateId;
    // No onMessage handler is set, so messages sent to this window do not reach the Jaskin record.
    m_impl->target = std::make_unique<testutil::RecordingTarget>();
    Jaskin().window = m_impl->target->GetSafeHwnd();
    return TRUE;
}

win::BOOL CJaskin::ShowWindow(int cmd) {
    Jaskin().shows.push_back(cmd);
    return TRUE;
}

win::BOOL CJaskin::DestroyWindow() {
    if (!m_impl->target) return FALSE;
    ++Jaskin().destroyed;
    m_impl->target.reset();
    Jaskin().window = 0;
    return TRUE;
}

win::HWND CJaskin::GetSafeHwnd() const { return m_impl->target ? m_impl->target->GetSafeHwnd() : 0; }

void CJaskin::UpdateMWindowDisplaymap(int outputIndex, int state) {
    Jaskin().displayMaps.emplace_back(outputIndex, state);
}

// Keeps the first byte of the frame, not the picture; a null frame records 0, the same as a frame
// that starts with 0. The recorded flag goes before frameTime to match JaskinVideoCall's field
// order.
void CJaskin::SetVideoData(int outputIndex, const uint8_t* i420, int width, int height, long frameTime, int recorded) {
    Jaskin().videos.push_back({outputIndex, width, height, recorded, frameTime, i420 ? i420[0] : uint8_t{0}});
}

// The struct is copied by value, and a null pointer leaves no entry.
void CJaskin::SetOsdInfo(int outputIndex, const tagOSDInfo* osd) {
    if (osd) Jaskin().osds.emplace_back(outputIndex, *osd);
}

void CJaskin::UpdateMWindowInfo(const tagMWindowInfo* info) {
    if (info) Jaskin().infos.push_back(*info);
}

void CJaskin::SetOsdMenuInfo(int flags) { Jaskin().osdMenus.push_back(flags); }

// The tool bar's own calls: the main program never makes them.
void CJaskin::SetDivisionScreen(win::UINT, win::BOOL) {}
void CJaskin::OnNextScreen() {}
void CJaskin::SetFullScreen(win::BOOL) {}
void CJaskin::ChangeMWindowChannel() {}
