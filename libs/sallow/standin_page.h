#pragma once
// A page whose controls are not built yet: it shows its title and leaves the
// block alone, so that the frame, the switches and the close work end to end.
#include "libs/sallow/tindra_page.h"

#include "platform/ui/static_ctrl.h"

namespace sallow {

class CStandInPage : public CTindraPage {
public:
    CStandInPage(win::UINT idTemplate, QString title) : CTindraPage(idTemplate), m_title(std::move(title)) {}
    ui::BOOL OnInitDialog() override;

private:
    QString m_title;
    ui::CStatic m_caption;
};

}  // namespace sallow
