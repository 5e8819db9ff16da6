#pragma once
// The page objects of the container, in page order. Each page is made here
// by its number.
#include "libs/ulmen/ulmen_page.h"

#include <memory>

namespace ulmen {

// Dialog templates of the six pages.
enum : win::UINT {
    IDD_PAGE_SYSTEM = 306,
    IDD_PAGE_DEVICE = 3013,
    IDD_PAGE_DISPLAY = 3018,
    IDD_PAGE_RECORD = 302,
    IDD_PAGE_EVENT = 304,
    IDD_PAGE_USER = 3032,
};

// The page object of `page` (0..5); null for any other number.
std::unique_ptr<CUlmenPage> MakeUlmenPage(int page, CUlmenApp& app);

}  // namespace ulmen
