#pragma once
// The central view's part for the multi-window, on the library test host:
// it opens CJaskin on the host frame with the OSD items and the output map,
// keeps its copy of the nine layout words each WM_JASKIN_LAYOUT points to,
// hides the window on WM_JASKIN_CLOSED, and feeds the visible panes as the
// display worker does: for each pane its OSD record, then its picture.
//
// The program links the multi-window (the library, or its objects in tests).
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/tile_records/tile_records.h"
#include "testing/lib_host/host_frame.h"

class CJaskin;

namespace libhost {

// An output map of 36 panes of video (state 3) from tile `firstTile`, with
// OSD records that show every item: channel names, site names, status codes
// 0..5 in turn, dome and speaker icons on some panes.
tagMWindowInfo MakeOutputMap(int firstTile = 0);

// Moving I420 pictures: per pane a colour of its own and stripes that move
// with the frame number.
class CPictureSource {
public:
    CPictureSource(int width, int height);
    // The picture of `pane` at `frame` (valid until the next call for the pane).
    const uint8_t* Picture(int pane, int frame);
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }

private:
    int m_nWidth, m_nHeight;
    std::vector<uint8_t> m_pattern;  // luma of twice the width
    std::array<std::vector<uint8_t>, OUTPUT_PANE_COUNT> m_pictures;
};

class CJaskinHost {
public:
    // Answers the multi-window's messages that reach `frame`.
    explicit CJaskinHost(CHostFrame& frame);
    ~CJaskinHost();
    CJaskinHost(const CJaskinHost&) = delete;
    CJaskinHost& operator=(const CJaskinHost&) = delete;

    // GUI thread: makes the window on first use and shows it with the map.
    bool Open(const std::u16string& languageFile, const tagMWindowInfo& map, int osdItems = 127);
    CJaskin* Jaskin() { return m_pJaskin.get(); }
    bool IsOpen() const { return m_bOpen; }
    // The host's copy of the visibility map.
    std::array<uint32_t, 9> Layout() const;
    bool IsPaneVisible(int pane) const;

    // Any thread: one picture (and its OSD record first) for each visible
    // pane while the window is open; `recorded` marks played-back pictures
    // and their records, `time` their time.
    void FeedFrame(CPictureSource& source, int frame, bool recorded = false, long time = 0);
    // A worker that feeds a frame every `intervalMs` until StopFeeding.
    void StartFeeding(int width, int height, int intervalMs);
    void StopFeeding();

private:
    win::LRESULT OnMessage(const CHostFrame::Message& m);

    CHostFrame& m_frame;
    std::unique_ptr<CJaskin> m_pJaskin;
    std::atomic<bool> m_bOpen{false};
    tagMWindowInfo m_map{};
    mutable std::mutex m_layoutLock;
    std::array<uint32_t, 9> m_layout{};
    std::thread m_feeder;
    std::atomic<bool> m_bFeeding{false};
};

}  // namespace libhost
