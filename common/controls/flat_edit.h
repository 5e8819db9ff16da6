#pragma once
// CExtFlatEdit: the flat edit of every dialog. Its frame is a strip in the
// background colour with the paint manager's flat line around it; the face
// is the window colour, or the dialog face when the edit is read-only or
// disabled (unless the edit has colours of its own). A read-only edit shows
// no caret and keeps the arrow pointer.
#include "common/controls/flat_combo_box.h"
#include "platform/ui/edit.h"

class CExtFlatEdit : public ui::CEdit {
public:
    // Width of the frame strip around the text area.
    static constexpr int kFrameWidth = 2;

    void SetTextColor(win::COLORREF color);
    void SetBkColor(win::COLORREF color);
    win::COLORREF GetTextColor() const { return m_colours.text; }
    win::COLORREF GetBkColor() const { return m_colours.back; }

    // Sets the context's colours for a part of `kind` and gives the brush of
    // the background; null for other kinds.
    ui::CBrush* CtlColor(ui::CDC* dc, win::UINT kind);
    // The frame strip, the size-box corner between two scroll bars and the
    // flat line.
    void OnNcPaint(ui::CDC& dc);
    // Repaints the whole control, frame included, now.
    virtual void Redraw();

protected:
    bool OnWidgetEvent(QWidget* widget, QEvent* event) override;

private:
    bool IsReadOnly() const { return (GetStyle() & ui::ES_READONLY) != 0; }
    void ApplyLook();
    CControlColours m_colours;
    bool m_bPainting = false;
};
