#pragma once
// CSkinButton: a push button drawn from five state images cut out of one
// strip bitmap, with push, check, radio and auto-repeat behaviours and hover
// tracking. Until SetBitmaps succeeds it is an ordinary button.
//
//   CDibImage strip;  strip.LoadFile("Image\\Playbutton.bmp");
//   SKIN_STRIP s{{3, 0, 1, 2, 4}, &strip, 0, 0, 32, 32};
//   button.Create("", BS_PUSHBUTTON | WS_VISIBLE, rect, this, id);
//   button.SetBitmaps(s);
#include "common/controls/dib_image.h"
#include "platform/ui/button.h"

#include <vector>

// The five state images, by index into CSkinButton's image array.
enum SKIN_STATE : int {
    SKIN_DISABLED = 0,
    SKIN_NORMAL = 1,
    SKIN_PRESSED = 2,  // also the checked look
    SKIN_HOVER = 3,
    SKIN_FOCUSED = 4,
    SKIN_STATE_COUNT = 5,
};

// Behaviours chosen with SetCheckStyle.
enum SKIN_CHECK_STYLE : int {
    SKIN_STYLE_PUSH = 0,
    SKIN_STYLE_CHECK = 1,       // each click toggles the checked state
    SKIN_STYLE_RADIO = 2,       // a click checks it and clears its group
    SKIN_STYLE_AUTOREPEAT = 3,  // held down: a click after 1000 ms, then every 200 ms
};

// Where the state images lie in a strip: image k is the width x height cell
// at x = index[k] * width + xOrigin, y = yOrigin.
struct SKIN_STRIP {
    int index[SKIN_STATE_COUNT];
    const CDibImage* strip;
    int xOrigin;
    int yOrigin;
    int width;
    int height;
};

class CSkinButton;

// Cuts the five state images of the button in `column` from a strip whose
// state blocks (disabled, normal, pressed, hover, focused) each hold
// `columns` button images of size x size side by side. 0 when the strip is
// not loaded or the cut fails (the button stays as it was).
int SkinFromStateBlocks(CSkinButton& button, const CDibImage& strip, int column, int columns, int size);

class CSkinButton : public ui::CButton {
public:
    // Timer of the auto-repeat style and its two periods.
    static constexpr win::UINT_PTR kRepeatTimer = 10;
    static constexpr win::UINT kFirstRepeatMs = 1000;
    static constexpr win::UINT kRepeatMs = 200;

    CSkinButton() = default;
    ~CSkinButton() override;

    // Cuts the five images and makes the button owner-drawn. 0 at the first
    // failure (last error kept; the button stays as it was), 1 on success.
    int SetBitmaps(const SKIN_STRIP& strip);
    void SetCheckStyle(int style);
    int GetCheckStyle() const { return m_nCheckStyle; }
    // Skinned: the kept checked state; otherwise the plain button's.
    int GetCheck() const;
    // Skinned radio style: checking clears the other checked buttons of the
    // group first.
    void SetCheck(int state);
    // The buttons of a radio group (this one may be among them); the owner
    // fills it.
    void SetRadioGroup(const std::vector<CSkinButton*>& group) { m_group = group; }
    // A disabled button shows image 0 and loses its checked state (the
    // default); FALSE shows the checked or normal image instead.
    void SetDisabledImage(win::BOOL use) { m_bDisabledImage = use ? 1 : 0; }
    // TRUE: presses, moves and releases of the mouse are ignored while the
    // parent (an IBusyWindow) is busy. Off by default.
    void SetIgnoreWhileParentBusy(win::BOOL ignore) { m_bIgnoreWhileBusy = ignore ? 1 : 0; }

    bool IsSkinned() const { return m_bSkinned != 0; }
    bool IsHovering() const { return m_bHover != 0; }
    const CDibImage& GetImage(int state) const { return m_images[state]; }
    // The state image DrawItem shows for an owner-draw item state.
    int ChooseImage(win::UINT itemState);

    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;
    ui::LRESULT DefWindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;
    void DrawItem(ui::DRAWITEMSTRUCT* item) override;

protected:
    bool OnWidgetEvent(QWidget* widget, QEvent* event) override;
    // Handlers a derived button builds on.
    virtual void OnLButtonDown(ui::POINT point);
    virtual void OnLButtonUp(ui::POINT point);

private:
    void StopRepeat();

    int m_bSkinned = 0;
    CDibImage m_images[SKIN_STATE_COUNT];
    int m_nCheckStyle = SKIN_STYLE_PUSH;
    int m_bChecked = 0;
    std::vector<CSkinButton*> m_group;
    int m_bHover = 0;
    int m_bRepeating = 0;
    int m_bFirstRepeat = 0;
    int m_bDisabledImage = 1;
    int m_bIgnoreWhileBusy = 0;
};
