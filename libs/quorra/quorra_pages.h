#pragma once
// The page objects of the frame, in page order: each is made here by its
// number.
#include "libs/quorra/quorra_page.h"

#include "common/setup_entry/device_info.h"

#include <memory>

namespace quorra {

// Dialog templates of the five pages.
enum : win::UINT {
    IDD_PAGE_CHANNEL = 301,
    IDD_PAGE_SCHEDULE = 302,
    IDD_PAGE_EVENT = 304,
    IDD_PAGE_NETWORK = 305,
    IDD_PAGE_SYSTEM = 306,
};

// The page object of `page` (0..4); null for any other number. `user` is
// the frame's copy of the host's user block (the Network page's).
std::unique_ptr<CQuorraPage> MakeQuorraPage(int page, CQuorraApp& app, const SETUP_USER_INFO& user);

}  // namespace quorra
