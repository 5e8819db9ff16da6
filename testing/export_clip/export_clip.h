#pragma once
// Exported AVI clips for the player plug-ins' tests, benchmarks and demo:
// synthetic video encoded at test time and written by the export library's
// AVI writer, with the metadata block (camera title, recorder time and time
// zone) in every frame, and optionally a tone; or with the private stream
// codes of the older recorders (TKV1 to TKV4) and their sample headers.
#include <cstdint>
#include <filesystem>
#include <string>

#include "testing/media/test_media.h"

namespace export_clip {

struct ClipOptions {
    test_media::VideoCodec codec = test_media::VideoCodec::H264;  // H264, Mpeg4 or Mjpeg
    int width = 352;
    int height = 240;
    int frames = 24;
    int gop = 12;
    const char* title = "Gate 4";
    uint32_t firstTime = 1700000000;  // recorder time of the first frame, UTC
    int32_t utcOffsetMinutes = 0;     // of the recorder's zone (no daylight time)
    bool tone = false;                // a 440 Hz tone beside the pictures (16-bit PCM at 8000 Hz)
    // 1-4: the private code TKV1-TKV4 in place of H264, FMP4 or MJPG, as the
    // recorders of that kind send their frames: TKV1 MPEG-4 pictures of
    // 352 x 240 or 288 in groups of one sub-picture, TKV2 H.264 in its
    // 8-byte wrapper, TKV3 and TKV4 any of the three codecs (H.264 only in
    // the classic form). No tone.
    int privateCode = 0;
    // The converter kind of the standard codes' records (their codec word):
    // 3, or 4 as the TPS4555-type recorders export.
    int converterKind = 3;
    // The classic form of TKV1-TKV3 files (stream version 2, 352 pixels
    // wide) rather than version 7.
    bool classic = false;
};

// Writes the clip; false with a reason in *error.
bool WriteExportClip(const std::filesystem::path& path, const ClipOptions& options, std::string* error);

}  // namespace export_clip
