#pragma once
// The six pages of the frame, in the host's navigation order, and the page
// table that makes them.
#include "libs/sallow/tindra_page.h"

#include <functional>
#include <memory>

namespace sallow {

enum SallowPageIndex : int {
    PAGE_SYSTEM = 0,
    PAGE_DEVICE = 1,
    PAGE_DISPLAY = 2,
    PAGE_RECORD = 3,
    PAGE_EVENT = 4,
    PAGE_USER = 5,
    PAGE_COUNT = 6,
};

// Dialog templates of the six pages.
enum : win::UINT {
    IDD_TINDRA_SYSTEM = 306,
    IDD_TINDRA_DEVICE = 3013,
    IDD_TINDRA_DISPLAY = 3018,
    IDD_TINDRA_RECORD = 302,
    IDD_TINDRA_EVENT = 304,
    IDD_TINDRA_USER = 3032,
};

// The area the pages fill, a static control centred in the frame.
constexpr int kPageAreaWidth = 726;
constexpr int kPageAreaHeight = 669;

// Makes the page object of `index` (0..5); null for any other number.
using PageMaker = std::function<std::unique_ptr<CTindraPage>(int index)>;
std::unique_ptr<CTindraPage> MakeSallowPage(int index);

}  // namespace sallow
