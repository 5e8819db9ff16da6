#include "libs/ulmen/ulmen_pages.h"

#include "libs/ulmen/quorra_device_ex2555.h"
#include "libs/ulmen/quorra_display_ex2555.h"
#include "libs/ulmen/quorra_event_ex2555.h"
#include "libs/ulmen/quorra_user_ex2555.h"
#include "libs/ulmen/standin_page.h"
#include "libs/ulmen/system_page.h"

namespace ulmen {

namespace {
constexpr CPageBlocks::Carry kReadOnly = CPageBlocks::Carry::ReadOnly;
}  // namespace

std::unique_ptr<CUlmenPage> MakeUlmenPage(int page, CUlmenApp& app) {
    switch (page) {
    case PAGE_SYSTEM: return std::make_unique<CQuorraSystemEx2555>(app);
    case PAGE_DEVICE: return std::make_unique<CQuorraDeviceEx2555>(app);
    case PAGE_DISPLAY: return std::make_unique<CQuorraDisplayEx2555>(app);
    case PAGE_RECORD:
        return std::make_unique<CStandInPage>(IDD_PAGE_RECORD, app, u"Record",
                                              std::initializer_list<CStandInPage::BlockUse>{{5}, {4}});
    case PAGE_EVENT: return std::make_unique<CQuorraEventEx2555>(app);
    case PAGE_USER: return std::make_unique<CQuorraUserEx2555>(app);
    default: return nullptr;
    }
}

}  // namespace ulmen
