/*
 * Creates the page's single control, a label carrying m_title, and marks the page initialized.
 */
#include "libs/sallow/standin_page.h"

namespace sallow {

ui::BOOL CStandInPage::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    m_caption.Create(m_title, ui::WS_CHILD | ui::WS_VISIBLE | ui::SS_LEFT, win::RECT{16, 16, 700, 40}, this, 1000);
    m_bInitialized = true;
    return TRUE;
}

}  // namespace sallow
