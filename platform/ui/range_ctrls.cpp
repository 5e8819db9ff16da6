/*
 * Wraps Qt's slider, spin box and progress bar as child windows with Win32-style calls. A change
 * by the user arrives as a Qt signal and leaves as a scroll message to the parent, while the range
 * and position setters work under a Silence object and send none. The progress bar reports
 * nothing. Slider(), Spin() and Bar() give null without a widget, and the methods then do nothing
 * or return 0.
 */
#include "platform/ui/range_ctrls.h"

#include <QProgressBar>
#include <QSlider>
#include <QSpinBox>

#include <functional>

namespace ui {

// ---- slider ----

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!parent || !parent->GetWidget()) return FALSE;
    auto* s = new QSlider((style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent->GetWidget());
    s->setTickPosition((style & TBS_NOTICKS) ? QSlider::NoTicks : QSlider::TicksBelow);
    s->setRange(0, 100);
    if (!CreateOn(s, QString(), style | WS_CHILD, rect, parent, id)) return FALSE;
    QObject::connect(s, &QSlider::valueChanged, s, [this](int) {
        if (m_bSilent || !Slider()) return;
        // With the thumb held, each change is tracking. Other changes, such as keys or clicks in
        // the groove, are complete in themselves and so are followed by TB_ENDTRACK; SB_PAGEDOWN
        // is sent whichever way the value moved, so handlers should go by the position.
        if (Slider()->isSliderDown()) {
            Scroll(TB_THUMBTRACK);
        } else {
            Scroll(SB_PAGEDOWN);
            Scroll(TB_ENDTRACK);
        }
    });
    QObject::connect(s, &QSlider::sliderReleased, s, [this] {
        // The parent's handler may destroy the slider during any of these messages, so the handle
        // is looked up again before the next one.
        const HWND self = m_hWnd;
        Scroll(TB_THUMBPOSITION);
        if (CWnd::FromHandle(self) == this) Scroll(TB_ENDTRACK);
        if (CWnd::FromHandle(self) == this) NotifyParent(NM_RELEASEDCAPTURE);
    });
    WatchWidgetEvents(s);
    return TRUE;
}

QSlider* CSliderCtrl::Slider() const { return qobject_cast<QSlider*>(m_widget.data()); }

void CSliderCtrl::Scroll(WORD code) {
    if (!m_pParent || !Slider()) return;
    const UINT msg = Slider()->orientation() == Qt::Vertical ? WM_VSCROLL : WM_HSCROLL;
    // The position has 16 bits here: 70000 arrives as 4464. Handlers of larger ranges should call
    // GetPos.
    m_pParent->SendMessage(msg, MAKEWPARAM(code, static_cast<WORD>(Slider()->value())), static_cast<LPARAM>(m_hWnd));
}

void CSliderCtrl::SetRange(int min, int max, BOOL) {
    if (QSlider* s = Slider()) {
        // Qt moves a position that falls outside the new range and signals the change; this keeps
        // it from the parent.
        Silence q(this);
        s->setRange(std::min(min, max), std::max(min, max));
    }
}
// A minimum above the maximum takes the maximum along: on 0..100, SetRangeMin(150) gives 150..150.
// SetRangeMax pushes the minimum down likewise.
void CSliderCtrl::SetRangeMin(int min, BOOL r) { SetRange(min, std::max(min, GetRangeMax()), r); }
void CSliderCtrl::SetRangeMax(int max, BOOL r) { SetRange(std::min(max, GetRangeMin()), max, r); }
int CSliderCtrl::GetRangeMin() const { return Slider() ? Slider()->minimum() : 0; }
int CSliderCtrl::GetRangeMax() const { return Slider() ? Slider()->maximum() : 0; }

void CSliderCtrl::SetPos(int pos) {
    if (QSlider* s = Slider()) {
        Silence q(this);
        s->setValue(pos);
    }
}

int CSliderCtrl::GetPos() const { return Slider() ? Slider()->value() : 0; }

void CSliderCtrl::SetTicFreq(int freq) {
    if (QSlider* s = Slider()) s->setTickInterval(std::max(0, freq));
}

int CSliderCtrl::SetPageSize(int size) {
    QSlider* s = Slider();
    if (!s) return 0;
    const int previous = s->pageStep();
    s->setPageStep(std::max(1, size));
    return previous;
}

int CSliderCtrl::SetLineSize(int size) {
    QSlider* s = Slider();
    if (!s) return 0;
    const int previous = s->singleStep();
    s->setSingleStep(std::max(1, size));
    return previous;
}

void CSliderCtrl::DragTo(int pos) {
    QSlider* s = Slider();
    if (!s || !IsWindowEnabled()) return;
    // Holding the slider down makes setValue report TB_THUMBTRACK; letting go then sends
    // TB_THUMBPOSITION, TB_ENDTRACK and NM_RELEASEDCAPTURE. If `pos` is already the value, the
    // tracking message is left out.
    s->setSliderDown(true);
    s->setValue(pos);
    s->setSliderDown(false);  // emits sliderReleased
}

// ---- spin button ----

namespace {

// Offers each arrow step to its window first; a refused step does nothing.
class StepSpinBox : public QSpinBox {
public:
    StepSpinBox(QWidget* parent, std::function<bool(int)> offer) : QSpinBox(parent), m_offer(std::move(offer)) {}
    // Arrow clicks, arrow keys and CSpinButtonCtrl::StepBy all pass through here; a typed number
    // does not, so it is not offered.
    void stepBy(int steps) override {
        if (m_offer(steps)) QSpinBox::stepBy(steps);
    }

private:
    std::function<bool(int)> m_offer;
};

}  // namespace

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!parent || !parent->GetWidget()) return FALSE;
    auto* s = new StepSpinBox(parent->GetWidget(), [this](int steps) {
        NMUPDOWN n{};
        n.hdr.code = UDN_DELTAPOS;
        n.iPos = GetPos32();
        n.iDelta = steps;
        // iPos is the value before the step, and a nonzero answer from the parent refuses it.
        return NotifyParent(n.hdr) == 0;
    });
    s->setRange(0, 100);
    s->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    s->setWrapping((style & UDS_WRAP) != 0);
    if (!CreateOn(s, QString(), style | WS_CHILD, rect, parent, id)) return FALSE;
    QObject::connect(s, QOverload<int>::of(&QSpinBox::valueChanged), s, [this](int v) {
        // Comes before the silent check so that the buddy also follows SetPos32 and SetRange32. It
        // is kept as a handle and looked up each time, so a destroyed window is not reached
        // through an old pointer.
        if (CWnd* buddy = CWnd::FromHandle(m_hBuddy)) buddy->SetWindowText(QString::number(v));
        if (m_bSilent || !m_pParent) return;
        const UINT msg = (m_dwStyle & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
        m_pParent->SendMessage(msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(v)), static_cast<LPARAM>(m_hWnd));
    });
    WatchWidgetEvents(s);
    return TRUE;
}

QSpinBox* CSpinButtonCtrl::Spin() const { return qobject_cast<QSpinBox*>(m_widget.data()); }

void CSpinButtonCtrl::SetRange32(int low, int high) {
    if (QSpinBox* s = Spin()) {
        Silence q(this);
        s->setRange(std::min(low, high), std::max(low, high));
    }
}

int CSpinButtonCtrl::SetPos32(int pos) {
    QSpinBox* s = Spin();
    if (!s) return 0;
    Silence q(this);
    const int previous = s->value();
    // Qt limits the value to the range: on 0..100, 130 becomes 100.
    s->setValue(pos);
    return previous;
}

int CSpinButtonCtrl::GetPos32(BOOL* error) const {
    if (error) *error = Spin() ? FALSE : TRUE;
    return Spin() ? Spin()->value() : 0;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
    CWnd* previous = CWnd::FromHandle(m_hBuddy);
    m_hBuddy = buddy ? buddy->m_hWnd : 0;
    // Shows the current position at once, without waiting for the next change.
    if (buddy && Spin()) buddy->SetWindowText(QString::number(Spin()->value()));
    return previous;
}

void CSpinButtonCtrl::StepBy(int steps) {
    // One call makes one offer: StepBy(3) sends a single UDN_DELTAPOS with iDelta 3, and it is
    // accepted or refused as a whole.
    if (QSpinBox* s = Spin(); s && IsWindowEnabled()) s->stepBy(steps);
}

// ---- progress bar ----

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!parent || !parent->GetWidget()) return FALSE;
    auto* p = new QProgressBar(parent->GetWidget());
    p->setRange(0, 100);
    // A new QProgressBar holds a value below its minimum, meaning not started; this puts it at 0.
    p->setValue(0);
    p->setTextVisible(false);
    return CreateOn(p, QString(), style | WS_CHILD, rect, parent, id);
}

QProgressBar* CProgressCtrl::Bar() const { return qobject_cast<QProgressBar*>(m_widget.data()); }

void CProgressCtrl::SetRange32(int low, int high) {
    if (QProgressBar* p = Bar()) p->setRange(std::min(low, high), std::max(low, high));
}

int CProgressCtrl::SetPos(int pos) {
    QProgressBar* p = Bar();
    if (!p) return 0;
    // Qt resets the bar to minimum - 1 when a new range leaves its value out; callers see the
    // minimum instead.
    const int previous = std::max(p->value(), p->minimum());
    // QProgressBar ignores a value outside its range, so without the clamp an overshoot would
    // leave the bar where it was.
    p->setValue(std::clamp(pos, p->minimum(), p->maximum()));
    return previous;
}

int CProgressCtrl::GetPos() const { return Bar() ? std::max(Bar()->value(), Bar()->minimum()) : 0; }
int CProgressCtrl::OffsetPos(int delta) { return SetPos(GetPos() + delta); }

int CProgressCtrl::SetStep(int step) { return std::exchange(m_nStep, step); }

int CProgressCtrl::StepIt() {
    QProgressBar* p = Bar();
    if (!p) return 0;
    // Past the end it starts again, as the Win32 bar does.
    int next = GetPos() + m_nStep;
    // On 0..100 with step 10, 95 goes to 105 and wraps to 5, while 90 goes to 100 and stays there
    // until the next step.
    if (next > p->maximum()) next = p->minimum() + (next - p->maximum());
    return SetPos(next);
}

}  // namespace ui
