#pragma once
// Packed recorder model codes: variant in bits 0-7, channel code in bits
// 8-15, one family bit in bits 16-24. Codes match when their AND keeps a
// family, a channel and a variant bit. Stateless: every operation works on
// its arguments and two fixed name tables only.
#include <cstdint>

namespace orvik {

using MODEL_CODE = uint32_t;

class CModelCode {
public:
    // Names are 8-byte ANSI buffers: at most 7 characters and a zero.
    static constexpr int NAME_SIZE = 8;

    // 1 and the packed code for a model index 0..9 (not 8), a channel count
    // of the table (0 = any) and a variant 0 (either), 1 or 2; else 0 with
    // out untouched.
    static int MakeModelCode(int modelIndex, int channelCount, int variant, MODEL_CODE* out);
    // Channel count of a code; -1 for an unknown channel code.
    static int GetModelChannelCount(MODEL_CODE code);
    // 0 for variant code 1, 1 for 2, -1 otherwise.
    static int GetModelVariantIndex(uint32_t variantByte);
    // 1, 0, or -1 for a family byte that names no single family.
    static int GetModelFamilyClass(MODEL_CODE code);
    // 1 and the name of the code's row; 0 with out untouched when none.
    static int ModelNameFromCode(MODEL_CODE code, char* out);
    // 1 and the code of the name (first 7 characters, upper-cased); 0 with
    // out untouched for a name not in the table.
    static int ModelCodeFromName(const char* name, MODEL_CODE* out);
    static int ModelNameFromParts(int modelIndex, int channelCount, int variant, char* out);
    // 1 when both names are known and their codes share a family, a channel
    // code and a variant.
    static int IsModelNameCompatible(const char* nameA, const char* nameB);
};

}  // namespace orvik
