#include "platform/ui/scroll_bar.h"

#include <QScrollBar>

#include <algorithm>

namespace ui {

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!parent || !parent->GetWidget()) return FALSE;
    auto* bar = new QScrollBar((style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent->GetWidget());
    bar->setSingleStep(1);
    if (!CreateOn(bar, QString(), style | WS_CHILD, rect, parent, id)) return FALSE;
    ApplyRange();
    // Every action is reported and then undone: the owner sets the position.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this](int action) {
        QScrollBar* b = Bar();
        if (!b || m_bSilent) return;
        const int track = b->sliderPosition();
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            b->setSliderPosition(b->value());
            Report(SB_LINEDOWN, b->value());
            break;
        case QAbstractSlider::SliderSingleStepSub:
            b->setSliderPosition(b->value());
            Report(SB_LINEUP, b->value());
            break;
        case QAbstractSlider::SliderPageStepAdd:
            b->setSliderPosition(b->value());
            Report(SB_PAGEDOWN, b->value());
            break;
        case QAbstractSlider::SliderPageStepSub:
            b->setSliderPosition(b->value());
            Report(SB_PAGEUP, b->value());
            break;
        case QAbstractSlider::SliderMove: Report(SB_THUMBTRACK, track); break;
        default: break;
        }
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [this] {
        const HWND self = m_hWnd;
        if (QScrollBar* b = Bar()) Report(SB_THUMBPOSITION, b->sliderPosition());
        if (CWnd::FromHandle(self) == this) Report(SB_ENDSCROLL, GetScrollPos());
    });
    WatchWidgetEvents(bar);
    return TRUE;
}

QScrollBar* CScrollBar::Bar() const { return qobject_cast<QScrollBar*>(m_widget.data()); }

void CScrollBar::ApplyRange() {
    QScrollBar* b = Bar();
    if (!b) return;
    Silence quiet(this);
    const int page = static_cast<int>(m_nPage);
    const int top = page > 0 ? std::max(m_nMin, m_nMax - page + 1) : m_nMax;
    b->setRange(m_nMin, top);
    b->setPageStep(std::max(page, 1));
}

BOOL CScrollBar::SetScrollInfo(const SCROLLINFO& info, BOOL) {
    if (info.fMask & SIF_RANGE) {
        m_nMin = info.nMin;
        m_nMax = std::max(info.nMin, info.nMax);
    }
    if (info.fMask & SIF_PAGE) m_nPage = info.nPage;
    ApplyRange();
    if (info.fMask & SIF_POS) SetScrollPos(info.nPos);
    return Bar() != nullptr;
}

BOOL CScrollBar::GetScrollInfo(SCROLLINFO* info, UINT mask) const {
    if (!info) return FALSE;
    info->fMask = mask;
    if (mask & SIF_RANGE) {
        info->nMin = m_nMin;
        info->nMax = m_nMax;
    }
    if (mask & SIF_PAGE) info->nPage = m_nPage;
    if (mask & SIF_POS) info->nPos = GetScrollPos();
    if (mask & SIF_TRACKPOS) info->nTrackPos = Bar() ? Bar()->sliderPosition() : 0;
    return TRUE;
}

void CScrollBar::SetScrollRange(int min, int max, BOOL redraw) {
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    info.nMin = min;
    info.nMax = max;
    SetScrollInfo(info, redraw);
}

void CScrollBar::GetScrollRange(int* min, int* max) const {
    if (min) *min = m_nMin;
    if (max) *max = m_nMax;
}

int CScrollBar::SetScrollPos(int pos, BOOL) {
    QScrollBar* b = Bar();
    if (!b) return 0;
    Silence quiet(this);
    const int before = b->value();
    b->setValue(pos);
    return before;
}

int CScrollBar::GetScrollPos() const { return Bar() ? Bar()->value() : 0; }

void CScrollBar::UserScroll(WORD code, int pos) {
    if (!Bar()) return;
    Report(code, pos < 0 ? GetScrollPos() : pos);
}

void CScrollBar::Report(WORD code, int pos) {
    QScrollBar* b = Bar();
    if (!b) return;
    const UINT msg = b->orientation() == Qt::Vertical ? WM_VSCROLL : WM_HSCROLL;
    const WPARAM wParam = MAKEWPARAM(code, static_cast<WORD>(pos));
    const LPARAM lParam = static_cast<LPARAM>(m_hWnd);
    const HWND self = m_hWnd;
    LRESULT result = 0;
    if (OnChildNotify(msg, wParam, lParam, &result)) return;
    if (CWnd::FromHandle(self) != this) return;
    if (m_pParent) m_pParent->SendMessage(msg, wParam, lParam);
}

BOOL CWindowScrollBar::OnChildNotify(UINT msg, WPARAM wParam, LPARAM, LRESULT* result) {
    if (m_pParent) *result = m_pParent->SendMessage(msg, wParam, 0);
    return TRUE;
}

}  // namespace ui
