/*
 * Builds a whole exported clip in memory by encoding the pictures and a tone first, then pairing
 * them record by record. Each encoded unit becomes a video record followed by an audio record with
 * the same time, and the writer lays them all out when Bytes is called at the end. The options
 * decide the format version, the password and whether the codec fields also carry numbers.
 */
#include "testing/exp_clip/exp_clip.h"

#include "testing/exp_writer/exp_test_writer.h"
#include "testing/media/test_media.h"

namespace exp_clip {

namespace {

constexpr int kPeriodMs = 33;
constexpr int kAudioRate = 8000;
// 8000 * 33 / 1000 gives 264 samples, and at one byte per mu-law sample also 264 bytes of payload.
constexpr int kSamplesPerRecord = kAudioRate * kPeriodMs / 1000;

}  // namespace

std::vector<uint8_t> MakeClip(const ClipOptions& options) {
    // Passwords came with version 5 of the format.
    const uint32_t version = options.version ? options.version : (options.password.empty() ? 4 : 5);
    exp_writer::CExpTestWriter writer(options.model, version);
    writer.SetTitle(0, "Entrance");
    if (!options.password.empty()) writer.SetPassword(options.password);
    const bool numbered = options.codecNumber != 0;
    writer.SetKeyFrameExtra(16);  // every key frame carries its 16-byte digest
    // The codec field: the name the viewer reads, and in its last byte the
    // number the export library's converter reads.
    const auto codecField = [](const char* name, uint8_t n) {
        std::string field(name);
        // Padding to seven bytes puts the number in the eighth.
        field.resize(7, '\0');
        return field + char(n);
    };
    // The name follows codecNumber alone, so that option and options.codec have to agree.
    const char* videoName = options.codecNumber == 7 ? "MPEG4" : options.codecNumber == 8 ? "MJPEG" : "H264";
    const auto video = test_media::EncodeVideo(options.codec, options.width, options.height, options.frames, 15);
    const auto tone = test_media::Tone(440.0, kAudioRate, kSamplesPerRecord * options.frames);
    const auto mulaw = test_media::EncodeAudio("pcm_mulaw", tone, kAudioRate);
    for (size_t i = 0; i < video.units.size(); ++i) {
        const int64_t ms = int64_t(i) * kPeriodMs;
        exp_writer::ExpWriterRecord picture;
        picture.type = 1;
        picture.frameKind = video.key[i] ? 0 : 1;
        picture.width = static_cast<uint32_t>(options.width);
        picture.height = static_cast<uint32_t>(options.height);
        // Unit 31 lies at 1023 ms, stored as one second and 23000 microseconds.
        picture.time = options.startTime + uint32_t(ms / 1000);
        picture.micros = uint32_t(ms % 1000) * 1000;
        picture.payload = video.units[i];
        if (numbered) picture.codec = codecField(videoName, options.codecNumber);
        writer.Add(picture);

        exp_writer::ExpWriterRecord sound;
        sound.type = 2;
        sound.codec = numbered ? codecField("PCMU", 13) : "PCMU";
        if (numbered) {
            sound.audioParam2 = kAudioRate;
            sound.audioParam1 = 8;
        }
        sound.time = picture.time;
        sound.micros = picture.micros;
        const size_t from = i * kSamplesPerRecord;
        // Where the tone ends too early for a full record, mu-law silence (0xFF) takes its place.
        if (from + kSamplesPerRecord <= mulaw.size())
            sound.payload.assign(mulaw.begin() + long(from), mulaw.begin() + long(from + kSamplesPerRecord));
        else sound.payload.assign(kSamplesPerRecord, 0xFF);
        writer.Add(sound);
    }
    return writer.Bytes();
}

}  // namespace exp_clip
