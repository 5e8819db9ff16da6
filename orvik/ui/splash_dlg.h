#pragma once
// The busy popup (dialog 199): a frameless window over the main frame that
// shows short status texts, such as the automatic connection's notice, on
// the picture Image/msgback.bmp. While it is up it holds the mouse capture,
// and the keyboard cannot close it.
#include <cstdint>
#include <vector>

#include "platform/ui/dialog.h"

namespace orvik {

// Item 1121: the picture stretched over the item, the text on top.
class CSplashText : public ui::CWnd {
public:
    void SetPicture(const std::vector<uint8_t>* dib) { m_pDib = dib; }
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    const std::vector<uint8_t>* m_pDib = nullptr;
};

class CSplashDlg : public ui::CDialog {
public:
    enum : win::UINT { IDD = 199, IDC_TEXT = 1121 };

    CSplashDlg();

    // Modeless and hidden until Popup; kept above its owner (the main
    // frame) when one is given.
    win::BOOL Create(ui::CWnd* owner = nullptr);
    ui::BOOL OnInitDialog() override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    ui::BOOL PreTranslateMessage(win::MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}

    // On top of the other windows without moving, shown with the text, the
    // mouse captured.
    void Popup(const QString& text);
    // Marked hidden, 100 ms later the capture released and the window hidden.
    void Dismiss();
    bool IsShown() const { return m_bShown; }
    bool HasPicture() const { return !m_dib.empty(); }

private:
    // Takes the mouse when the popup wants it and no window has it.
    void KeepCapture();

    std::vector<uint8_t> m_dib;
    CSplashText m_text;
    bool m_bCapture = false;
    bool m_bShown = false;
};

}  // namespace orvik
