/*
 * Turns a page number into a new page object that the caller owns. The container calls it for each
 * number while it is being constructed, before any page window exists. A number outside the six
 * gives null, which the container keeps as an empty slot.
 */
#include "libs/ulmen/ulmen_pages.h"

#include "libs/ulmen/quorra_device_ex2555.h"
#include "libs/ulmen/quorra_display_ex2555.h"
#include "libs/ulmen/quorra_event_ex2555.h"
#include "libs/ulmen/quorra_user_ex2555.h"
#include "libs/ulmen/record_page.h"
#include "libs/ulmen/system_page.h"

namespace ulmen {

std::unique_ptr<CUlmenPage> MakeUlmenPage(int page, CUlmenApp& app) {
    switch (page) {
    case PAGE_SYSTEM: return std::make_unique<CQuorraSystemEx2555>(app);
    case PAGE_DEVICE: return std::make_unique<CQuorraDeviceEx2555>(app);
    case PAGE_DISPLAY: return std::make_unique<CQuorraDisplayEx2555>(app);
    case PAGE_RECORD: return std::make_unique<CQuorraRecordEx2555>(app);
    case PAGE_EVENT: return std::make_unique<CQuorraEventEx2555>(app);
    case PAGE_USER: return std::make_unique<CQuorraUserEx2555>(app);
    default: return nullptr;
    }
}

}  // namespace ulmen
