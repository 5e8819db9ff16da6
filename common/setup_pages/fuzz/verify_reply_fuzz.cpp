// The reply reader over arbitrary host reply blocks of up to 780 bytes (the
// largest block a host posts); what it returns must lie inside the block.
#include "common/setup_pages/ipcam_verify.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t block[kIpCamVerifyReplyMax] = {};
    std::memcpy(block, data, size < sizeof block ? size : sizeof block);
    std::string text;
    if (setup_pages::ReadIpCamVerifyReply(block, &text) && text.size() > kIpCamVerifyTextSize) std::abort();
    return 0;
}
