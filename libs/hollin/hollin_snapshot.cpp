/*
 * Supplies the separate steps of keeping a snapshot: folder, space used, file name, picture copy
 * and strip slot. The functions do not call one another; the caller joins them and must check for
 * an empty folder, name or picture.
 */
#include "libs/hollin/hollin_snapshot.h"

#include "platform/win/win_paths.h"

#include <cstring>
#include <filesystem>

namespace hollin {

std::string MakeSnapshotFolder() {
    const std::string folder = win::ExportRootFolder() + "/Hollin";
    return win::CreateFolderPath(folder) ? folder : std::string();
}

uint64_t GetFolderSize(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    uint64_t total = 0;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        // Its own error code lets a file whose size cannot be read be skipped, while an error in
        // `ec` ends the walk with the total so far.
        std::error_code sizeError;
        if (it->is_regular_file(sizeError)) {
            const uintmax_t size = it->file_size(sizeError);
            if (!sizeError) total += size;
        }
    }
    return total;
}

QString SnapshotFileName(const win::SYSTEMTIME& t) {
    if (t.wYear > 9999 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 || t.wDay > 31 || t.wHour > 23 ||
        t.wMinute > 59 || t.wSecond > 59)
        return QString();
    return QString::asprintf("%04u%02u%02u%02u%02u%02u.jpg", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

QImage SnapshotPicture(const uint8_t* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0) return QImage();
    // Counted in 64 bits, so large sides cannot wrap; 720 x 576 x 3 = 1244160 just fits.
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 3 > kSnapshotBufferSize) return QImage();
    QImage image(width, height, QImage::Format_BGR888);
    // Rows are copied singly because QImage pads each to 4 bytes: 2 pixels take 6 bytes in the
    // source but 8 in the image.
    const size_t row = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y) std::memcpy(image.scanLine(y), pixels + row * y, row);
    return image;
}

// Totals 0 to 99 append to slots 0 to 99; total 100 gives slot 0 again, with `appended` false.
int CSnapshotRing::Next(bool* appended) {
    *appended = m_nTotal < kStripCapacity;
    return m_nTotal++ % kStripCapacity;
}

}  // namespace hollin
