/*
 * Turns a page number into a newly made page that the caller owns; each page is built on the app
 * object passed in, and the Network page alone is also given the user block and the setup word
 * read from the store.
 */
#include "libs/quorra/quorra_pages.h"

#include "libs/quorra/quorra_app.h"
#include "libs/quorra/quorra_channel.h"
#include "libs/quorra/quorra_event.h"
#include "libs/quorra/quorra_network.h"
#include "libs/quorra/quorra_schedule.h"
#include "libs/quorra/quorra_system.h"

namespace quorra {

std::unique_ptr<CQuorraPage> MakeQuorraPage(int page, CQuorraApp& app, const SETUP_USER_INFO& user) {
    switch (page) {
    case PAGE_CHANNEL: return std::make_unique<CQuorraChannel>(app);
    case PAGE_SCHEDULE: return std::make_unique<CQuorraSchedule>(app);
    case PAGE_EVENT: return std::make_unique<CQuorraEvent>(app);
    case PAGE_NETWORK: return std::make_unique<CQuorraNetwork>(app, user, app.Store().ExtSetupWord());
    case PAGE_SYSTEM: return std::make_unique<CQuorraSystem>(app);
    default: return nullptr;
    }
}

}  // namespace quorra
