/*
 * Turns a page number into a new page object, owned by the caller and still without a window. The
 * frame keeps each page at the index it asked for, so these cases fix which page a host's switch
 * number shows.
 */
#include "libs/sallow/sallow_pages.h"

#include "libs/sallow/tindra_device.h"
#include "libs/sallow/tindra_display.h"
#include "libs/sallow/tindra_event.h"
#include "libs/sallow/tindra_record.h"
#include "libs/sallow/tindra_system.h"
#include "libs/sallow/tindra_user.h"

namespace sallow {

std::unique_ptr<CTindraPage> MakeSallowPage(int index) {
    switch (index) {
    case PAGE_SYSTEM: return std::make_unique<CTindraSystem>();
    case PAGE_DEVICE: return std::make_unique<CTindraDevice>();
    case PAGE_DISPLAY: return std::make_unique<CTindraDisplay>();
    case PAGE_RECORD: return std::make_unique<CTindraRecord>();
    case PAGE_EVENT: return std::make_unique<CTindraEvent>();
    case PAGE_USER: return std::make_unique<CTindraUser>();
    default: return nullptr;
    }
}

}  // namespace sallow
