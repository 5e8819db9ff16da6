/*
 * Encodes an I420 picture as JPEG and writes a JPEG to disk with a trailer behind it. The two
 * steps are separate: the caller passes the bytes and count from EncodeStillPicture on to
 * WriteStillFile. That one writes, flushes, reads the file back to find the end marker, and adds
 * the trailer through the same stream. Any failure after the file was created removes it.
 */
#include "common/still_file/still_file.h"

#include <cstdio>
#include <vector>

#include "common/jpeg_encoder/jpeg_encoder.h"

int StillSkippedLines(int height) { return height == 288 ? 2 : height == 576 ? 4 : 0; }

int EncodeStillPicture(const uint8_t* i420, int width, int height, const char* comment, uint8_t* out, size_t capacity,
                       int* encodedHeight) {
    if (!i420 || !out || width <= 0 || height <= 0) return 0;
    std::vector<uint8_t> context(static_cast<size_t>(JpegEncGetContextSize()));
    JpegEncInit(context.data(), comment);
    const auto w = static_cast<uint32_t>(width);
    const auto h = static_cast<uint32_t>(height);
    const auto skipped = static_cast<uint32_t>(StillSkippedLines(height));
    const uint8_t* y = i420 + size_t(skipped) * w;
    // Chroma has half the rows and half the width, so the skip is skipped / 2 rows of w / 2 bytes.
    // For 704 x 576 that is 2 * 352 = 704 = 4 * 704 / 4.
    const uint8_t* u = i420 + size_t(w) * h + size_t(skipped) * w / 4;
    const uint8_t* v = i420 + size_t(w) * h + size_t(w) * h / 4 + size_t(skipped) * w / 4;
    // 576 lines give 572, and 288 give 286.
    const uint32_t encoded = skipped ? (h - skipped) & ~1u : h;
    const tagYuvPicture picture{w, encoded, y, u, v, w, w / 2, w / 2};
    const int n = JpegEncEncode(context.data(), out, capacity, &picture);
    if (n <= 0) return 0;
    if (encodedHeight) *encodedHeight = static_cast<int>(encoded);
    return n;
}

namespace {

// Reads the written file back and writes the trailer behind its last
// end-of-image marker.
bool AppendTrailer(std::FILE* file, const tagJpegInfo& info) {
    // The position is at the end after the write, so a read without this seek would find nothing.
    if (std::fseek(file, 0, SEEK_SET) != 0) return false;
    std::vector<uint8_t> data;
    uint8_t chunk[65536];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) data.insert(data.end(), chunk, chunk + got);
    // fread returns 0 both at the end and on an error; ferror tells them apart. The size limit is
    // there because FindJpegEndMarker takes an int.
    if (std::ferror(file) || data.size() > size_t(INT32_MAX)) return false;
    const int end = FindJpegEndMarker(data.data(), static_cast<int>(data.size()));
    if (end <= 0) return false;  // no end-of-image marker: the trailer would land in the header
    const auto trailer = BuildJpegTrailer(data.data(), size_t(end) + 2, info);
    // The seek is also what C requires between reading and writing on one stream. The marker is 2
    // bytes long, so the trailer starts at end + 2.
    return std::fseek(file, end + 2, SEEK_SET) == 0 &&
           std::fwrite(trailer.data(), 1, trailer.size(), file) == trailer.size();
}

}  // namespace

int WriteStillFile(const std::string& path, const uint8_t* jpeg, size_t length, const tagJpegInfo& info) {
    std::FILE* file = std::fopen(path.c_str(), "w+b");
    if (!file) return STILL_CANNOT_CREATE;
    const bool ok = jpeg && length > 0 && std::fwrite(jpeg, 1, length, file) == length && std::fflush(file) == 0 &&
                    AppendTrailer(file, info);
    // fclose stands first so that the file is closed on failure too, and because buffered trailer
    // bytes may fail to be written only then. Removing comes after closing, as Windows does not
    // delete a file held open this way.
    if (std::fclose(file) != 0 || !ok) {
        std::remove(path.c_str());
        return STILL_CANNOT_WRITE;
    }
    return STILL_WRITTEN;
}
