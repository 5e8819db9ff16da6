#include "tools/tk-recorder/tk_setup_exchange.h"

#include <cstring>
#include <string>

#include "platform/win/byte_order.h"

namespace tk_recorder {

namespace {

constexpr size_t kSetupCfgSize = 64;
constexpr uint32_t kReplyRowSize = 32;

void Append(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t b[4];
    win::StoreLE32(b, v);
    out.insert(out.end(), b, b + 4);
}

std::vector<uint8_t> Content(const TkScenario& s, const std::string& name) {
    if (name == "setup.cfg") {
        std::vector<uint8_t> cfg(kSetupCfgSize, 0);
        win::StoreLE32(cfg.data() + 4, s.setupVersion);
        if (s.model == 3 || s.model == 4)
            win::StoreBE32(cfg.data() + 12, s.setupVersion);
        else
            win::StoreLE32(cfg.data() + 12, s.setupVersion);
        return cfg;
    }
    const std::string text = "content of " + name + "\n";
    return {text.begin(), text.end()};
}

}  // namespace

std::vector<uint8_t> BuildSetupFiles(const TkScenario& s) {
    std::vector<uint8_t> out;
    Append(out, static_cast<uint32_t>(s.setupFiles.size()));
    for (const std::string& name : s.setupFiles) {
        std::vector<uint8_t> field(kSetupFileNameSize, 0);
        std::memcpy(field.data(), name.data(), std::min(name.size(), kSetupFileNameSize - 1));
        out.insert(out.end(), field.begin(), field.end());
        const std::vector<uint8_t> content = Content(s, name);
        Append(out, static_cast<uint32_t>(content.size()));
        out.insert(out.end(), content.begin(), content.end());
    }
    return out;
}

std::vector<uint8_t> BuildIpCamVerifyReply(const std::vector<uint8_t>& request) {
    std::string driver = "driver:?";
    const auto* text = reinterpret_cast<const char*>(request.data());
    const std::string body(text + std::min<size_t>(12, request.size()), text + request.size());
    const size_t at = body.find("driver:");
    if (at != std::string::npos) driver = body.substr(at, body.find_first_of("\r\n", at) - at);
    std::vector<uint8_t> out;
    Append(out, 1);
    Append(out, 1);
    Append(out, kReplyRowSize);
    std::vector<uint8_t> row(kReplyRowSize, 0);
    const std::string result = driver.substr(0, kReplyRowSize - 4) + " ok";
    std::memcpy(row.data(), result.data(), std::min<size_t>(result.size(), kReplyRowSize - 1));
    out.insert(out.end(), row.begin(), row.end());
    return out;
}

}  // namespace tk_recorder
