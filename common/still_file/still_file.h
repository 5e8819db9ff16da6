#pragma once
// Exported stills as both programs write them: a planar 4:2:0 picture
// encoded as a baseline JPEG (pictures of 288 and 576 lines lose their first
// 2 and 4 lines, and the height is kept even), written to a file made anew,
// and the trailer appended behind the file's last end-of-image marker.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/jpeg_trailer/jpeg_trailer.h"

// Lines left out at the top of a picture of `height` lines.
int StillSkippedLines(int height);

// Encodes the I420 picture (Y of width x height, U and V of a quarter of it
// behind it) with `comment` in its comment segment. The byte count, or 0
// when it cannot be encoded or does not fit `capacity`; the height encoded
// in `encodedHeight` when given.
int EncodeStillPicture(const uint8_t* i420, int width, int height, const char* comment, uint8_t* out, size_t capacity,
                       int* encodedHeight = nullptr);

// Results of WriteStillFile.
enum E_STILL_WRITE : int { STILL_WRITTEN = 0, STILL_CANNOT_CREATE = 1, STILL_CANNOT_WRITE = 2 };

// Writes the JPEG to `path`, then reads the file back and appends the
// trailer (the MD5 of the bytes up to and including the last end-of-image
// marker, and `info`) behind that marker. A file that cannot be written or
// completed is removed, so no still without its trailer is left.
int WriteStillFile(const std::string& path, const uint8_t* jpeg, size_t length, const tagJpegInfo& info);
