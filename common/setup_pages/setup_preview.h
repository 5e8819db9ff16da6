#pragma once
// The preview picture of a setup page: the host's "ZRSetupMemMap" mapped
// read-only, the page's picture state, and the painting of the preview
// area (the camera's picture, or one of the three pictures of the working
// folder's Image folder).
#include "common/setup_entry/setup_messages.h"
#include "platform/win/kernel_object.h"
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

#include <QImage>
#include <QRect>

#include <cstddef>
#include <cstdint>
#include <vector>

class QPainter;

namespace ui {
class CDC;
}

namespace setup_pages {

// The picture a head describes.
struct FrameGeometry {
    int32_t width = 0;
    int32_t rows = 0;      // |height|
    bool topDown = false;  // negative height
};

// Whether a head read from a memory of `memorySize` bytes describes a
// picture that lies inside it: 0 < width <= 2592, 0 < |height| <= 1952 and
// a pixel byte count equal to width x |height| x 3 that fits after the head.
// A count of 0 is "no picture yet" and also false.
ZR_EXPORT bool CheckFrameHead(const tagSharedFrameHeader& head, size_t memorySize, FrameGeometry* out);

// What a paint of the preview area shows.
enum class PreviewShows {
    Picture,  // the camera's picture from the memory
    Waiting,  // "Image\displayback.bmp": video expected, no picture written yet
    Logo,     // "Image\logo.bmp": state 0
    Loss,     // "Image\Loss.bmp": any other state
    Nothing,  // the memory holds a head that fails the check
};

class ZR_EXPORT CSetupPreview {
public:
    CSetupPreview() = default;
    ~CSetupPreview();
    CSetupPreview(const CSetupPreview&) = delete;
    CSetupPreview& operator=(const CSetupPreview&) = delete;

    // Maps the named memory read-only, whole. FALSE (and no view: no picture
    // is ever drawn) when it cannot be opened or mapped.
    win::BOOL Open(const char* name = kSetupMemMapName);
    void Close();
    bool HasView() const { return m_pView != nullptr; }

    // The state of the page's current camera: 2 at construction and after
    // the page asked for another camera; else what WM_SETUP_PREVIEW_READY
    // last reported for it.
    int32_t GetState() const { return m_nState; }
    void SetState(int32_t state) { m_nState = state; }
    void OnCameraRequested() { m_nState = SETUP_PREVIEW_VIDEO; }

    // What Draw would show now.
    PreviewShows Shows() const;

    // Paints the preview into `target`: the picture stretched, or a fallback
    // picture stretched from its 320 x 240 source rectangle. The picture is
    // read in place; nothing is allocated once its size is known. Returns
    // what was painted (Nothing also for a missing fallback picture).
    PreviewShows Draw(QPainter& painter, const QRect& target);
    void Draw(ui::CDC& dc, const win::RECT& target);

private:
    // The memory's head, read once per paint (the host may be writing it).
    tagSharedFrameHeader ReadHead() const;
    const QImage& Fallback(PreviewShows shows);
    void DrawPicture(QPainter& painter, const QRect& target, const FrameGeometry& g);
    // Stretches the picture straight into the 32-bit image the painter draws
    // into, when the painter would only copy its pixels there (no transform,
    // clip, opacity or smoothing). False when it would do more.
    bool StretchIntoImage(QPainter& painter, const QRect& target, const FrameGeometry& g);

    win::HANDLE m_hMapping = nullptr;
    const uint8_t* m_pView = nullptr;
    size_t m_nViewSize = 0;
    int32_t m_nState = SETUP_PREVIEW_VIDEO;

    // The picture as an image over the view, remade when its size changes.
    QImage m_frame;
    FrameGeometry m_frameGeometry;
    // The nearest-pixel stretch of the picture to m_stretchSize: the byte
    // offset in a picture row of each target column's pixel, and the picture
    // row of each target row; remade when either size changes.
    std::vector<uint32_t> m_stretchColumns;
    std::vector<int32_t> m_stretchRows;
    QSize m_stretchSize;
    FrameGeometry m_stretchGeometry;
    // The fallback pictures, loaded at their first use (null when missing).
    QImage m_waiting, m_logo, m_loss;
    bool m_waitingLoaded = false, m_logoLoaded = false, m_lossLoaded = false;
};

}  // namespace setup_pages
