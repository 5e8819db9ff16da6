// The simulated recorder's reader of the client's PTZ messages: the first
// three bytes are the code, the rest is the body.
#include "tools/tk-recorder/tk_ptz.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 4096) return 0;
    const std::string code(reinterpret_cast<const char*>(data), 3);
    const std::vector<uint8_t> body(data + 3, data + size);
    tk_recorder::TkPtzCommand c;
    if (tk_recorder::DecodePtzCommand(code, body, &c)) {
        if (c.code < 501 || c.code > 541) __builtin_trap();
        if (body.size() == 4 && c.value2 != -1) __builtin_trap();
        if (c.value2 < -1) __builtin_trap();
    }
    return 0;
}
