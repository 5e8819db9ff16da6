#include "libs/ulmen/ulmen_pages.h"

#include "libs/ulmen/quorra_user_ex2555.h"
#include "libs/ulmen/standin_page.h"

namespace ulmen {

namespace {
constexpr CPageBlocks::Carry kReadOnly = CPageBlocks::Carry::ReadOnly;
}  // namespace

std::unique_ptr<CUlmenPage> MakeUlmenPage(int page, CUlmenApp& app) {
    switch (page) {
    case PAGE_SYSTEM:
        return std::make_unique<CStandInPage>(IDD_PAGE_SYSTEM, app, u"System",
                                              std::initializer_list<CStandInPage::BlockUse>{
                                                  {20}, {23}, {15}, {16}, {31}, {28}, {27}, {6}, {22},
                                                  {1, kReadOnly}, {34, kReadOnly}});
    case PAGE_DEVICE:
        return std::make_unique<CStandInPage>(IDD_PAGE_DEVICE, app, u"Device",
                                              std::initializer_list<CStandInPage::BlockUse>{{1}, {30}, {11}, {24}, {29}});
    case PAGE_DISPLAY:
        return std::make_unique<CStandInPage>(IDD_PAGE_DISPLAY, app, u"Display",
                                              std::initializer_list<CStandInPage::BlockUse>{{1}, {2}, {3}, {6}, {7}, {10}});
    case PAGE_RECORD:
        return std::make_unique<CStandInPage>(IDD_PAGE_RECORD, app, u"Record",
                                              std::initializer_list<CStandInPage::BlockUse>{{5}, {4}});
    case PAGE_EVENT:
        return std::make_unique<CStandInPage>(IDD_PAGE_EVENT, app, u"Event",
                                              std::initializer_list<CStandInPage::BlockUse>{
                                                  {12}, {7}, {17}, {21}, {14}, {9}, {18}, {19}, {33}, {1, kReadOnly}});
    case PAGE_USER: return std::make_unique<CQuorraUserEx2555>(app);
    default: return nullptr;
    }
}

}  // namespace ulmen
