#pragma once
// CStaticView: the video area of the main dialog (control 1007), a window of
// its own. Pictures and the background are drawn into its back buffer by the
// display (from any thread); its WM_PAINT shows the buffer. The area's size
// is kept for the threads that place pictures in it.
#include "platform/ui/back_buffer.h"
#include "platform/ui/wnd.h"

#include <atomic>

namespace tavelo {

class CStaticView : public ui::CWnd {
public:
    CStaticView() = default;
    ~CStaticView() override;

    // As a child control of `parent`.
    win::BOOL Create(const win::RECT& rect, ui::CWnd* parent, win::UINT id);

    ui::CBackBuffer& BackBuffer() { return m_buffer; }
    // Client size at the last WM_SIZE (any thread).
    int AreaWidth() const { return m_nWidth.load(); }
    int AreaHeight() const { return m_nHeight.load(); }

    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

private:
    ui::CBackBuffer m_buffer;
    std::atomic<int> m_nWidth{0};
    std::atomic<int> m_nHeight{0};
};

}  // namespace tavelo
