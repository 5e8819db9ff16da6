/*
 * Keeps a fixed-size copy of a block and decides on closing whether the controls reach it.
 * SetBlock fills the copy, a derived dialog works on it through Block(), and OnOK runs SaveData
 * before the close message, so that the receiver's GetBlock gets the new values.
 */
#include "libs/ulmen/block_popup_dlg.h"

#include "libs/ulmen/ulmen_app.h"

#include <algorithm>
#include <string.h>

namespace ulmen {

using namespace win;

CBlockPopupDlg::CBlockPopupDlg(UINT idTemplate, CUlmenApp& app, size_t blockSize, UINT closeMessage)
    : CPopupDlg(idTemplate, nullptr), m_app(app), m_block(blockSize), m_closeMessage(closeMessage) {}

CBlockPopupDlg::~CBlockPopupDlg() {
    DestroyWindow();
    // A plain memset just before the vector is freed could be optimised away; explicit_bzero is
    // not.
    explicit_bzero(m_block.data(), m_block.size());
}

bool CBlockPopupDlg::SetBlock(std::span<const uint8_t> block) {
    if (block.size() != m_block.size()) return false;
    std::copy(block.begin(), block.end(), m_block.begin());
    return true;
}

bool CBlockPopupDlg::GetBlock(std::span<uint8_t> block) const {
    if (block.size() != m_block.size()) return false;
    std::copy(m_block.begin(), m_block.end(), block.begin());
    return true;
}

void CBlockPopupDlg::CreateOkCancel(int width, int height, const QString& okText, const QString& cancelText) {
    const DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    // For 400 by 300, OK spans x 200 to 288 and Cancel 296 to 384, both y 256 to 284.
    const int top = height - 44;
    m_ok.Create(okText, child | ui::BS_DEFPUSHBUTTON, RECT{width - 200, top, width - 112, top + 28}, this, ui::IDOK);
    m_cancel.Create(cancelText, child | ui::BS_PUSHBUTTON, RECT{width - 104, top, width - 16, top + 28}, this,
                    ui::IDCANCEL);
    AddAnchor(ui::IDOK, ui::BOTTOM_RIGHT);
    AddAnchor(ui::IDCANCEL, ui::BOTTOM_RIGHT);
}

void CBlockPopupDlg::OnOK() {
    // Once closed, a repeated OK must not run SaveData again.
    if (HasClosed()) return;
    SaveData();
    Close(m_closeMessage, 1, true);
}

void CBlockPopupDlg::OnCancel() { Close(m_closeMessage, 0, true); }

CBlockView CBlockPopupDlg::Block() {
    return CBlockView(m_block.data(), m_block.size(), m_app.Context().host_byte_order);
}

CBlockView CBlockPopupDlg::Block() const {
    // The const pointer selects the read-only constructor, so setters on this view change nothing.
    return CBlockView(static_cast<const uint8_t*>(m_block.data()), m_block.size(), m_app.Context().host_byte_order);
}

}  // namespace ulmen
