#include "common/setup_pages/setup_preview.h"

#include "platform/ui/dc.h"
#include "platform/win/shared_memory.h"
#include "platform/win/win_paths.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace setup_pages {

namespace {

// The fallback pictures are drawn from this source rectangle.
constexpr QRect kFallbackSource(0, 0, 320, 240);

QImage LoadWorkingFolderImage(const char* windowsPath) {
    const auto path = win::FindPathNoCase(win::MapWindowsPath(windowsPath));
    QImage image;
    if (path && image.load(QString::fromStdString(*path))) return image;
    return QImage();
}

// The source index of every target index of a nearest-pixel stretch of
// `source` pixels over `target`, picked as QPainter's scaled drawing picks
// them: from the first target pixel's centre in 16.16 fixed-point steps,
// rounded down (an exact half falls to the lower pixel).
template <typename T>
void NearestIndices(int source, int target, int scale, std::vector<T>& out) {
    out.resize(static_cast<size_t>(target));
    const auto step = static_cast<uint32_t>(65536.0 * source / target);
    const int64_t first = static_cast<int64_t>(std::ceil(0.5 * step)) - 1;
    for (int i = 0; i < target; ++i)
        out[static_cast<size_t>(i)] =
            static_cast<T>(std::min<int64_t>((first + int64_t{i} * step) >> 16, source - 1) * scale);
}

}  // namespace

bool CheckFrameHead(const tagSharedFrameHeader& head, size_t memorySize, FrameGeometry* out) {
    if (head.dwPixelBytes == 0 || head.nWidth <= 0 || head.nWidth > kSharedFrameMaxWidth) return false;
    if (head.nHeight == 0 || head.nHeight < -kSharedFrameMaxHeight || head.nHeight > kSharedFrameMaxHeight)
        return false;
    const int32_t rows = head.nHeight < 0 ? -head.nHeight : head.nHeight;
    const uint64_t bytes = uint64_t{static_cast<uint32_t>(head.nWidth)} * static_cast<uint32_t>(rows) * 3;
    if (bytes != head.dwPixelBytes) return false;
    if (memorySize < sizeof(tagSharedFrameHeader) || bytes > memorySize - sizeof(tagSharedFrameHeader)) return false;
    if (out) *out = FrameGeometry{head.nWidth, rows, head.nHeight < 0};
    return true;
}

CSetupPreview::~CSetupPreview() { Close(); }

win::BOOL CSetupPreview::Open(const char* name) {
    Close();
    win::HANDLE mapping = win::OpenFileMapping(win::FILE_MAP_READ, FALSE, name);
    if (!mapping) return FALSE;
    const uint64_t size = win::GetFileMappingSize(mapping);
    void* view =
        size >= sizeof(tagSharedFrameHeader) ? win::MapViewOfFile(mapping, win::FILE_MAP_READ, 0, 0, 0) : nullptr;
    if (!view) {
        win::CloseHandle(mapping);
        return FALSE;
    }
    m_hMapping = mapping;
    m_pView = static_cast<const uint8_t*>(view);
    m_nViewSize = static_cast<size_t>(size);
    return TRUE;
}

void CSetupPreview::Close() {
    m_frame = QImage();
    m_frameGeometry = FrameGeometry{};
    if (m_pView) win::UnmapViewOfFile(m_pView);
    if (m_hMapping) win::CloseHandle(m_hMapping);
    m_pView = nullptr;
    m_hMapping = nullptr;
    m_nViewSize = 0;
}

tagSharedFrameHeader CSetupPreview::ReadHead() const {
    tagSharedFrameHeader head{};
    if (m_pView) std::memcpy(&head, m_pView, sizeof head);
    return head;
}

PreviewShows CSetupPreview::Shows() const {
    if (m_nState == SETUP_PREVIEW_NONE) return PreviewShows::Logo;
    if (m_nState != SETUP_PREVIEW_VIDEO) return PreviewShows::Loss;
    const tagSharedFrameHeader head = ReadHead();
    if (head.dwPixelBytes == 0) return PreviewShows::Waiting;
    return CheckFrameHead(head, m_nViewSize, nullptr) ? PreviewShows::Picture : PreviewShows::Nothing;
}

const QImage& CSetupPreview::Fallback(PreviewShows shows) {
    struct Slot {
        QImage* image;
        bool* loaded;
        const char* path;
    };
    const Slot slot = shows == PreviewShows::Waiting ? Slot{&m_waiting, &m_waitingLoaded, "Image\\displayback.bmp"}
                      : shows == PreviewShows::Logo  ? Slot{&m_logo, &m_logoLoaded, "Image\\logo.bmp"}
                                                     : Slot{&m_loss, &m_lossLoaded, "Image\\Loss.bmp"};
    if (!*slot.loaded) {
        *slot.image = LoadWorkingFolderImage(slot.path);
        *slot.loaded = true;
    }
    return *slot.image;
}

void CSetupPreview::DrawPicture(QPainter& painter, const QRect& target, const FrameGeometry& g) {
    if (m_frame.isNull() || g.width != m_frameGeometry.width || g.rows != m_frameGeometry.rows) {
        // Packed rows of width x 3 bytes, blue-green-red, read in place.
        m_frame = QImage(m_pView + sizeof(tagSharedFrameHeader), g.width, g.rows, g.width * 3, QImage::Format_BGR888);
        m_frameGeometry = g;
    }
    if (StretchIntoImage(painter, target, g)) return;
    if (g.topDown) {
        painter.drawImage(target, m_frame);
        return;
    }
    // Bottom-up rows: the first row in memory is the picture's last.
    painter.save();
    painter.translate(target.left(), target.top() + target.height());
    painter.scale(1, -1);
    painter.drawImage(QRect(0, 0, target.width(), target.height()), m_frame);
    painter.restore();
}

PreviewShows CSetupPreview::Draw(QPainter& painter, const QRect& target) {
    if (target.isEmpty()) return PreviewShows::Nothing;
    const PreviewShows shows = Shows();
    if (shows == PreviewShows::Nothing) return shows;
    if (shows == PreviewShows::Picture) {
        FrameGeometry g;
        // Checked again on the same copy of the head that the drawing uses.
        if (!CheckFrameHead(ReadHead(), m_nViewSize, &g)) return PreviewShows::Nothing;
        DrawPicture(painter, target, g);
        return shows;
    }
    const QImage& image = Fallback(shows);
    if (image.isNull()) return PreviewShows::Nothing;
    painter.drawImage(target, image, kFallbackSource);
    return shows;
}

void CSetupPreview::Draw(ui::CDC& dc, const win::RECT& target) {
    if (QPainter* painter = dc.GetPainter(); painter && dc.IsValid())
        Draw(*painter, QRect(target.left, target.top, target.right - target.left, target.bottom - target.top));
}

// QPainter would convert the whole 24-bit picture to 32 bits before picking
// the pixels the area shows; this reads only those, once each.
bool CSetupPreview::StretchIntoImage(QPainter& painter, const QRect& target, const FrameGeometry& g) {
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image) return false;
    auto* image = static_cast<QImage*>(device);
    const QPainter::CompositionMode mode = painter.compositionMode();
    if (image->format() != QImage::Format_RGB32 || !image->rect().contains(target) ||
        painter.combinedTransform().type() != QTransform::TxNone || painter.hasClipping() || painter.opacity() != 1.0 ||
        painter.testRenderHint(QPainter::SmoothPixmapTransform) ||
        (mode != QPainter::CompositionMode_SourceOver && mode != QPainter::CompositionMode_Source))
        return false;
    if (m_stretchSize != target.size() || m_stretchGeometry.width != g.width || m_stretchGeometry.rows != g.rows) {
        NearestIndices(g.width, target.width(), 3, m_stretchColumns);
        NearestIndices(g.rows, target.height(), 1, m_stretchRows);
        m_stretchSize = target.size();
        m_stretchGeometry = g;
    }
    const uint8_t* const pixels = m_pView + sizeof(tagSharedFrameHeader);
    const size_t rowBytes = static_cast<size_t>(g.width) * 3;
    const int width = target.width(), height = target.height();
    // Columns whose pixel is not the last of its row take four bytes at once
    // (the fourth is the next pixel's); the last pixel of the picture may end
    // the memory.
    const int wide = static_cast<int>(std::lower_bound(m_stretchColumns.begin(), m_stretchColumns.end(), rowBytes - 3) -
                                      m_stretchColumns.begin());
    const uint32_t* const columns = m_stretchColumns.data();
    // Written in place: the buffer the painter draws into (never shared while
    // it paints, so bits() copies nothing).
    uint8_t* const lines = image->bits() + static_cast<ptrdiff_t>(target.top()) * image->bytesPerLine();
    for (int y = 0; y < height; ++y) {
        // Bottom-up rows: the picture's first row is the last in memory, and
        // the rows are picked from the memory's end as a flipped stretch does.
        const int row = m_stretchRows[static_cast<size_t>(g.topDown ? y : height - 1 - y)];
        const uint8_t* const from = pixels + static_cast<size_t>(row) * rowBytes;
        auto* const to =
            reinterpret_cast<QRgb*>(lines + static_cast<ptrdiff_t>(y) * image->bytesPerLine()) + target.left();
        for (int x = 0; x < wide; ++x) {
            uint32_t bgr;
            std::memcpy(&bgr, from + columns[x], sizeof bgr);
            to[x] = 0xFF000000u | bgr;
        }
        for (int x = wide; x < width; ++x) {
            const uint8_t* p = from + columns[x];
            to[x] = qRgb(p[2], p[1], p[0]);
        }
    }
    return true;
}

}  // namespace setup_pages
