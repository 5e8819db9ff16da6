#pragma once
// The check of one exported record against its digest or check word, on the
// record's bytes as the recorder stored them. The file reader uses it for
// .exp records; the same rule checks the raw records that AVI exports carry
// in their metadata blocks and frame prefixes.
#include "tavelo/core/exp_format.h"

#include <cstddef>
#include <cstdint>

namespace tavelo {

enum class ExpCheckResult {
    Passed,
    NotChecked,  // the record carries no check element
    DigestMismatch,
    CheckWordMismatch,
    LinkBroken,  // the trailer does not continue its stream's chain
    Repeated,    // a repeated audio record: readers ignore it, unchecked
};

const char* ExpCheckResultText(ExpCheckResult r);

// What a check covers: with a trailer (versions 4 and 5) the stored 64-byte
// header, the payload and the trailer; without one the payload alone.
struct ExpCheckedBytes {
    const uint8_t* stored = nullptr;  // 64 bytes, only read with a trailer
    const uint8_t* payload = nullptr;
    size_t payloadSize = 0;
    const uint8_t* trailer = nullptr;  // kExpTrailerSize bytes, or null
};

// Compares the MD5 (digest) or CRC-16/ARC (check word, host order) of the
// covered bytes with the stored value; no link chain is followed here.
ExpCheckResult CheckExpRecordBytes(ExpCheckElement element, const ExpCheckedBytes& bytes,
                                   const uint8_t digest[kExpDigestSize], uint16_t checkWord);

}  // namespace tavelo
