#pragma once
// A page whose own controls are not built yet: it carries the setup.cfg
// blocks of its page through the page protocol unchanged and shows which
// blocks those are, so that the container, the store and the host's upload
// work end to end.
#include "libs/ulmen/page_blocks.h"
#include "libs/ulmen/ulmen_page.h"

#include "platform/ui/static_ctrl.h"

#include <initializer_list>
#include <string>

namespace ulmen {

class CStandInPage : public CUlmenPage {
public:
    struct BlockUse {
        uint32_t id;
        CPageBlocks::Carry carry = CPageBlocks::Carry::ReadWrite;
    };

    CStandInPage(win::UINT idTemplate, CUlmenApp& app, std::u16string title, std::initializer_list<BlockUse> blocks);

    void LoadPageData() override;
    void InitPageControls() override {}
    void ShowFirstItem() override;
    int ApplyPage() override;
    ui::BOOL OnInitDialog() override;

    const CPageBlocks& Blocks() const { return m_blocks; }

private:
    std::u16string m_title;
    CPageBlocks m_blocks;
    ui::CStatic m_caption;
    ui::CStatic m_detail;
};

}  // namespace ulmen
