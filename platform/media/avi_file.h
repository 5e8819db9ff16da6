#pragma once
// AVI files in AVIFile terms: a reader of RIFF "AVI " 1.0 files (hdrl with
// avih and one strl per stream, movi, idx1 or a walk of movi when the index
// is missing or does not fit the file), file-level chunks by id, streams by
// type, their information and format, sample reads and sample-to-time.
//
// Samples: in a stream whose sample size is 0 (every video stream) one
// chunk is one sample; otherwise samples are units of that many bytes laid
// end to end over the stream's chunks (audio). Stream lengths come from the
// chunks actually present, not from the header's counts.
//
// Every size and offset read from the file is checked against its parent
// list and the file; a file that does not hold together fails to open with
// AVIERR_BADFORMAT. Opened files are read with one positioned read per
// chunk touched; the objects may be read from several threads at once.
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace media {

using HRESULT = int32_t;

constexpr HRESULT AVIERR_OK = 0;
constexpr HRESULT AVIERR_BADFORMAT = static_cast<HRESULT>(0x80044066u);
// The file cannot be opened at all (missing, no access).
constexpr HRESULT AVIERR_OPENFAILED = static_cast<HRESULT>(0x80044067u);
constexpr HRESULT AVIERR_BADPARAM = static_cast<HRESULT>(0x8004406Au);
constexpr HRESULT AVIERR_FILEREAD = static_cast<HRESULT>(0x8004406Du);
constexpr HRESULT AVIERR_NODATA = static_cast<HRESULT>(0x80044073u);
constexpr HRESULT AVIERR_BUFFERTOOSMALL = static_cast<HRESULT>(0x80044074u);

constexpr uint32_t AviFourCC(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

constexpr uint32_t streamtypeVIDEO = AviFourCC("vids");
constexpr uint32_t streamtypeAUDIO = AviFourCC("auds");

// Open modes; the file is only ever read.
constexpr win::UINT OF_READ = 0x0000;
constexpr win::UINT OF_SHARE_DENY_WRITE = 0x0020;

// idx1 flag of a key frame.
constexpr uint32_t AVIIF_KEYFRAME = 0x10;

struct AVIFILEINFO {
    uint32_t dwMicroSecPerFrame;
    uint32_t dwMaxBytesPerSec;
    uint32_t dwFlags;
    uint32_t dwStreams;
    uint32_t dwSuggestedBufferSize;
    uint32_t dwWidth;
    uint32_t dwHeight;
    uint32_t dwLength;  // the header's frame count, as stored
};

struct AVISTREAMINFO {
    uint32_t fccType;
    uint32_t fccHandler;
    uint32_t dwFlags;
    uint16_t wPriority;
    uint16_t wLanguage;
    uint32_t dwInitialFrames;
    uint32_t dwScale;
    uint32_t dwRate;
    uint32_t dwStart;
    uint32_t dwLength;  // samples present in the file
    uint32_t dwSuggestedBufferSize;
    uint32_t dwQuality;
    uint32_t dwSampleSize;  // 0: one chunk a sample
    int16_t rcFrame[4];     // left, top, right, bottom
};

struct AviFile;
struct AviStream;
using PAVIFILE = AviFile*;
using PAVISTREAM = AviStream*;

// Library use counting; reading works without them.
ZR_EXPORT void AVIFileInit();
ZR_EXPORT void AVIFileExit();

// AVIERR_OPENFAILED when the file cannot be opened, AVIERR_BADFORMAT when it
// is no AVI file or does not hold together.
ZR_EXPORT HRESULT AVIFileOpenW(PAVIFILE* file, const std::string& path, win::UINT mode);
// The same over bytes the caller keeps alive for the file's life.
ZR_EXPORT HRESULT AVIFileOpenMemory(PAVIFILE* file, const uint8_t* data, size_t size);
// Releases the caller's reference; streams keep the file alive.
ZR_EXPORT win::ULONG AVIFileRelease(PAVIFILE file);
ZR_EXPORT HRESULT AVIFileInfoW(PAVIFILE file, AVIFILEINFO* info, win::LONG size);
// Copies up to *size bytes of the first chunk `id` found at the top level of
// the RIFF body or inside hdrl; *size becomes the bytes copied.
// AVIERR_NODATA when there is none.
ZR_EXPORT HRESULT AVIFileReadData(PAVIFILE file, uint32_t id, void* data, win::LONG* size);
// The stream of `type` (0: any) numbered `index` among those of that type.
ZR_EXPORT HRESULT AVIFileGetStream(PAVIFILE file, PAVISTREAM* stream, uint32_t type, win::LONG index);

ZR_EXPORT win::ULONG AVIStreamRelease(PAVISTREAM stream);
ZR_EXPORT HRESULT AVIStreamInfoW(PAVISTREAM stream, AVISTREAMINFO* info, win::LONG size);
// The stream's strf bytes; with a null `format` *size becomes their count.
ZR_EXPORT HRESULT AVIStreamReadFormat(PAVISTREAM stream, win::LONG position, void* format, win::LONG* size);
// Reads `samples` samples from `start` (one for one-chunk samples). With a
// null buffer only the counts are given. AVIERR_BUFFERTOOSMALL when not one
// sample fits the buffer (*bytes then gives what the first sample needs),
// AVIERR_NODATA for a start outside the stream, AVIERR_FILEREAD when the
// file gives fewer bytes than its index promised.
ZR_EXPORT HRESULT AVIStreamRead(PAVISTREAM stream, win::LONG start, win::LONG samples, void* buffer,
                                win::LONG bufferSize, win::LONG* bytes, win::LONG* samplesRead);
ZR_EXPORT win::LONG AVIStreamStart(PAVISTREAM stream);
ZR_EXPORT win::LONG AVIStreamLength(PAVISTREAM stream);
// Milliseconds of sample `sample` (0 to the length), -1 outside or for a
// stream without a rate.
ZR_EXPORT win::LONG AVIStreamSampleToTime(PAVISTREAM stream, win::LONG sample);
// The sample playing at `ms`, -1 for a stream without a rate.
ZR_EXPORT win::LONG AVIStreamTimeToSample(PAVISTREAM stream, win::LONG ms);
// Whether the index marks the sample's chunk as a key frame.
ZR_EXPORT win::BOOL AVIStreamIsKeyFrame(PAVISTREAM stream, win::LONG sample);

}  // namespace media
