/*
 * Encodes test pictures and tones into clips of ready frame payloads and keeps each one for later
 * calls. The three builders work alike: under a shared lock they look their arguments up in a map
 * of their own, encode when nothing is found, and store the result even when it is null. A format
 * that failed to encode is therefore not tried again. A clip is const once handed out, so callers
 * may read it without the lock.
 */
#include "tools/tk-recorder/tk_media_source.h"

#include "common/audio_codecs/ima_adpcm.h"
#include "testing/media/test_media.h"
#include "tools/tk-recorder/tk_records.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>

namespace tk_recorder {

namespace {
// Guards all three caches and is held while encoding, so two threads asking for the same clip
// encode it once and the second waits.
std::mutex g_lock;

test_media::VideoCodec EncoderFor(int codec) {
    if (codec == 7) return test_media::VideoCodec::Mpeg4;
    if (codec == 8) return test_media::VideoCodec::Mjpeg;
    return test_media::VideoCodec::H264;
}
}  // namespace

std::shared_ptr<const VideoClip> VideoClipFor(int codec, int width, int height, int gop) {
    if (codec < 4 || codec > 8) return nullptr;
    static std::map<std::tuple<int, int, int, int>, std::shared_ptr<const VideoClip>> cache;
    const auto key = std::make_tuple(codec, width, height, gop);
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    std::shared_ptr<VideoClip> clip;
    try {
        // Two groups of pictures, kept within 10 to 60 frames: a gop of 10 gives 20 frames, 2
        // gives 10 and 50 gives 60.
        const int frames = std::clamp(gop * 2, 10, 60);
        const test_media::EncodedVideo video = test_media::EncodeVideo(EncoderFor(codec), width, height, frames, gop);
        clip = std::make_shared<VideoClip>();
        clip->codec = codec;
        clip->width = width;
        clip->height = height;
        for (size_t i = 0; i < video.units.size(); ++i) {
            // A unit beyond the end of the key list counts as no key picture, so payloads and key
            // stay the same length.
            const bool isKey = i < video.key.size() && video.key[i];
            clip->payloads.push_back(codec == 4 ? WrapH264Unit(video.units[i], isKey) : video.units[i]);
            clip->key.push_back(isKey);
        }
        if (clip->payloads.empty()) clip.reset();
    } catch (const std::exception&) {
        clip.reset();
    }
    cache[key] = clip;
    return clip;
}

std::shared_ptr<const VideoClip> SquareClipFor(int width, int height) {
    static std::map<std::pair<int, int>, std::shared_ptr<const VideoClip>> cache;
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = cache.find({width, height});
    if (it != cache.end()) return it->second;
    std::shared_ptr<VideoClip> clip = std::make_shared<VideoClip>();
    clip->codec = 6;
    clip->width = width;
    clip->height = height;
    // For 352x240 the side is 60, x takes the values 0, 97, 194 and 292, and y is 0 or 180.
    // Multiplying before dividing by 3 makes the last square end exactly at the right edge.
    const int side = std::max(8, std::min(width, height) / 4);
    try {
        for (int position = 0; position < kSquarePositions; ++position) {
            test_media::Picture p;
            p.width = width;
            p.height = height;
            p.y.assign(size_t(width) * height, 16);
            p.u.assign(size_t(width / 2) * (height / 2), 128);
            p.v = p.u;
            // Four places along the top half, four along the bottom half.
            const int x = (position % 4) * (width - side) / 3;
            const int y = (position / 4) * (height - side);
            for (int r = y; r < y + side; ++r) std::fill_n(&p.y[size_t(r) * width + x], side, uint8_t(235));
            // Every picture a key picture: each one decodes on its own.
            const test_media::EncodedVideo video =
                test_media::EncodePictures(test_media::VideoCodec::H264, width, height, {p}, 1);
            // One failed place drops the whole clip, so a clip that is handed out has all eight
            // and its payload index is the position.
            if (video.units.empty()) throw std::runtime_error("no picture");
            clip->payloads.push_back(video.units[0]);
            clip->key.push_back(true);
        }
    } catch (const std::exception&) {
        clip.reset();
    }
    cache[{width, height}] = clip;
    return clip;
}

std::shared_ptr<const AudioClip> AudioClipFor(int codec) {
    static std::map<int, std::shared_ptr<const AudioClip>> cache;
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = cache.find(codec);
    if (it != cache.end()) return it->second;
    std::shared_ptr<AudioClip> clip = std::make_shared<AudioClip>();
    clip->codec = codec;
    clip->info2 = 8000;
    // One second of sound. 100 ms of it is 800 samples: 1600 bytes at 16 bits, 400 at 32,000
    // bit/s, 800 at one byte per sample.
    const std::vector<int16_t> tone = test_media::Tone(440.0, 8000, 8000);
    std::vector<uint8_t> data;
    size_t block = 0;
    try {
        switch (codec) {
        case 9:
            for (int16_t v : tone) {
                data.push_back(static_cast<uint8_t>(v & 0xFF));
                data.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
            }
            clip->info1 = 16;
            block = 1600;
            break;
        case 12:
            data = test_media::EncodeAudio("g726", tone, 8000, 32000);
            clip->info1 = 4;  // x 8,000 bit/s
            block = 400;
            break;
        case 13:
        case 14:
            data = test_media::EncodeAudio(codec == 13 ? "pcm_mulaw" : "pcm_alaw", tone, 8000);
            clip->info1 = 16;
            block = 800;
            break;
        case 17:
            data = ImaAdpcmEncode(tone.data(), int(tone.size()), 204);
            clip->info1 = 16;
            block = 2 * 204;
            break;
        default: clip.reset();
        }
    } catch (const std::exception&) {
        clip.reset();
    }
    if (clip) {
        // A remainder shorter than a block is dropped. For an unknown codec block is still 0 and
        // this loop would never end; the reset clip keeps it from running.
        for (size_t at = 0; at + block <= data.size(); at += block)
            clip->blocks.emplace_back(data.begin() + static_cast<long>(at),
                                      data.begin() + static_cast<long>(at + block));
        // A clip that is handed out has at least one block, which the playback needs because it
        // takes a block number modulo that count.
        if (clip->blocks.empty()) clip.reset();
    }
    cache[codec] = clip;
    return clip;
}

}  // namespace tk_recorder
