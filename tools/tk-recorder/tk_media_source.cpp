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
        const int frames = std::clamp(gop * 2, 10, 60);
        const test_media::EncodedVideo video = test_media::EncodeVideo(EncoderFor(codec), width, height, frames, gop);
        clip = std::make_shared<VideoClip>();
        clip->codec = codec;
        clip->width = width;
        clip->height = height;
        for (size_t i = 0; i < video.units.size(); ++i) {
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

std::shared_ptr<const AudioClip> AudioClipFor(int codec) {
    static std::map<int, std::shared_ptr<const AudioClip>> cache;
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = cache.find(codec);
    if (it != cache.end()) return it->second;
    std::shared_ptr<AudioClip> clip = std::make_shared<AudioClip>();
    clip->codec = codec;
    clip->info2 = 8000;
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
        default:
            clip.reset();
        }
    } catch (const std::exception&) {
        clip.reset();
    }
    if (clip) {
        for (size_t at = 0; at + block <= data.size(); at += block)
            clip->blocks.emplace_back(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + block));
        if (clip->blocks.empty()) clip.reset();
    }
    cache[codec] = clip;
    return clip;
}

}  // namespace tk_recorder
