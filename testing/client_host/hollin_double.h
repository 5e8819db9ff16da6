#pragma once
// The recording double of the e-map library: CHollinManager as
// libs/hollin/hollin_manager.h declares it. Its window handle is a
// recording message target that copies and frees every S_HOLLIN_EVENT
// posted to it, as the e-map does.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "libs/hollin/hollin_manager.h"
#include "testing/support/recording_target.h"

namespace hosted_doubles {

struct HollinEvent {
    win::UINT msg;
    S_HOLLIN_EVENT event;
};

struct HollinRecord {
    int constructed = 0, created = 0, destroyed = 0;
    std::u16string languageFile;
    win::UINT templateId = 0;
    int groupBoxWidth = -1;
    std::shared_ptr<const _tagHollinTreeInfo> tree;  // the block last handed over
    std::set<int> placedSites;                       // IsHollinSite answers 1 for these
    std::vector<HollinEvent> events;
    std::vector<testutil::RecordingTarget::Message> messages;  // every other message
    win::HWND window = 0;
};

HollinRecord& Hollin();
void ResetHollin();

}  // namespace hosted_doubles
