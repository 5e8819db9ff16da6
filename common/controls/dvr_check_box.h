#pragma once
// CDvrCheckBox: the check box whose box is a glyph of a bitmap strip of its
// own: 12 glyphs of 13 x 13 pixels side by side, magenta transparent, glyph
// i for box state i. Strip id 0 draws the plain box of the window layer.
// The setup pages use strip 17 (drawn here, MakeCheckBoxStrip); other
// deliverables give their own strips.
#include "platform/ui/button.h"

#include <QImage>

#include <cstdint>

// The box states: three check states, each normal, hot (under the pointer),
// pressed and disabled.
enum CheckBoxState : int {
    CHECKBOX_UNCHECKED = 0,
    CHECKBOX_UNCHECKED_HOT,
    CHECKBOX_UNCHECKED_PRESSED,
    CHECKBOX_UNCHECKED_DISABLED,
    CHECKBOX_CHECKED,
    CHECKBOX_CHECKED_HOT,
    CHECKBOX_CHECKED_PRESSED,
    CHECKBOX_CHECKED_DISABLED,
    CHECKBOX_INDETERMINATE,
    CHECKBOX_INDETERMINATE_HOT,
    CHECKBOX_INDETERMINATE_PRESSED,
    CHECKBOX_INDETERMINATE_DISABLED,
    CHECKBOX_STATE_COUNT
};
constexpr int kCheckBoxGlyph = 13;

// The box state of a check (BST_*) with the pointer and button states.
int CheckBoxStateOf(int check, bool hot, bool pressed, bool enabled);

// Strip 17 of the setup pages: our own glyphs, 156 x 13, magenta background.
QImage MakeCheckBoxStrip();

class CDvrCheckBox : public ui::CButton {
public:
    CDvrCheckBox();
    ~CDvrCheckBox() override;

    // A check box (BS_AUTOCHECKBOX unless another check style is given).
    win::BOOL Create(const QString& text, win::DWORD style, const ui::RECT& rect, ui::CWnd* parent, win::UINT id);

    // The strip in use: 17 (the built-in one) by default; 0 draws the plain
    // box; SetBoxStrip gives another strip under another id.
    uint32_t box_bitmap_id = 17;
    void SetBoxStrip(uint32_t id, const QImage& strip);

    // Paints the glyph of `state` at the box's top-left corner; false (and
    // nothing drawn) with strip 0 or no strip, so the plain box is drawn.
    virtual bool OnPaintBox(QPainter& painter, const QRect& box, int state);

private:
    QImage m_strip;
    uint32_t m_nStripId = 17;
};
