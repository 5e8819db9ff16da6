#include "testing/pipeline/recording_output.h"

namespace pipeline_doubles {

void CRecordingOutput::SetOsdInfo(int outputIndex, const tagOSDInfo* osd) {
    std::lock_guard<std::mutex> guard(m_lock);
    OutputCall call{OutputCall::Osd, outputIndex};
    if (osd) call.osdFlag6 = osd->zero[0];
    m_calls.push_back(call);
}

void CRecordingOutput::SetVideoData(int outputIndex, const uint8_t*, int width, int height, long frameTime,
                                    int recorded) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.push_back({OutputCall::Video, outputIndex, width, height, frameTime, recorded, 0});
}

std::vector<OutputCall> CRecordingOutput::Calls() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls;
}

}  // namespace pipeline_doubles
