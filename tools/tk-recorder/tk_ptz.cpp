/*
 * Reads PTZ messages into a command and builds the notice that goes back. The code is checked
 * before the body is read, and the result is copied out only after the last check.
 */
#include "tools/tk-recorder/tk_ptz.h"

#include "tools/tk-recorder/tk_recorder.h"

namespace tk_recorder {

namespace {
uint32_t LoadLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace

bool IsPtzCode(const std::string& code) {
    if (code.size() != 3) return false;
    for (char ch : code)
        if (ch < '0' || ch > '9') return false;
    // Cannot throw: the code is exactly three digits by now.
    const int n = std::stoi(code);
    return n >= 501 && n <= 541;
}

bool DecodePtzCommand(const std::string& code, const std::vector<uint8_t>& body, TkPtzCommand* out) {
    if (!out || !IsPtzCode(code) || (body.size() != 4 && body.size() != 8)) return false;
    TkPtzCommand c;
    c.code = std::stoi(code);
    c.value = LoadLE32(body.data());
    if (body.size() == 8) {
        c.value2 = static_cast<int32_t>(LoadLE32(body.data() + 4));
        // Keeps -1 free to mean that no second value came, so a body ending in FF FF FF FF is
        // refused.
        if (c.value2 < 0) return false;
    }
    *out = c;
    return true;
}

bool DecodePtzCommand(const TkReceived& message, TkPtzCommand* out) {
    return DecodePtzCommand(message.code, message.body, out);
}

std::vector<uint8_t> BuildPtzNotice(int status, int speed) {
    std::vector<uint8_t> body(8, 0);
    // The sign stays within the one byte: a status of -1 goes out as FF 00 00 00.
    body[0] = static_cast<uint8_t>(static_cast<int8_t>(status));
    body[4] = static_cast<uint8_t>(static_cast<int8_t>(speed));
    return body;
}

}  // namespace tk_recorder
