#pragma once
// The recorder models of exported (.exp) files: for each stored model name
// the byte order of its words, the size of its record headers, whether an
// information block follows the head, and how the viewer times and shows
// its records. One table for the export writer, the converter and the viewer.
#include <cstdint>
#include <vector>

namespace zr_exp {

// Model kind as the viewer uses it; also the default codec of the records.
enum E_EXP_MODEL_KIND : uint32_t {
    EXP_MODEL_MPEG4_PREFIXED = 2,
    EXP_MODEL_H264_WRAPPED = 4,
    EXP_MODEL_H264 = 5,
};

enum E_EXP_TIME_RULE : uint32_t {
    EXP_TIME_FRAME_COUNTER = 0,
    EXP_TIME_SECONDS_MICROS = 1,
};

struct ExpModel {
    const char* name;
    E_EXP_MODEL_KIND kind;
    bool bigEndian;
    uint32_t headerSize;  // 48 or 64
    E_EXP_TIME_RULE timeRule;
    bool ipCameraChannels;  // channels are labelled as IP cameras
    bool standardHidden;    // the video standard is not shown
    bool hasInfo;           // false: no info block (records follow the head)
};

// The models in the order they are tested.
const std::vector<ExpModel>& ExpModels();
// The row whose name equals the 8 stored bytes (NUL-padded), or null.
const ExpModel* FindExpModel(const uint8_t name[8]);

}  // namespace zr_exp
