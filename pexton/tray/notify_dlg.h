#pragma once
// The notifying window: a small captionless window at the bottom right of
// the work area that shows the notice of the newest event report for six
// seconds (timer 98 shows it 10 ms after each notice, timer 99 hides it
// 6 s later). A click on its text asks the main window for the message
// list ("Check Message Box"). It lives on the GUI thread and deletes itself
// when its window is destroyed.
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"

#include <QString>

namespace pexton {

class CNotifyDlg : public ui::CDialog {
public:
    // mainWindow: where a click posts the "Check Message Box" command.
    explicit CNotifyDlg(win::HWND mainWindow);

    // Makes the window with its first notice.
    win::BOOL Create(const QString& text);
    // A further notice: shown anew, for 6 s from now. 1.
    win::BOOL ShowText(const QString& text);

    const QString& GetText() const { return m_strText; }

    win::BOOL OnInitDialog() override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    void PostNcDestroy() override { delete this; }

    // The template's size: 255 x 95 dialog units of Tahoma 8.
    static constexpr int kWidth = 383;
    static constexpr int kHeight = 154;

private:
    void PlaceAtWorkAreaCorner();

    QString m_strText;
    ui::CStatic m_text;
    win::HWND m_hMainWnd;
};

}  // namespace pexton
