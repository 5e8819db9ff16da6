#pragma once
// CPtzButton: a skin button of the pan/tilt/zoom pad. Pressing it tells the
// pad where (in screen coordinates) before the button's own handling;
// releasing it tells the pad to stop the held command.
#include "common/controls/skin_button.h"

// What the PTZ tab offers its pad keys.
class IPtzPad {
public:
    virtual void OnPadButtonDown(int screenX, int screenY) = 0;
    virtual void StopPtzCommand() = 0;

protected:
    ~IPtzPad() = default;
};

class CPtzButton : public CSkinButton {
public:
    // The pad the button reports to (its parent tab); without one the button
    // behaves as a plain skin button.
    void SetPtzPad(IPtzPad* pad) { m_pPad = pad; }

protected:
    void OnLButtonDown(ui::POINT point) override;
    void OnLButtonUp(ui::POINT point) override;

private:
    IPtzPad* m_pPad = nullptr;
};
