/*
 * Holds one fixed table of recorder models and finds a row by the 8 name bytes stored in a file.
 * The lookup walks the table from the top and returns a pointer into it, so callers share the rows
 * and must not free them.
 */
#include "common/exp_model/exp_model.h"

#include <cstring>

namespace zr_exp {

namespace {
constexpr E_EXP_TIME_RULE kCounter = EXP_TIME_FRAME_COUNTER;
constexpr E_EXP_TIME_RULE kSeconds = EXP_TIME_SECONDS_MICROS;
}  // namespace

// The table is built on the first call and never changes, so row addresses stay valid until the
// program ends. Header size does not follow from the kind: wrapped H.264 rows occur with 48 and
// with 64.
const std::vector<ExpModel>& ExpModels() {
    //  name      kind                      BE     hdr rule      IP     noStd  info
    static const std::vector<ExpModel> models = {
        {"TWNS255", EXP_MODEL_MPEG4_PREFIXED, true, 48, kCounter, false, false, false},
        {"TK6855", EXP_MODEL_H264_WRAPPED, false, 48, kCounter, false, false, true},
        {"TK6857F", EXP_MODEL_H264_WRAPPED, false, 64, kCounter, false, false, true},
        {"TK9855F", EXP_MODEL_MPEG4_PREFIXED, true, 64, kCounter, false, false, true},
        {"TK2555", EXP_MODEL_H264, true, 64, kSeconds, true, false, true},
        {"TK9855", EXP_MODEL_MPEG4_PREFIXED, true, 48, kCounter, false, false, true},
        {"TK7555", EXP_MODEL_H264, true, 64, kSeconds, true, false, true},
        {"TPS4555", EXP_MODEL_H264, false, 64, kSeconds, false, false, true},
        {"TPM2555", EXP_MODEL_H264, false, 64, kSeconds, false, false, true},
        {"TPW3555", EXP_MODEL_H264, false, 64, kSeconds, false, true, true},
        {"TPW9555", EXP_MODEL_H264, false, 64, kSeconds, false, true, true},
        {"QM7455", EXP_MODEL_H264, true, 64, kSeconds, true, false, true},
        {"QM7355", EXP_MODEL_H264, true, 64, kSeconds, true, false, true},
        {"QM7855", EXP_MODEL_H264_WRAPPED, false, 48, kCounter, false, false, true},
    };
    return models;
}

const ExpModel* FindExpModel(const uint8_t name[8]) {
    for (const auto& m : ExpModels()) {
        uint8_t padded[8] = {};
        // Names may have at most 8 characters, the size of this buffer.
        std::memcpy(padded, m.name, std::strlen(m.name));
        // All 8 bytes count, so "TK9855" does not match a stored "TK9855F", whatever the row
        // order.
        if (std::memcmp(padded, name, 8) == 0) return &m;
    }
    return nullptr;
}

}  // namespace zr_exp
