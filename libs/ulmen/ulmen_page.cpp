/*
 * Fills a page when its window opens: data, controls, then values.
 */
#include "libs/ulmen/ulmen_page.h"

namespace ulmen {

ui::BOOL CUlmenPage::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    LoadPageData();
    InitPageControls();
    ShowFirstItem();
    return TRUE;
}

}  // namespace ulmen
