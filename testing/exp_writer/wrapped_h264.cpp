#include "testing/exp_writer/wrapped_h264.h"

#include <algorithm>

#include "common/h264_syntax/h264_syntax.h"
#include "platform/win/byte_order.h"

namespace exp_writer {

std::vector<uint8_t> WrappedH264Picture(const std::vector<uint8_t>& stream, uint32_t counter) {
    const int32_t slice = zr_h264::FindH264Slice(stream.data(), int32_t(stream.size()));
    // The parameter sets and the slice's start code and header byte stay;
    // from there on every emulation-prevention byte leaves.
    const size_t keep = std::min(stream.size(), size_t(std::max(slice, 0)) + 4);
    std::vector<uint8_t> raw(stream.begin(), stream.begin() + long(keep));
    for (size_t i = raw.size(); i < stream.size(); ++i) {
        if (i >= 2 && stream[i] == 3 && stream[i - 1] == 0 && stream[i - 2] == 0 && i + 1 < stream.size() &&
            stream[i + 1] <= 3 && !(raw.size() >= 2 && raw[raw.size() - 1] == 0 && raw[raw.size() - 2] == 3))
            continue;
        raw.push_back(stream[i]);
    }
    // The wrapped frame is whole 4-byte words long: zero bytes pad it.
    const size_t total = (raw.size() + 8 + 3) & ~size_t(3);
    std::vector<uint8_t> out(8);
    win::StoreLE32(out.data(), uint32_t(total) * 4);
    win::StoreLE32(out.data() + 4, counter & 0xFFFFFF);
    out.insert(out.end(), raw.begin(), raw.end());
    out.resize(total, 0);
    return out;
}

}  // namespace exp_writer
