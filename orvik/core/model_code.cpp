#include "orvik/core/model_code.h"

#include <cstring>

#include "common/recorder_model/recorder_model.h"

namespace orvik {

namespace {

struct CodeName {
    MODEL_CODE code;
    const char* name;
};

// Code -> name, exact match on the whole word.
constexpr CodeName kNames[] = {
    {0x010401, "W259"},    {0x011F03, "W25X"},     {0x020201, "TK9853D"}, {0x020202, "TK9853F"}, {0x020801, "TK9881D"},
    {0x020802, "TK9881F"}, {0x021F01, "TK98XXD"},  {0x021F02, "TK98XXF"}, {0x021F03, "TK98XX"},  {0x040101, "TK6857D"},
    {0x040102, "TK6857F"}, {0x040201, "TK6853D"},  {0x040202, "TK6853F"}, {0x040801, "TK6881D"}, {0x040802, "TK6881F"},
    {0x041F01, "TK68XXD"}, {0x041F02, "TK68XXF"},  {0x041F03, "TK68XX"},  {0x080202, "TK7553"},  {0x080802, "TK7581"},
    {0x081F02, "TK7555"},  {0x090001, "W257"},     {0x100202, "TK2553"},  {0x100802, "TK2581"},  {0x101F02, "TK2555"},
    {0x200802, "TPS4535"}, {0x201002, "TPS4815"},  {0x201F02, "TPS4555"}, {0x400202, "TPM2535"}, {0x400802, "TPM2815"},
    {0x801001, "TPW3675"}, {0x1000101, "TPW9575"},
};

// Name -> code, searched in this order.
constexpr CodeName kCodes[] = {
    {0x011F03, "W25X"},    {0x010401, "W259"},     {0x090001, "W257"},     {0x021F03, "TK98XX"},
    {0x021F01, "TK98XXD"}, {0x020201, "TK9853D"},  {0x020201, "TK9853"},   {0x020801, "TK9881D"},
    {0x020801, "TK9881"},  {0x021F02, "TK98XXF"},  {0x020202, "TK9853F"},  {0x020802, "TK9881F"},
    {0x041F03, "TK68XX"},  {0x041F01, "TK68XXD"},  {0x040101, "TK6857D"},  {0x040101, "TK6857"},
    {0x040201, "TK6853D"}, {0x040201, "TK6853"},   {0x040801, "TK6881D"},  {0x040801, "TK6881"},
    {0x041F02, "TK68XXF"}, {0x040102, "TK6857F"},  {0x040202, "TK6853F"},  {0x040802, "TK6881F"},
    {0x081F02, "TK75XX"},  {0x080202, "TK7553D"},  {0x080202, "TK7553"},   {0x080802, "TK7581D"},
    {0x080802, "TK7581"},  {0x101F02, "TK25XX"},   {0x100202, "TK2553D"},  {0x100202, "TK2553"},
    {0x100802, "TK2581D"}, {0x100802, "TK2581"},   {0x201F02, "TPS4XXX"},  {0x201F02, "TPS4555"},
    {0x200802, "TPS4535"}, {0x201002, "TPS4815"},  {0x401F02, "TPM2XXX"},  {0x401F02, "TPM2555"},
    {0x400202, "TPM2535"}, {0x400802, "TPM2815"},  {0x801F01, "TPW3XXX"},  {0x801F01, "TPW3555"},
    {0x801001, "TPW3675"}, {0x1001F01, "TPW9XXX"}, {0x1001F01, "TPW9555"}, {0x1000101, "TPW9575"},
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == 32);
static_assert(sizeof(kCodes) / sizeof(kCodes[0]) == 48);

constexpr uint32_t ChannelByte(MODEL_CODE code) { return (code >> 8) & 0xFF; }
constexpr uint32_t FamilyByte(MODEL_CODE code) { return (code >> 16) & 0xFF; }

}  // namespace

int CModelCode::MakeModelCode(int modelIndex, int channelCount, int variant, MODEL_CODE* out) {
    const uint32_t family = zr_model::Traits(modelIndex).familyBit;
    if (family == 0) return 0;
    uint32_t channel = 0;
    switch (channelCount) {
    case 0: channel = 31; break;
    case 4: channel = 1; break;
    case 8:
    case 10: channel = 2; break;
    case 9: channel = 4; break;
    case 16:
    case 17:
    case 18: channel = 8; break;
    case 24: channel = 16; break;
    default: return 0;
    }
    uint32_t variantCode = 0;
    switch (variant) {
    case 0: variantCode = 3; break;
    case 1: variantCode = 1; break;
    case 2: variantCode = 2; break;
    default: return 0;
    }
    if (!out) return 0;
    *out = (family << 16) | (channel << 8) | variantCode;
    return 1;
}

int CModelCode::GetModelChannelCount(MODEL_CODE code) {
    switch (ChannelByte(code)) {
    case 1: return 4;
    case 2: return 8;
    case 4: return 9;
    case 16: return 24;
    case 8:
    case 31: {
        const uint32_t family = FamilyByte(code);
        return (family == 16 || family == 8) ? 18 : 16;
    }
    default: return -1;
    }
}

int CModelCode::GetModelVariantIndex(uint32_t variantByte) {
    switch (variantByte & 0xFF) {
    case 1: return 0;
    case 2: return 1;
    default: return -1;
    }
}

int CModelCode::GetModelFamilyClass(MODEL_CODE code) {
    switch (FamilyByte(code)) {
    case 1:
    case 2:
    case 32:
    case 64: return 1;
    case 4: return ChannelByte(code) == 1 ? 0 : 1;
    case 8:
    case 16:
    case 128: return 0;
    default: return -1;
    }
}

int CModelCode::ModelNameFromCode(MODEL_CODE code, char* out) {
    if (!out) return 0;
    for (const auto& row : kNames) {
        if (row.code != code) continue;
        std::strncpy(out, row.name, NAME_SIZE - 1);
        out[NAME_SIZE - 1] = 0;
        return 1;
    }
    return 0;
}

int CModelCode::ModelCodeFromName(const char* name, MODEL_CODE* out) {
    if (!name || !out) return 0;
    char key[NAME_SIZE] = {};
    for (int i = 0; i < NAME_SIZE - 1 && name[i]; ++i) {
        const char c = name[i];
        key[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    for (const auto& row : kCodes) {
        if (std::strcmp(row.name, key) != 0) continue;
        *out = row.code;
        return 1;
    }
    return 0;
}

int CModelCode::ModelNameFromParts(int modelIndex, int channelCount, int variant, char* out) {
    MODEL_CODE code = 0;
    return MakeModelCode(modelIndex, channelCount, variant, &code) && ModelNameFromCode(code, out) ? 1 : 0;
}

int CModelCode::IsModelNameCompatible(const char* nameA, const char* nameB) {
    MODEL_CODE a = 0, b = 0;
    if (!ModelCodeFromName(nameA, &a) || !ModelCodeFromName(nameB, &b)) return 0;
    const MODEL_CODE x = a & b;
    if ((x >> 16) == 0) return 0;
    if (ChannelByte(x) == 0) return 0;
    return (x & 0xFF) != 0 ? 1 : 0;
}

}  // namespace orvik
