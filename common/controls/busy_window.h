#pragma once
// A window that tells its child controls when it is busy (a seek scan, a
// modal wait): controls that honour it ignore the mouse meanwhile.
namespace ui {
class CWnd;
}

class IBusyWindow {
public:
    virtual bool IsBusy() const = 0;

    // True when `control`'s parent is such a window and busy now.
    static bool IsParentBusy(const ui::CWnd* control);

protected:
    ~IBusyWindow() = default;
};
