#include "common/setup_pages/setup_preview.h"

#include "platform/ui/dc.h"
#include "platform/win/shared_memory.h"
#include "platform/win/win_paths.h"

#include <QPainter>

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

}  // namespace

bool CheckFrameHead(const tagSharedFrameHeader& head, size_t memorySize, FrameGeometry* out) {
    if (head.dwPixelBytes == 0 || head.nWidth <= 0 || head.nWidth > kSharedFrameMaxWidth) return false;
    if (head.nHeight == 0 || head.nHeight < -kSharedFrameMaxHeight || head.nHeight > kSharedFrameMaxHeight) return false;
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
    void* view = size >= sizeof(tagSharedFrameHeader) ? win::MapViewOfFile(mapping, win::FILE_MAP_READ, 0, 0, 0) : nullptr;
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

}  // namespace setup_pages
