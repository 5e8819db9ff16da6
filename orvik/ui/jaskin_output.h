#pragma once
// The video manager's multi-window output on the view's CJaskin: pictures
// and OSD records go to the multi-window while it is open. The video
// manager's worker calls it; the view sets and clears the target on the GUI
// thread.
#include <atomic>

#include "libs/jaskin/jaskin.h"
#include "orvik/media/pipeline/multi_window_output.h"

namespace orvik {

class CJaskinOutput : public IMultiWindowOutput {
public:
    // Null: the pictures go nowhere.
    void SetTarget(CJaskin* jaskin) { m_pJaskin.store(jaskin); }
    void SetOsdInfo(int outputIndex, const tagOSDInfo* osd) override {
        if (CJaskin* jaskin = m_pJaskin.load(); jaskin && osd) jaskin->SetOsdInfo(outputIndex, osd);
    }
    void SetVideoData(int outputIndex, const uint8_t* picture, int width, int height, long frameTime,
                      int recorded) override {
        if (CJaskin* jaskin = m_pJaskin.load(); jaskin && picture)
            jaskin->SetVideoData(outputIndex, picture, width, height, frameTime, recorded);
    }

private:
    std::atomic<CJaskin*> m_pJaskin{nullptr};
};

}  // namespace orvik
