/*
 * Shows two lines of static text, the page's title and the setup sections it stands for, both
 * handed to the constructor. It has no controls to edit.
 */
#include "libs/quorra/standin_page.h"

namespace quorra {

namespace {
enum : win::UINT { IDC_STANDIN_CAPTION = 1000, IDC_STANDIN_DETAIL = 1001 };
}  // namespace

ui::BOOL CStandInPage::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    m_caption.Create(QString::fromStdU16String(m_title), ui::WS_CHILD | ui::WS_VISIBLE, win::RECT{16, 16, 700, 40}, this,
                     IDC_STANDIN_CAPTION);
    m_detail.Create("setup sections: " + QString::fromStdU16String(m_sections), ui::WS_CHILD | ui::WS_VISIBLE,
                    win::RECT{16, 48, 700, 72}, this, IDC_STANDIN_DETAIL);
    return TRUE;
}

}  // namespace quorra
