#include "libs/sallow/sallow_pages.h"

#include "libs/sallow/standin_page.h"
#include "libs/sallow/tindra_device.h"
#include "libs/sallow/tindra_record.h"
#include "libs/sallow/tindra_user.h"

namespace sallow {

std::unique_ptr<CTindraPage> MakeSallowPage(int index) {
    switch (index) {
    case PAGE_SYSTEM: return std::make_unique<CStandInPage>(IDD_TINDRA_SYSTEM, "System");
    case PAGE_DEVICE: return std::make_unique<CTindraDevice>();
    case PAGE_DISPLAY: return std::make_unique<CStandInPage>(IDD_TINDRA_DISPLAY, "Display");
    case PAGE_RECORD: return std::make_unique<CTindraRecord>();
    case PAGE_EVENT: return std::make_unique<CStandInPage>(IDD_TINDRA_EVENT, "Event");
    case PAGE_USER: return std::make_unique<CTindraUser>();
    default: return nullptr;
    }
}

}  // namespace sallow
