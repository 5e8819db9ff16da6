#pragma once
// The base of the Event page's pop-up dialogs: a modeless, top-level dialog
// that works on its own copy of one whole setup.cfg block (head included)
// and tells its receiver that it closed by posting its close message,
// wParam 1 after OK (the receiver then takes the block back with GetBlock)
// or 0 after Cancel, lParam 0. The receiver deletes the dialog on that
// message; deleting it destroys the window and posts nothing. The copy is
// wiped when the dialog goes, as some blocks hold passwords in the clear.
// A derived dialog destroys its window in its own destructor, while its
// controls still exist.
#include "libs/ulmen/block_view.h"

#include "platform/ui/button.h"
#include "platform/ui/dialog.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace ulmen {

class CUlmenApp;

class CBlockPopupDlg : public ui::CDialog {
public:
    CBlockPopupDlg(win::UINT idTemplate, CUlmenApp& app, size_t blockSize, win::UINT closeMessage);
    ~CBlockPopupDlg() override;

    // The block, whole; false (and nothing copied) for another size.
    bool SetBlock(std::span<const uint8_t> block);
    bool GetBlock(std::span<uint8_t> block) const;
    void SetNotifyWindow(win::HWND receiver) { m_receiver = receiver; }
    win::UINT CloseMessage() const { return m_closeMessage; }

    // Makes and shows the window without a parent, 320 pixels right and 100
    // down from where the window layer places a new dialog.
    ui::BOOL CreatePopup();

    // OK: SaveData, the close message with wParam 1 and the end of the
    // dialog; Cancel (the button, Esc or the close box): the message with
    // wParam 0, nothing saved.
    void OnOK() override;
    void OnCancel() override;

protected:
    // The controls into the copy, on OK.
    virtual void SaveData() {}
    // The OK and Cancel buttons at the bottom right of a dialog of `width`
    // by `height`, staying there when it is resized.
    void CreateOkCancel(int width, int height, const QString& okText, const QString& cancelText);
    // The copy in the recorder's byte order.
    CBlockView Block();
    CBlockView Block() const;
    // Posts the close message to the receiver.
    void PostClosed(bool ok) const;

    CUlmenApp& m_app;

private:
    std::vector<uint8_t> m_block;
    ui::CButton m_ok;
    ui::CButton m_cancel;
    win::HWND m_receiver = 0;
    win::UINT m_closeMessage;
};

// The decimal number of a port edit's text: 0 for an empty text or one with
// anything but digits, and a number above the largest port reads as
// kPortTooLarge.
constexpr uint32_t kMaxPort = 65535;
constexpr uint32_t kPortTooLarge = kMaxPort + 1;
uint32_t ParsePortText(const QString& text);

}  // namespace ulmen
