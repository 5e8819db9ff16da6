#pragma once
// Snapshots of the e-map window: a picture handed in by the caller is saved
// as JPEG into the snapshot folder while the folder stays under its size
// limit, and goes into the snapshot strip, which keeps the newest 100.
#include "platform/win/win_types.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <string>

namespace hollin {

// The picture buffer's size: a 720 x 576 picture at 3 bytes a pixel.
constexpr size_t kSnapshotBufferSize = 1244160;
constexpr int kStripCapacity = 100;

// "<export root>/Hollin", made when missing; empty when it cannot be made.
std::string MakeSnapshotFolder();
// The bytes of all files below `folder`, sub-folders included.
uint64_t GetFolderSize(const std::string& folder);
// "YYYYMMDDhhmmss.jpg"; empty for a time whose fields are out of range.
QString SnapshotFileName(const win::SYSTEMTIME& time);
// The 24-bit top-down picture of width x height at `pixels` (its rows
// packed, blue-green-red), copied; null when it is missing, empty or
// larger than the picture buffer.
QImage SnapshotPicture(const uint8_t* pixels, int width, int height);

// Where the strip's pictures go: appended up to the capacity, then each
// new one replaces the oldest.
class CSnapshotRing {
public:
    // The strip slot of the next picture and whether it is a new one.
    int Next(bool* appended);
    void Reset() { m_nTotal = 0; }
    int Count() const { return m_nTotal < kStripCapacity ? m_nTotal : kStripCapacity; }

private:
    int m_nTotal = 0;
};

}  // namespace hollin
