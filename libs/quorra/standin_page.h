#pragma once
// A page whose own controls are not built yet: it names the sections of its
// page, reports no change and saves nothing, so that the frame, the store
// and the host's upload work end to end.
#include "libs/quorra/quorra_page.h"

#include "platform/ui/static_ctrl.h"

#include <string>

namespace quorra {

class CStandInPage : public CQuorraPage {
public:
    CStandInPage(win::UINT idTemplate, CQuorraApp& app, std::u16string title, std::u16string sections)
        : CQuorraPage(idTemplate, app), m_title(std::move(title)), m_sections(std::move(sections)) {}

    ui::BOOL OnInitDialog() override;
    int IsChanged() override { return 0; }
    void Save() override {}

private:
    std::u16string m_title;
    std::u16string m_sections;
    ui::CStatic m_caption;
    ui::CStatic m_detail;
};

}  // namespace quorra
