#pragma once
// The Event page's pop-ups: a pop-up (CPopupDlg) that works on its own copy
// of one whole setup.cfg block (head included) and closes with one close
// message, wParam 1 after OK (the receiver then takes the block back with
// GetBlock) or 0 after Cancel. Deleting it destroys the window and posts
// nothing. The copy is wiped when the dialog goes, as some blocks hold
// passwords in the clear. A derived dialog destroys its window in its own
// destructor, while its controls still exist.
#include "libs/ulmen/block_view.h"
#include "libs/ulmen/popup_dlg.h"

#include "common/setup_pages/text_limits.h"
#include "platform/ui/button.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace ulmen {

class CUlmenApp;

class CBlockPopupDlg : public CPopupDlg {
public:
    CBlockPopupDlg(win::UINT idTemplate, CUlmenApp& app, size_t blockSize, win::UINT closeMessage);
    ~CBlockPopupDlg() override;

    // The block, whole; false (and nothing copied) for another size.
    bool SetBlock(std::span<const uint8_t> block);
    bool GetBlock(std::span<uint8_t> block) const;
    void SetNotifyWindow(win::HWND receiver) { SetReceiver(receiver); }
    win::UINT CloseMessage() const { return m_closeMessage; }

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

    CUlmenApp& m_app;

private:
    std::vector<uint8_t> m_block;
    win::UINT m_closeMessage;
    ui::CButton m_ok;
    ui::CButton m_cancel;
};

// Ports typed into the pop-ups.
using setup_pages::kMaxPort;
inline uint32_t ParsePortText(const QString& text) { return setup_pages::ParsePortText(text.toStdU16String()); }

}  // namespace ulmen
