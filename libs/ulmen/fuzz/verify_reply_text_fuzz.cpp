// The recorder's answer to an IP camera verification as the host hands it
// on: any reply block of up to 780 bytes, read and parsed as the
// registration dialog does. Every text of the parsed record must end inside
// its field, and at most 20 profile names may be taken.
#include "libs/ulmen/ipcam_ex_data.h"

#include "common/setup_pages/ipcam_verify.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <size_t N>
void ExpectTerminated(const char (&field)[N]) {
    if (!std::memchr(field, '\0', N)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t block[kIpCamVerifyReplyMax] = {};
    std::memcpy(block, data, size < sizeof block ? size : sizeof block);
    std::string text;
    setup_pages::ReadIpCamVerifyReply(block, &text);
    ulmen::IPCAM_EX_RECORD camera;
    ulmen::ParseIpCamVerifyText(text, &camera);
    ExpectTerminated(camera.szModel);
    ExpectTerminated(camera.szMac);
    ExpectTerminated(camera.szUrl);
    for (const auto& profile : camera.szProfile) ExpectTerminated(profile);
    if (ulmen::IpCamProfileCount(camera) > ulmen::kIpCamProfileMax) std::abort();
    return 0;
}
