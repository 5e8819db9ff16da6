#include "testing/export_clip/export_clip.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "libs/carvell/avi_export_writer.h"
#include "platform/win/byte_order.h"
#include "platform/win/last_error.h"

namespace export_clip {

namespace {

constexpr int64_t kSecond = 10000000;  // 100-ns units

int CodecNumber(test_media::VideoCodec codec) {
    switch (codec) {
        case test_media::VideoCodec::H264: return 6;
        case test_media::VideoCodec::Mjpeg: return 8;
        default: return 7;
    }
}

}  // namespace

bool WriteExportClip(const std::filesystem::path& path, const ClipOptions& o, std::string* error) {
    const auto video = test_media::EncodeVideo(o.codec, o.width, o.height, o.frames, o.gop);
    carvell::tagAviCameraInfo camera{};
    camera.size = 56;
    camera.ipCamera = 1;
    std::strncpy(camera.title, o.title, sizeof camera.title - 1);
    carvell::CAviExportWriter writer;
    if (writer.Open(path, 3, CodecNumber(o.codec), o.width, o.height, &camera) != 1) {
        *error = "the writer did not open " + path.string() + " (" + std::to_string(win::GetLastError()) + ")";
        return false;
    }
    uint8_t zone[28] = {};
    win::StoreLE32(zone, uint32_t(o.utcOffsetMinutes));
    writer.SetTimeZoneRecord(zone);
    writer.SetServerTimeFlag(1);
    std::vector<uint8_t> storage;
    constexpr int kToneRate = 8000;
    const auto tone = o.tone ? test_media::Tone(440, kToneRate, int(int64_t(o.frames + 1) * kToneRate * 1001 / 30000))
                             : std::vector<int16_t>();
    std::vector<uint8_t> sound;
    int64_t toneDone = 0;
    for (size_t i = 0; i < video.units.size(); ++i) {
        if (o.tone) {
            // The sound up to the end of this picture's time, ahead of it.
            const int64_t end = std::min<int64_t>(int64_t(i + 1) * kToneRate * 1001 / 30000, int64_t(tone.size()));
            sound.assign(carvell::kSourceFrameRoom + size_t(end - toneDone) * 2, 0);
            for (int64_t k = toneDone; k < end; ++k)
                win::StoreLE16(sound.data() + carvell::kSourceFrameRoom + 2 * (k - toneDone), uint16_t(tone[size_t(k)]));
            carvell::tagAviSourceFrame audio{};
            audio.type = 2;
            audio.time = int64_t(i + 1) * 1001 * kSecond / 30000;
            audio.data = sound.data() + carvell::kSourceFrameRoom;
            audio.length = int32_t((end - toneDone) * 2);
            audio.codec = carvell::AudioFormatWord(kToneRate, 16, 9);
            toneDone = end;
            if (audio.length > 0 && writer.WriteFrame(audio) != 1) {
                *error = "the sound of frame " + std::to_string(i) + " was not written";
                return false;
            }
        }
        const std::vector<uint8_t>& unit = video.units[i];
        const bool key = video.key[i];
        // The recorder's record trailer behind the picture: 24 bytes on key
        // frames, 10 on the others.
        const size_t trailer = key ? 24 : 10;
        storage.assign(carvell::kSourceFrameRoom + unit.size() + trailer + 1, 0);
        std::memcpy(storage.data() + carvell::kSourceFrameRoom, unit.data(), unit.size());
        carvell::tagAviSourceFrame frame{};
        frame.type = 1;
        frame.keyIndicator = key ? 0 : 1;
        frame.time = int64_t(i) * 1001 * kSecond / 30000;
        frame.data = storage.data() + carvell::kSourceFrameRoom;
        frame.length = int32_t(unit.size() + trailer);
        frame.codec = uint32_t(CodecNumber(o.codec));
        frame.width = uint32_t(o.width);
        frame.height = uint32_t(o.height);
        frame.realLength = uint32_t(unit.size());
        frame.words[0] = o.firstTime + uint32_t(i * 1001 / 30000);
        frame.words[1] = uint32_t(key ? carvell::kFrameKey : 0) << 24 | 0x0203;
        frame.exportVersion = 4;
        if (writer.WriteFrame(frame) != 1) {
            *error = "frame " + std::to_string(i) + " was not written (" + std::to_string(win::GetLastError()) + ")";
            return false;
        }
    }
    if (writer.Close() != 1) {
        *error = "the writer did not close " + path.string();
        return false;
    }
    return true;
}

}  // namespace export_clip
