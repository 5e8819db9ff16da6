#pragma once
// CTTScrollBar: the two bars of the time table. Each user action moves the
// position (line or page by one, the thumb to where it was dragged) and
// posts WM_TT_SCROLLED with the bar's report code to the parent: 1001 for
// the time bar, 1000 for the channel page bar.
#include "platform/ui/scroll_bar.h"

namespace playback {

constexpr win::UINT WM_TT_SCROLLED = 1225;
constexpr win::WPARAM TT_SCROLL_CHANNEL_PAGE = 1000;
constexpr win::WPARAM TT_SCROLL_TIME = 1001;

class CTTScrollBar : public ui::CScrollBar {
public:
    explicit CTTScrollBar(win::WPARAM reportCode) : m_nReportCode(reportCode) {}

    ui::BOOL OnChildNotify(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;

private:
    win::WPARAM m_nReportCode;
};

}  // namespace playback
