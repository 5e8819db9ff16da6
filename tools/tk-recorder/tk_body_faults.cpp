/*
 * Damages a finished reply body in one of three ways, chosen by the fault kind; a body too short
 * for the chosen damage comes back unchanged.
 */
#include "tools/tk-recorder/tk_body_faults.h"

#include <algorithm>

#include "platform/win/byte_order.h"

namespace tk_recorder {

namespace {

constexpr size_t kCountSize = 4;

}  // namespace

bool IsBodyFault(FaultKind kind) {
    return kind == FaultKind::CountBeyond || kind == FaultKind::CutRecord || kind == FaultKind::GarbageRecords;
}

std::vector<uint8_t> DamageBody(FaultKind kind, std::vector<uint8_t> body) {
    switch (kind) {
    case FaultKind::CountBeyond:
        if (body.size() >= kCountSize) win::StoreLE32(body.data(), win::LoadLE32(body.data()) + kCountBeyondExtra);
        break;
    case FaultKind::CutRecord:
        // The count word survives: a 6-byte body would shrink to 3, so the maximum holds it at 4.
        if (body.size() > kCountSize) body.resize(std::max(kCountSize, body.size() - kCutRecordBytes));
        break;
    case FaultKind::GarbageRecords: {
        // A fixed linear congruential sequence: the same junk every run.
        uint32_t x = 0x2545F491u;
        for (size_t i = kCountSize; i < body.size(); ++i) {
            x = x * 1664525u + 1013904223u;
            // The top byte is used because the low bits of such a sequence repeat after short
            // periods.
            body[i] = static_cast<uint8_t>(x >> 24);
        }
        break;
    }
    default: break;
    }
    return body;
}

}  // namespace tk_recorder
