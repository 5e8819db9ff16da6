// Veltro protocol messages from clients: the command line, the key=value
// grammar, its numbers and the channel lists.
#include "nssvr/veltro_message.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

bool Inside(std::string_view part, std::string_view whole) {
    return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

void Check(const brask::VeltroMessage& m, std::string_view text) {
    if (!Inside(m.Command(), text) || m.ParamCount() < 0 || m.ParamCount() > brask::VeltroMessage::kMaxParams)
        __builtin_trap();
    for (int i = 0; i < m.ParamCount(); ++i) {
        const brask::VeltroParam& p = m.Param(i);
        if (!Inside(p.key, text) || !Inside(p.value, text)) __builtin_trap();
        (void)m.Decimal(p.key);
        (void)m.Hex(p.key);
        (void)brask::ValidTransferName(p.value);
    }
    for (int channels : {-1, 0, 1, 16, 64}) {
        std::vector<brask::STREAM_CHLIST_ENTRY> list;
        brask::ParseChannelList(m, channels, &list);
        if (list.size() > size_t(channels > 0 ? channels : 0) * brask::STREAM_KIND_COUNT) __builtin_trap();
        for (const auto& e : list)
            if (e.channel >= channels) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy so that a read past the message shows.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view text(bytes);
    brask::VeltroMessage m;
    (void)m.Parse(text);
    Check(m, text);
    brask::VeltroMessage fields;
    (void)fields.ParseFields(text);
    Check(fields, text);
    int64_t d;
    uint64_t h;
    (void)brask::ParseVeltroDecimal(text, &d);
    (void)brask::ParseVeltroHex(text, &h);
    return 0;
}
