// The e-map window's live-picture panel (timer 1) and its snapshots.
#include "libs/hollin/hollin_manager_dialog.h"

#include "libs/hollin/hollin_live_picture.h"
#include "libs/hollin/hollin_tree.h"
#include "platform/win/shared_memory.h"
#include "platform/win/win_paths.h"

#include <QPainter>

#include <cstring>

namespace hollin {

// Maps the whole section read-only, since a length of 0 means up to its end. If either step fails,
// all three members end up empty, and OnDraw then returns at once because m_pLiveView is null.
void CHollinManagerDialog::OpenLiveMemory() {
    m_hLiveMemory = win::OpenFileMapping(win::FILE_MAP_READ, FALSE, m_liveMemoryName.c_str());
    if (!m_hLiveMemory) return;
    m_pLiveView = static_cast<const uint8_t*>(win::MapViewOfFile(m_hLiveMemory, win::FILE_MAP_READ, 0, 0, 0));
    m_nLiveSize = static_cast<size_t>(win::GetFileMappingSize(m_hLiveMemory));
    if (!m_pLiveView) CloseLiveMemory();
}

// Copes with a half-finished open, where there is a handle but no view. Each member is reset after
// its release, so a second call does nothing.
void CHollinManagerDialog::CloseLiveMemory() {
    if (m_pLiveView) win::UnmapViewOfFile(m_pLiveView);
    m_pLiveView = nullptr;
    m_nLiveSize = 0;
    if (m_hLiveMemory) win::CloseHandle(m_hLiveMemory);
    m_hLiveMemory = nullptr;
}

// Reads the file again on each call. A larger picture is cropped, not scaled: of a 640x480 file
// only the top-left 320x240 is kept. A file that can't be read gives a null image, which callers
// must test.
QImage CHollinManagerDialog::FilePicture(const char* name) const {
    const std::string path = win::ResolvePath(std::string("Image\\") + name);
    QImage image(QString::fromStdString(path), "BMP");
    return image.isNull() ? image : image.copy(0, 0, std::min(320, image.width()), std::min(240, image.height()));
}

void CHollinManagerDialog::OnDraw() {
    if (!m_pLiveView || !m_live.GetSafeHwnd()) return;
    ui::RECT client{};
    m_live.GetClientRect(&client);
    if (client.right <= 0 || client.bottom <= 0) return;
    // The picture is composed off screen and handed over in one piece. Because the frame starts
    // black, a missing BMP file simply leaves a black panel.
    QImage frame(client.right, client.bottom, QImage::Format_RGB32);
    frame.fill(Qt::black);
    QPainter p(&frame);
    const QRect whole(0, 0, client.right, client.bottom);
    if (m_nPictureState == HOLLIN_PICTURE_LOGO || m_nPictureState == HOLLIN_PICTURE_VIDEO_LOSS) {
        const QImage file = FilePicture(m_nPictureState == HOLLIN_PICTURE_LOGO ? "logo.bmp" : "Loss.bmp");
        if (!file.isNull()) p.drawImage(whole, file);
    } else {
        QImage picture;
        if (ReadSharedPicture(m_pLiveView, m_nLiveSize, &picture) == SharedPictureState::Picture) {
            p.drawImage(whole, picture);
            QString camera, site;
            if (m_tree)
                if (const HOLLIN_SITE_ENTRY* entry = FindLastSiteByIndex(*m_tree, m_nLiveSite)) {
                    site = QString::fromStdU16String(std::u16string(SiteName(*entry)));
                    // RequestLive stores camera - 1, so a request for camera 0 leaves -1 here. The
                    // camera title then stays empty while the site name is still shown.
                    if (m_nLiveCamera >= 0 && m_nLiveCamera < HOLLIN_CAMERAS_USED) {
                        const char* t = entry->Camera[m_nLiveCamera].szTitle;
                        // The length is capped at 32 because a title that fills its array need not
                        // end in a zero.
                        camera = QString::fromUtf8(t, static_cast<qsizetype>(strnlen(t, 32)));
                    }
                }
            DrawOsd(p, client.right, client.bottom, camera, site);
        } else {
            const QImage file = FilePicture("NoSignal.bmp");
            if (!file.isNull()) p.drawImage(whole, file);
        }
    }
    // The painter must let go of the frame before the frame is moved away.
    p.end();
    m_live.SetFrame(std::move(frame));
}

// Returns 0 only when the picture is refused at the start. A file that is not saved, for whatever
// reason, still gets its place in the strip and a result of 1.
int CHollinManagerDialog::DrawImage(const uint8_t* pixels, int width, int height, const win::SYSTEMTIME& time,
                                    const QString& name) {
    QImage picture = SnapshotPicture(pixels, width, height);
    if (picture.isNull() || m_pictureBuffer.size() < kSnapshotBufferSize) return 0;
    std::memcpy(m_pictureBuffer.data(), pixels, static_cast<size_t>(width) * height * 3);
    const QString file = SnapshotFileName(time);
    // The limit is in units of 1048576 bytes and is multiplied in 64 bits, as 4096 would already
    // overflow 32. The folder is measured before saving, so the last file may take it past the
    // limit, and a limit of 0 saves nothing.
    if (!file.isEmpty() && !m_snapshotFolder.empty() &&
        GetFolderSize(m_snapshotFolder) < uint64_t{m_settings.GetMaxFolderSize()} * 1048576u)
        picture.save(QString::fromStdString(m_snapshotFolder) + "/" + file, "JPG");
    // The strip's picture: scaled, with the name and the time written on it.
    if (!m_stripImages.IsCreated()) {
        ui::RECT strip{};
        m_strip.GetClientRect(&strip);
        const int h = std::max(30, strip.bottom - 30);
        // A strip 130 pixels high gives h = 100 and pictures of 130x100. The size is fixed at the
        // first snapshot, because every image in the list must share it.
        m_stripPicture = QSize(static_cast<int>(h * 1.3), h);
        m_stripImages.Create(m_stripPicture.width(), m_stripPicture.height(), ui::ILC_COLOR24, 0, kStripCapacity);
        m_strip.SetImageList(&m_stripImages, ui::LVSIL_NORMAL);
    }
    QImage shown = picture.scaled(m_stripPicture, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_RGB32);
    QPainter p(&shown);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // The y value is the text's baseline, hence the 12 pixels of font height added to the margin.
    p.drawText(2, 2 + 12, name.left(63));
    p.drawText(2, m_stripPicture.height() - 22 + 12,
               QString::asprintf("%04u.%02u.%02u %02u:%02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour,
                                 time.wMinute, time.wSecond));
    p.end();
    bool appended = false;
    const int slot = m_ring.Next(&appended);
    if (appended) {
        const int image = m_stripImages.Add(shown, ui::CLR_NONE);
        m_strip.InsertItem(m_strip.GetItemCount(), QString(), image);
    } else {
        // The slot serves as both image index and item index. That holds because appending adds
        // one of each, and OnResetImageList empties items, images and ring together.
        m_stripImages.Replace(slot, shown, ui::CLR_NONE);
        m_strip.SetItemState(slot, ui::LVIS_SELECTED | ui::LVIS_FOCUSED, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
        m_strip.RedrawItems(slot, slot);
    }
    return 1;
}

// The image list itself stays created, so later snapshots keep the size measured for the first
// one.
void CHollinManagerDialog::OnResetImageList() {
    m_strip.DeleteAllItems();
    while (m_stripImages.GetImageCount() > 0) m_stripImages.Remove(0);
    m_ring.Reset();
}

}  // namespace hollin
