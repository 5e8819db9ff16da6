#include "tavelo/core/exp_record_check.h"

#include "common/md5/md5.h"
#include "tavelo/core/crc16_arc.h"

#include <cstring>

namespace tavelo {

const char* ExpCheckResultText(ExpCheckResult r) {
    switch (r) {
    case ExpCheckResult::Passed: return "ok";
    case ExpCheckResult::NotChecked: return "unchecked";
    case ExpCheckResult::DigestMismatch: return "digest mismatch";
    case ExpCheckResult::CheckWordMismatch: return "check word mismatch";
    case ExpCheckResult::LinkBroken: return "link broken";
    case ExpCheckResult::Repeated: return "repeated audio, ignored";
    }
    return "?";
}

ExpCheckResult CheckExpRecordBytes(ExpCheckElement element, const ExpCheckedBytes& bytes,
                                   const uint8_t digest[kExpDigestSize], uint16_t checkWord) {
    if (element == ExpCheckElement::None) return ExpCheckResult::NotChecked;
    // The covered parts are run through one after the other, not joined.
    const bool withTrailer = bytes.trailer != nullptr;
    const size_t payloadSize = bytes.payload ? bytes.payloadSize : 0;
    if (element == ExpCheckElement::Digest) {
        MD5_CTX ctx;
        CMD5::Init(ctx);
        if (withTrailer) CMD5::Update(ctx, bytes.stored, kExpMaxRecordHeader);
        if (payloadSize) CMD5::Update(ctx, bytes.payload, payloadSize);
        if (withTrailer) CMD5::Update(ctx, bytes.trailer, kExpTrailerSize);
        uint8_t computed[kExpDigestSize];
        CMD5::Final(computed, ctx);
        return std::memcmp(computed, digest, kExpDigestSize) == 0 ? ExpCheckResult::Passed
                                                                  : ExpCheckResult::DigestMismatch;
    }
    uint16_t crc = 0;
    if (withTrailer) crc = Crc16Arc(crc, bytes.stored, kExpMaxRecordHeader);
    if (payloadSize) crc = Crc16Arc(crc, bytes.payload, payloadSize);
    if (withTrailer) crc = Crc16Arc(crc, bytes.trailer, kExpTrailerSize);
    return crc == checkWord ? ExpCheckResult::Passed : ExpCheckResult::CheckWordMismatch;
}

}  // namespace tavelo
