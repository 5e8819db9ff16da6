#include "tavelo/core/exp_record_check.h"

#include "common/md5/md5.h"
#include "tavelo/core/crc16_arc.h"

#include <cstring>
#include <vector>

namespace tavelo {

const char* ExpCheckResultText(ExpCheckResult r) {
    switch (r) {
        case ExpCheckResult::Passed: return "ok";
        case ExpCheckResult::NotChecked: return "unchecked";
        case ExpCheckResult::DigestMismatch: return "digest mismatch";
        case ExpCheckResult::CheckWordMismatch: return "check word mismatch";
        case ExpCheckResult::LinkBroken: return "link broken";
    }
    return "?";
}

ExpCheckResult CheckExpRecordBytes(ExpCheckElement element, const ExpCheckedBytes& bytes,
                                   const uint8_t digest[kExpDigestSize], uint16_t checkWord) {
    if (element == ExpCheckElement::None) return ExpCheckResult::NotChecked;
    std::vector<uint8_t> joined;
    const uint8_t* covered = bytes.payload;
    size_t size = bytes.payloadSize;
    if (bytes.trailer) {
        joined.reserve(kExpMaxRecordHeader + bytes.payloadSize + kExpTrailerSize);
        joined.insert(joined.end(), bytes.stored, bytes.stored + kExpMaxRecordHeader);
        if (bytes.payloadSize) joined.insert(joined.end(), bytes.payload, bytes.payload + bytes.payloadSize);
        joined.insert(joined.end(), bytes.trailer, bytes.trailer + kExpTrailerSize);
        covered = joined.data();
        size = joined.size();
    }
    if (element == ExpCheckElement::Digest) {
        const auto computed = g_md5.Digest(covered, size);
        return std::memcmp(computed.data(), digest, kExpDigestSize) == 0 ? ExpCheckResult::Passed
                                                                         : ExpCheckResult::DigestMismatch;
    }
    return Crc16Arc(0, covered, size) == checkWord ? ExpCheckResult::Passed : ExpCheckResult::CheckWordMismatch;
}

}  // namespace tavelo
