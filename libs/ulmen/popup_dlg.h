#pragma once
// The base of the pages' popups: a window of its own, made from its
// template without a parent (moved by the sub-dialogs' shift), that tells
// its receiver once, by a posted close message with wParam 1 for OK and 0
// for Cancel, that the user is done with it. The receiver takes its data
// (on 1) and deletes it; a close message of a popup that was not done with,
// or of one already deleted, is to be ignored.
#include "platform/ui/dialog.h"

namespace ulmen {

class CPopupDlg : public ui::CDialog {
public:
    CPopupDlg(win::UINT idTemplate, ui::CWnd* owner) : ui::CDialog(idTemplate, owner) {}

    // Made and shown; FALSE when the window could not be made.
    win::BOOL CreatePopup();
    // OK or Cancel was given and the receiver told.
    bool HasClosed() const { return m_bClosed; }

protected:
    void SetReceiver(win::HWND receiver) { m_hReceiver = receiver; }
    // Posts `message` with `ok` (and `lParam`) to the receiver the first
    // time only; `hide` ends (hides) the dialog as well. False when nothing
    // was posted: a block handed over in lParam is then still the caller's.
    bool Close(win::UINT message, win::WPARAM ok, bool hide, win::LPARAM lParam = 0);

private:
    win::HWND m_hReceiver = 0;
    bool m_bClosed = false;
};

}  // namespace ulmen
