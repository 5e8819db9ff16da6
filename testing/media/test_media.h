#pragma once
// Media samples made at test time: synthetic pictures and tones encoded with
// libavcodec, and libavcodec's own decoding of them as the reference result.
#include <cstdint>
#include <string>
#include <vector>

namespace test_media {

enum class VideoCodec {
    H264,        // libx264, no B-frames, fixed GOP, parameter sets before every IDR
    Mpeg4,       // MPEG-4 part 2 with a VOL header in front of every intra picture
    Mpeg4NoVol,  // MPEG-4 part 2, VOL header only in `extradata`
    Mjpeg,
};

// A tightly packed I420 picture.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> y, u, v;
    bool operator==(const Picture&) const = default;
};

struct EncodedVideo {
    int width = 0;
    int height = 0;
    int gop = 0;
    std::vector<std::vector<uint8_t>> units;  // one access unit per picture
    std::vector<bool> key;                    // the encoder's key-frame flag per unit
    std::vector<uint8_t> extradata;           // global headers (Mpeg4NoVol)
};

// Encodes `frames` pictures of a moving synthetic pattern. Throws
// std::runtime_error when the encoder cannot be opened. `x264Extra`: more
// libx264 parameters for H.264 ("cabac=0", ...), ":"-separated.
EncodedVideo EncodeVideo(VideoCodec codec, int width, int height, int frames, int gop = 12,
                         const std::string& x264Extra = "");

// Encodes the given pictures (each width x height) in order.
EncodedVideo EncodePictures(VideoCodec codec, int width, int height, const std::vector<Picture>& pictures, int gop = 12,
                            const std::string& x264Extra = "");

// The H.264 stream the benchmarks decode (48 pictures, GOP 12), encoded on
// the first call for a size and kept for the rest of the run.
const EncodedVideo& CachedH264Stream(int width, int height);

// Packs three planes given with their strides into a Picture.
Picture PackPlanes(int width, int height, const uint8_t* y, int yStride, const uint8_t* u, int uStride,
                   const uint8_t* v, int vStride);

// Decodes every unit with libavcodec (one thread) and returns the pictures
// in output order.
std::vector<Picture> ReferenceDecode(VideoCodec codec, const EncodedVideo& video);

// The synthetic pattern for picture `index`.
Picture Pattern(int width, int height, int index);

// Sample sizes the tests go through.
struct Size {
    int width;
    int height;
};
inline const std::vector<Size>& SampleSizes() {
    static const std::vector<Size> sizes{{352, 240}, {704, 480}, {720, 576}, {1920, 1080}};
    return sizes;
}

// Signed 16-bit mono sine tone.
std::vector<int16_t> Tone(double frequency, int sampleRate, int samples, int amplitude = 12000);

// Encodes 16-bit mono PCM with a libavcodec audio encoder ("pcm_mulaw",
// "pcm_alaw", "g726", "adpcm_ima_wav", ...). bitRate is used by G.726,
// blockAlign must be the IMA encoder's block size (1024).
std::vector<uint8_t> EncodeAudio(const std::string& encoder, const std::vector<int16_t>& pcm, int sampleRate,
                                 int bitRate = 0, int blockAlign = 0);

// Decodes with a libavcodec audio decoder into 16-bit mono PCM.
// bitsPerCodedSample is used by G.726 and the ADPCM decoders.
std::vector<int16_t> DecodeAudio(const std::string& decoder, const std::vector<uint8_t>& data, int sampleRate,
                                 int bitsPerCodedSample = 0, int blockAlign = 0);

}  // namespace test_media
