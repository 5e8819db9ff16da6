/*
 * Encodes a test picture stream and feeds it frame by frame through the export writer to make an
 * AVI file. The private code decides how the writer is opened, which codec is encoded, how
 * BuildFrame dresses each unit and whether frame times are counts or 100-ns units. The writer is
 * opened first, then given the time zone and server time flag, then the frames, and closed last.
 * With a tone, each picture's sound is written ahead of it. The first step that does not return 1
 * ends the run with a message in error, which must therefore not be null.
 */
#include "testing/export_clip/export_clip.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "libs/carvell/avi_export_writer.h"
#include "platform/win/byte_order.h"
#include "platform/win/last_error.h"
#include "testing/avi_fixture/avi_fixture.h"

namespace export_clip {

namespace {

constexpr int64_t kSecond = 10000000;  // 100-ns units

// Any codec other than H.264 and Motion JPEG gets 7.
int CodecNumber(test_media::VideoCodec codec) {
    switch (codec) {
    case test_media::VideoCodec::H264: return 6;
    case test_media::VideoCodec::Mjpeg: return 8;
    default: return 7;
    }
}

bool IsPal(int height) { return height == 288 || height == 576; }

// Opens the writer for the clip's form.
int OpenWriter(carvell::CAviExportWriter& writer, const std::filesystem::path& path, const ClipOptions& o,
               const carvell::tagAviCameraInfo* camera) {
    // Codes 1 to 4 are passed on as the kind, with -1 for the codec where Open is used. Any other
    // code takes the kind from converterKind and names the codec by number.
    switch (o.privateCode) {
    case 1: return writer.OpenClassic(path, 1, IsPal(o.height), camera);
    case 2:
    case 3:
        if (o.classic) return writer.OpenClassic(path, o.privateCode, IsPal(o.height), camera);
        return writer.Open(path, o.privateCode, -1, o.width, o.height, camera);
    case 4: return writer.Open(path, 4, -1, o.width, o.height, camera);
    default: return writer.Open(path, o.converterKind, CodecNumber(o.codec), o.width, o.height, camera);
    }
}

// The recorder's frame as the export-file reader hands it on, in `storage`
// behind the writer's room: its data, key flag and frame-head flags.
struct RecorderFrame {
    // Counts everything in the data, including digest room and trailer; realLength is the bare
    // picture, or 0 where the form does not set it.
    int32_t length = 0;
    uint8_t flags = 0;
    uint32_t realLength = 0;
    uint32_t exportVersion = 4;
};

// The result holds no pointer: the bytes lie in storage, which each call overwrites, so a frame
// must be written before the next is built.
RecorderFrame BuildFrame(const ClipOptions& o, const std::vector<uint8_t>& unit, bool key, size_t index,
                         std::vector<uint8_t>& storage) {
    using avi_fixture::Bytes;
    RecorderFrame f;
    Bytes data;
    if (o.privateCode == 1) {
        // Key frames keep the digest block in front, the others a check word:
        // both store the group as big-endian words.
        f.flags =
            uint8_t((key ? carvell::kFrameKey : carvell::kFrameCheckWord) | (IsPal(o.height) ? carvell::kFramePal : 0));
        // Wraps after 65535. Picture 0 names 65535 as the one before it.
        const uint16_t sequence = uint16_t(index);
        const Bytes group = avi_fixture::Tkv1Group(IsPal(o.height) ? 1 : 0, key ? 0 : 1, key ? 0 : 1,
                                                   {{sequence, uint16_t(sequence - 1), unit}});
        data = avi_fixture::Tkv1FrameData(f.flags, group);
        f.exportVersion = 2;
    } else if (o.privateCode == 2) {
        // The recorder's digest block in front of key frames, then the wrapper.
        f.flags = key ? carvell::kFrameKey : 0;
        // The digest block is 16 zero bytes; no digest is computed for it.
        data = avi_fixture::Concat({Bytes(key ? 16 : 0, 0), avi_fixture::Tkv2Wrapped(unit, uint32_t(index))});
        f.exportVersion = 3;
    } else if (o.privateCode == 3 && o.classic) {
        f.flags = key ? carvell::kFrameKey : carvell::kFrameCheckWord;
        data = avi_fixture::Concat({Bytes(key ? 16 : 2, 0), unit});
        f.realLength = uint32_t(unit.size());
        f.exportVersion = 3;
    } else {
        // The recorder's record trailer behind the picture: 24 bytes on key
        // frames, 10 on the others.
        f.flags = key ? carvell::kFrameKey : 0;
        // A key frame of 1000 bytes has length 1024 and realLength 1000.
        data = avi_fixture::Concat({unit, Bytes(key ? 24 : 10, 0)});
        f.realLength = uint32_t(unit.size());
    }
    storage.assign(carvell::kSourceFrameRoom + data.size() + 1, 0);
    std::memcpy(storage.data() + carvell::kSourceFrameRoom, data.data(), data.size());
    f.length = int32_t(data.size());
    return f;
}

}  // namespace

bool WriteExportClip(const std::filesystem::path& path, const ClipOptions& o, std::string* error) {
    // Code 1 forces MPEG-4, and code 2 and the classic form of code 3 force H.264; o.codec counts
    // only for the rest.
    const test_media::VideoCodec codec = o.privateCode == 1 ? test_media::VideoCodec::Mpeg4
                                         : (o.privateCode == 2 || (o.privateCode == 3 && o.classic))
                                             ? test_media::VideoCodec::H264
                                             : o.codec;
    const auto video = test_media::EncodeVideo(codec, o.width, o.height, o.frames, o.gop);
    carvell::tagAviCameraInfo camera{};
    camera.size = 56;
    camera.ipCamera = 1;
    std::strncpy(camera.title, o.title, sizeof camera.title - 1);
    carvell::CAviExportWriter writer;
    if (OpenWriter(writer, path, o, &camera) != 1) {
        *error = "the writer did not open " + path.string() + " (" + std::to_string(win::GetLastError()) + ")";
        return false;
    }
    uint8_t zone[28] = {};
    // A negative offset is stored in two's complement; the other 24 bytes stay zero.
    win::StoreLE32(zone, uint32_t(o.utcOffsetMinutes));
    writer.SetTimeZoneRecord(zone);
    writer.SetServerTimeFlag(1);
    std::vector<uint8_t> storage;
    constexpr int kToneRate = 8000;
    const bool tone = o.tone && o.privateCode == 0;
    // One picture time more than the clip has: 30 frames give 8274 samples, enough for 31 pictures
    // at 30000/1001 per second.
    const auto pcm = tone ? test_media::Tone(440, kToneRate, int(int64_t(o.frames + 1) * kToneRate * 1001 / 30000))
                          : std::vector<int16_t>();
    std::vector<uint8_t> sound;
    int64_t toneDone = 0;
    for (size_t i = 0; i < video.units.size(); ++i) {
        if (tone) {
            // The sound up to the end of this picture's time, ahead of it.
            const int64_t end = std::min<int64_t>(int64_t(i + 1) * kToneRate * 1001 / 30000, int64_t(pcm.size()));
            sound.assign(carvell::kSourceFrameRoom + size_t(end - toneDone) * 2, 0);
            for (int64_t k = toneDone; k < end; ++k)
                win::StoreLE16(sound.data() + carvell::kSourceFrameRoom + 2 * (k - toneDone), uint16_t(pcm[size_t(k)]));
            carvell::tagAviSourceFrame audio{};
            audio.type = 2;
            // The sound is stamped with the end of its span, 333666 for picture 0, while the
            // picture itself has its start time.
            audio.time = int64_t(i + 1) * 1001 * kSecond / 30000;
            audio.data = sound.data() + carvell::kSourceFrameRoom;
            audio.length = int32_t((end - toneDone) * 2);
            audio.codec = carvell::AudioFormatWord(kToneRate, 16, 9);
            toneDone = end;
            // Once the tone is used up the block is empty and is not written.
            if (audio.length > 0 && writer.WriteFrame(audio) != 1) {
                *error = "the sound of frame " + std::to_string(i) + " was not written";
                return false;
            }
        }
        const bool key = video.key[i];
        const RecorderFrame built = BuildFrame(o, video.units[i], key, i, storage);
        carvell::tagAviSourceFrame frame{};
        frame.type = 1;
        frame.keyIndicator = key ? 0 : 1;
        // Kinds 1 and 2 count frames; the others keep 100-ns times.
        frame.time = o.privateCode == 1 || o.privateCode == 2 ? int64_t(i) : int64_t(i) * 1001 * kSecond / 30000;
        frame.data = storage.data() + carvell::kSourceFrameRoom;
        frame.length = built.length;
        frame.codec = uint32_t(CodecNumber(codec));
        frame.width = uint32_t(o.width);
        frame.height = uint32_t(o.height);
        frame.realLength = built.realLength;
        // Whole seconds at 30000/1001 pictures per second: picture 29 still has the first time,
        // picture 30 is one second later.
        frame.words[0] = o.firstTime + uint32_t(i * 1001 / 30000);
        // The flags BuildFrame chose go into the top byte of the word.
        frame.words[1] = uint32_t(built.flags) << 24 | 0x0203;
        frame.exportVersion = built.exportVersion;
        if (writer.WriteFrame(frame) != 1) {
            *error = "frame " + std::to_string(i) + " was not written (" + std::to_string(win::GetLastError()) + ")";
            return false;
        }
    }
    // A clip counts as written only when closing succeeds too.
    if (writer.Close() != 1) {
        *error = "the writer did not close " + path.string();
        return false;
    }
    return true;
}

}  // namespace export_clip
