#pragma once
// A multi-window output for tests: records every call it gets.
#include <cstdint>
#include <mutex>
#include <vector>

#include "orvik/media/pipeline/multi_window_output.h"

namespace pipeline_doubles {

struct OutputCall {
    enum Kind { Osd, Video } kind;
    int outputIndex;
    int width = 0;
    int height = 0;
    long frameTime = 0;
    int recorded = 0;
    uint8_t osdFlag6 = 0;  // the OSD record's repeated-hour byte
};

class CRecordingOutput : public orvik::IMultiWindowOutput {
public:
    void SetOsdInfo(int outputIndex, const tagOSDInfo* osd) override;
    void SetVideoData(int outputIndex, const uint8_t* picture, int width, int height, long frameTime,
                      int recorded) override;
    std::vector<OutputCall> Calls() const;

private:
    mutable std::mutex m_lock;
    std::vector<OutputCall> m_calls;
};

}  // namespace pipeline_doubles
