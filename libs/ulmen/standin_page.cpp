/*
 * Loads the blocks named in the constructor from the application's store, shows their numbers in
 * one line of text and, in ApplyPage, hands them back without having edited them.
 */
#include "libs/ulmen/standin_page.h"

#include "libs/ulmen/setup_block_table.h"
#include "libs/ulmen/ulmen_app.h"

namespace ulmen {

namespace {
enum : win::UINT { IDC_STANDIN_CAPTION = 1000, IDC_STANDIN_DETAIL = 1001 };
}  // namespace

CStandInPage::CStandInPage(win::UINT idTemplate, CUlmenApp& app, std::u16string title,
                           std::initializer_list<BlockUse> blocks)
    : CUlmenPage(idTemplate, app), m_title(std::move(title)) {
    for (const BlockUse& b : blocks) m_blocks.Add(b.id, b.carry);
}

ui::BOOL CStandInPage::OnInitDialog() {
    m_caption.Create(QString::fromStdU16String(m_title), ui::WS_CHILD | ui::WS_VISIBLE, win::RECT{16, 16, 700, 40}, this,
                     IDC_STANDIN_CAPTION);
    m_detail.Create(QString(), ui::WS_CHILD | ui::WS_VISIBLE, win::RECT{16, 48, 700, 72}, this, IDC_STANDIN_DETAIL);
    return CUlmenPage::OnInitDialog();
}

void CStandInPage::LoadPageData() { m_blocks.Load(m_app.Store()); }

void CStandInPage::ShowFirstItem() {
    QString detail = "setup blocks";
    // Walks the table, so the numbers follow its order, not the constructor's, and an id absent
    // from the table is not listed. Blocks 16 and 15 may read "setup blocks 15 16".
    for (const SetupBlockSpec& spec : SetupBlockTable())
        if (m_blocks.Has(spec.id)) detail += QString(" %1").arg(spec.id);
    m_detail.SetWindowText(detail);
}

int CStandInPage::ApplyPage() { return m_blocks.Apply(m_app.Store()); }

}  // namespace ulmen
