#pragma once
// For the viewer's pace tests: a minute that the simulated recorder exports
// of its first camera, with sound, for each model of the export model table.
#include <cstdint>
#include <vector>

#include "common/exp_model/exp_model.h"
#include "tools/tk-recorder/tk_export.h"

namespace tk_recorder_test {

constexpr int64_t kMinuteStart = 1706702400;
constexpr int kMinuteSeconds = 60;

inline std::vector<uint8_t> MinuteExport(const char* model) {
    tk_recorder::TkExport cfg;
    cfg.model = model;
    cfg.records = 100000;  // the range ends first
    tk_recorder::TkExportMedia camera;
    camera.audioCodec = 13;
    return tk_recorder::BuildExportFile(cfg, camera, 0, kMinuteStart, kMinuteStart + kMinuteSeconds);
}

inline std::vector<const char*> ExportModelNames() {
    std::vector<const char*> names;
    for (const zr_exp::ExpModel& m : zr_exp::ExpModels()) names.push_back(m.name);
    return names;
}

}  // namespace tk_recorder_test
