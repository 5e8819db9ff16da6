#pragma once
// CMemoryDC: draws off-screen and copies the result to its target context
// when it goes, so that a control paints without flicker. Drawing uses the
// target's coordinates. On a printer context it draws straight into the
// target instead.
//
//   CPaintDC paint(this);
//   CMemoryDC dc(&paint);   // the whole client area
//   dc.FillSolidRect(...);  // lands on the window when dc goes
#include "platform/ui/dc.h"
#include "platform/ui/wnd.h"

namespace tavelo {

class CMemoryDC : public ui::CDC {
public:
    // `area` null: the target's clip box. `copyBackground`: the area starts
    // as the target shows it (memory targets; others start in the target's
    // background colour).
    explicit CMemoryDC(ui::CDC* target, const win::RECT* area = nullptr, win::BOOL copyBackground = FALSE);
    ~CMemoryDC() override;

    // False when the target prints and drawing goes straight to it.
    bool IsMemory() const { return m_bMemDC; }
    const win::RECT& Area() const { return m_rect; }

private:
    ui::CDC* m_pTarget;
    ui::CBitmap* m_pOldBitmap = nullptr;
    win::RECT m_rect{0, 0, 0, 0};
    bool m_bMemDC = false;
    ui::CBitmap m_bitmap;
};

}  // namespace tavelo
