#pragma once
// The window a hosted library lives in when it runs outside the main
// program: a top-level dialog with one child area, which stands for the host
// window the library is given as its parent.
#include "platform/ui/dialog.h"

#include <QString>

namespace lib_host {

class CLibHostWindow : public ui::CDialog {
public:
    // A window of `width` x `height` whose child area lies at `area`.
    CLibHostWindow(const QString& caption, int width, int height, const win::RECT& area);
    ~CLibHostWindow() override;

    // Shows the window; FALSE when it cannot be made.
    win::BOOL Open();
    ui::CWnd& Area() { return m_area; }
    // Where the window's top-left corner goes (screen coordinates).
    void MoveTo(int x, int y);

    ui::BOOL OnInitDialog() override;
    // The window closes only through the host program, not by Escape.
    void OnCancel() override;

private:
    QString m_caption;
    win::RECT m_areaRect;
    ui::CWnd m_area;
};

}  // namespace lib_host
