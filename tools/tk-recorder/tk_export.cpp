#include "tools/tk-recorder/tk_export.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>

#include "common/audio_codecs/ima_adpcm.h"
#include "common/exp_layout/exp_layout.h"
#include "platform/win/byte_order.h"
#include "testing/exp_writer/exp_test_writer.h"
#include "testing/exp_writer/prefixed_mpeg4.h"
#include "testing/exp_writer/wrapped_h264.h"
#include "testing/media/oki_codes.h"
#include "testing/media/test_media.h"
#include "tools/tk-recorder/tk_media_source.h"

namespace tk_recorder {

namespace {

constexpr size_t kTimeSize = 16;
constexpr size_t kRequestSize = 4 + 2 * kTimeSize + 4;
constexpr size_t kExtraWords = 5;

bool ReadTime(const uint8_t* p, int64_t* out) {
    std::tm t{};
    t.tm_year = int(win::LoadLE16(p)) - 1900;
    t.tm_mon = int(win::LoadLE16(p + 2)) - 1;
    t.tm_mday = win::LoadLE16(p + 4);
    t.tm_hour = win::LoadLE16(p + 6);
    t.tm_min = win::LoadLE16(p + 8);
    t.tm_sec = win::LoadLE16(p + 10);
    if (t.tm_year < 70 || t.tm_mon < 0 || t.tm_mon > 11 || t.tm_mday < 1 || t.tm_mday > 31 || t.tm_hour > 23 ||
        t.tm_min > 59 || t.tm_sec > 60)
        return false;
    *out = int64_t(timegm(&t));
    return true;
}

void WriteTime(uint8_t* p, int64_t seconds) {
    const std::time_t s = std::time_t(seconds);
    std::tm t{};
    gmtime_r(&s, &t);
    const int fields[6] = {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
    for (int i = 0; i < 6; ++i) win::StoreLE16(p + 2 * i, uint16_t(fields[i]));
}

int LowestCamera(uint32_t mask) {
    for (int i = 0; i < 24; ++i)
        if (mask >> i & 1) return i;
    return -1;
}

}  // namespace

bool ParseExportRequest(const std::vector<uint8_t>& body, TkExportRequest* out) {
    if (body.size() < kRequestSize) return false;
    TkExportRequest r;
    r.cameraMask = win::LoadLE32(body.data());
    if (!ReadTime(body.data() + 4, &r.start) || !ReadTime(body.data() + 20, &r.end)) return false;
    r.flag = body[36];
    r.layout = body[37] == 5 ? 2 : 1;
    r.recorderTime = body[38];
    if (r.layout == 2) {
        if (body.size() < kRequestSize + 4 * kExtraWords) return false;
        r.passwordOn = win::LoadLE32(body.data() + kRequestSize);
        std::memcpy(r.password.data(), body.data() + kRequestSize + 4, r.password.size());
    }
    *out = r;
    return true;
}

std::vector<uint8_t> BuildExportRequest(const TkExportRequest& request) {
    std::vector<uint8_t> body(kRequestSize + (request.layout == 2 ? 4 * kExtraWords : 0), 0);
    win::StoreLE32(body.data(), request.cameraMask);
    WriteTime(body.data() + 4, request.start);
    WriteTime(body.data() + 20, request.end);
    body[36] = request.flag;
    body[37] = request.layout == 2 ? 5 : 4;
    body[38] = request.recorderTime;
    if (request.layout == 2) {
        win::StoreLE32(body.data() + kRequestSize, request.passwordOn);
        std::memcpy(body.data() + kRequestSize + 4, request.password.data(), request.password.size());
    }
    return body;
}

TkExport ExportOfRecorder(const TkExport& cfg, uint32_t capabilities) {
    TkExport out = cfg;
    if (out.version < 0) out.version = (capabilities & kCapabilityExportPassword) ? 5 : 4;
    return out;
}

namespace {

// Sound blocks of 100 ms (200 ms for the wrapped models) in the model's
// audio codec, with the codec byte, rate and bits its records carry (codec
// 0: no sound).
struct ExportSound {
    uint8_t codec = 0;
    uint16_t bits = 0;
    std::vector<std::vector<uint8_t>> blocks;
};

uint16_t BitsOf(int codec) {
    switch (codec) {
    case 9: return 16;
    case 13:
    case 14: return 8;
    default: return 4;
    }
}

ExportSound SoundFor(zr_exp::E_EXP_MODEL_KIND kind, int audioCodec) {
    ExportSound sound;
    if (audioCodec == 0) return sound;
    if (kind == zr_exp::EXP_MODEL_H264_WRAPPED) {
        // These recorders store IMA ADPCM in 16-byte blocks of 25 samples.
        // A sound record spans the audio step of their frame counters: 6
        // periods of 33 ms or 5 of 40 ms, 200 ms.
        const std::vector<int16_t> tone = test_media::Tone(440.0, 8000, 8000);
        const std::vector<uint8_t> data = ImaAdpcmEncode(tone.data(), int(tone.size()), 16);
        constexpr size_t kBlock = 64 * 16;  // 1600 samples
        for (size_t at = 0; at + kBlock <= data.size(); at += kBlock)
            sound.blocks.emplace_back(data.begin() + long(at), data.begin() + long(at + kBlock));
        sound.codec = 4;
    } else if (kind == zr_exp::EXP_MODEL_MPEG4_PREFIXED) {
        // These recorders store OKI-type ADPCM, one 4-bit code a byte at
        // 8000 Hz, as big-endian words like their pictures.
        std::vector<uint8_t> codes = test_media::OkiAdpcmCodes(test_media::Tone(440.0, 8000, 8000));
        for (size_t i = 0; i + 4 <= codes.size(); i += 4)
            std::reverse(codes.begin() + long(i), codes.begin() + long(i + 4));
        constexpr size_t kBlock = 800;  // 100 ms
        for (size_t at = 0; at + kBlock <= codes.size(); at += kBlock)
            sound.blocks.emplace_back(codes.begin() + long(at), codes.begin() + long(at + kBlock));
        sound.codec = 2;
        sound.bits = 4;
    } else if (kind == zr_exp::EXP_MODEL_H264) {
        const std::shared_ptr<const AudioClip> clip = AudioClipFor(audioCodec);
        if (!clip) return sound;
        sound.blocks = clip->blocks;
        sound.codec = uint8_t(audioCodec);
        sound.bits = BitsOf(audioCodec);
    }
    return sound;
}

// The 8 codec bytes of a 64-byte record head: the codec's name (which the
// viewer reads), NUL-padded, and its number in the last byte (which the
// AVI converter reads). The recorders' own codecs 2, 4 and 5 have no name,
// nor have the pictures of the wrapped models: a reader takes the model's
// kind for them.
std::string CodecBytes(uint8_t number, bool named = true) {
    static const char* const kNames[] = {"H264", "MPEG4", "MJPEG", "PCM", "ADPCM", "UNKNOWN",
                                         "G726", "PCMU",  "PCMA",  "AAC", "MPA",   "I_ADPCM"};
    std::string bytes(8, '\0');
    if (named && number >= 6 && number <= 17) bytes.replace(0, std::strlen(kNames[number - 6]), kNames[number - 6]);
    bytes[7] = char(number);
    return bytes;
}

// The export's version, the recorder's default when the scenario names none.
uint32_t VersionOf(const TkExport& cfg) { return cfg.version < 0 ? 4u : uint32_t(cfg.version); }

// The camera names of the title table: those given, "CAM %d" for the rest
// of the recorder's channels.
std::string TitleOf(const std::vector<std::string>& names, size_t channel) {
    if (channel < names.size() && !names[channel].empty()) return names[channel];
    return "CAM " + std::to_string(channel + 1);
}

// PAL-type pictures (the viewer's rule): the recorders count 25 frames a
// second for them, 30 for every other picture.
bool PalSize(int width, int height) {
    const bool full = width == 704 || width == 640 || width == 720;
    const bool half = width == 352 || width == 320 || width == 360;
    return (full && (height == 576 || height == 288)) || (half && height == 288);
}

exp_writer::CExpTestWriter ExportWriter(const TkExport& cfg, const TkExportMedia& media, int camera, int64_t start,
                                        int64_t end, const std::string& password,
                                        const std::vector<std::string>& names) {
    const uint32_t version = VersionOf(cfg);
    uint8_t name[8] = {};
    std::memcpy(name, cfg.model.data(), std::min<size_t>(cfg.model.size(), 8));
    const zr_exp::ExpModel* model = zr_exp::FindExpModel(name);
    if (!model) throw std::runtime_error("export model " + cfg.model + " is not known");
    // The model decides the picture codec: MPEG-4 for the prefixed
    // recorders, H.264 for the wrapped ones, the camera's own for the rest.
    int codec = media.codec == 7 || media.codec == 8 ? media.codec : 6;
    const bool prefixed = model->kind == zr_exp::EXP_MODEL_MPEG4_PREFIXED;
    if (model->kind == zr_exp::EXP_MODEL_H264_WRAPPED) codec = 6;
    // The prefixed recorders store MPEG-4 sub-pictures of 352 x 240 in
    // their container (codec 2).
    const int width = prefixed ? 352 : media.width;
    const int height = prefixed ? 240 : media.height;
    const std::shared_ptr<const VideoClip> clip = VideoClipFor(prefixed ? 7 : codec, width, height, media.gop);
    if (prefixed) codec = 2;
    if (!clip) throw std::runtime_error("no pictures for the export");
    const ExportSound sound = SoundFor(model->kind, media.audioCodec);
    const bool named = model->headerSize == zr_exp::kExpMaxRecordHeader && version >= 2;

    exp_writer::CExpTestWriter w(cfg.model, version);
    w.SetKeyFrameExtra(16);
    if (version >= 3) {
        w.SetTimeZone(1, {});
        // The recorder's camera names; its channels are all its own cameras.
        const size_t channels = size_t(std::clamp(cfg.channels, 1, 24));
        for (size_t i = 0; i < channels; ++i) w.SetTitle(i, TitleOf(names, i));
        w.SetFirstIpChannel(uint32_t(channels));
        if (camera >= 0 && camera < 24) w.SetChannelMask(1u << camera);
    }
    // Only the version with the password field can keep one.
    if (version == 5 && !password.empty()) w.SetPassword(password);
    const int n = cfg.records > 0 ? cfg.records : 1;
    const int fps = media.fps > 0 ? media.fps : 10;
    // Pictures at the camera's rate from the start; the records stop at the
    // end of the range when it is shorter than the records asked for.
    const int64_t span = end > start ? end - start : 0;
    // The wrapped recorders count frame periods of their standard, recorded
    // or not, in pictures and sound alike; their sound records are 200 ms.
    const bool wrapped = model->kind == zr_exp::EXP_MODEL_H264_WRAPPED;
    const int64_t framesPerSecond = PalSize(width, height) ? 25 : 30;
    const int64_t soundMicros = wrapped ? 200000 : 100000;
    int added = 0, pictures = 0, blocks = 0;
    uint32_t counter = 1;
    uint32_t lastPicture = 0;  // the counter of the last picture
    while (added < n) {
        const int64_t micros = int64_t(pictures) * 1000000 / fps;
        const bool rangeEnded = span > 0 && micros / 1000000 >= span;
        const auto stamp = [&](exp_writer::ExpWriterRecord& r, int64_t at) {
            r.time = uint32_t(start + at / 1000000);
            r.micros = uint32_t(at % 1000000);
            r.counter = wrapped ? uint32_t(1 + at * framesPerSecond / 1000000) & 0xFFFFFF : counter++ & 0xFFFFFF;
            r.channel = uint32_t(camera);
        };
        // The sound of each block goes before the picture that follows it;
        // the last block of the range goes in too.
        const int64_t soundEnd = int64_t(blocks + 1) * soundMicros;
        if (!sound.blocks.empty() && soundEnd <= (rangeEnded ? span * 1000000 : micros)) {
            exp_writer::ExpWriterRecord a;
            a.type = 2;
            // The wrapped recorders time a sound record by its start.
            stamp(a, wrapped ? soundEnd - soundMicros : soundEnd);
            if (named) a.codec = CodecBytes(sound.codec);
            a.audioParam2 = 8000;
            a.audioParam1 = sound.bits;
            a.payload = sound.blocks[size_t(blocks) % sound.blocks.size()];
            // The prefixed recorders number their sound after the picture
            // it follows.
            if (prefixed) {
                --counter;
                a.counter = lastPicture;
            }
            w.Add(a);
            ++blocks;
            ++added;
            continue;
        }
        if (rangeEnded) break;
        const size_t at = size_t(pictures) % clip->payloads.size();
        exp_writer::ExpWriterRecord v;
        v.type = 1;
        v.frameKind = clip->key[at] ? 0 : 1;
        stamp(v, micros);
        // The prefixed recorders count frames of their standard (30 a
        // second for NTSC-type pictures), recorded or not.
        if (prefixed) {
            --counter;
            v.counter = 1 + uint32_t(micros * 30 / 1000000);
        }
        lastPicture = v.counter;
        v.width = uint32_t(width);
        v.height = uint32_t(height);
        if (named) v.codec = CodecBytes(uint8_t(codec), model->kind != zr_exp::EXP_MODEL_H264_WRAPPED);
        if (prefixed) {
            exp_writer::PrefixedMpeg4 p =
                exp_writer::PrefixedMpeg4Picture(clip->payloads[at], clip->key[at], uint16_t(pictures), false);
            v.payload = std::move(p.payload);
            v.codedLength = p.realLength;
        } else {
            v.payload = model->kind == zr_exp::EXP_MODEL_H264_WRAPPED
                            ? exp_writer::WrappedH264Picture(clip->payloads[at], v.counter)
                            : clip->payloads[at];
        }
        w.Add(v);
        ++pictures;
        ++added;
    }
    return w;
}

}  // namespace

std::vector<uint8_t> BuildExportFile(const TkExport& cfg, const TkExportMedia& media, int camera, int64_t start,
                                     int64_t end, const std::string& password) {
    std::vector<std::string> names;
    if (camera >= 0 && camera < 24) {
        names.resize(size_t(camera) + 1);
        names[size_t(camera)] = media.title;
    }
    return ExportWriter(cfg, media, camera, start, end, password, names).Bytes();
}

TkExport NthExport(const TkExport& cfg, int number) {
    TkExport out = cfg;
    if (cfg.faultExports > 0 && number > cfg.faultExports) out.fault = TkExport::Fault::None;
    return out;
}

std::vector<TkExportChunk> BuildExportStream(const TkExport& cfg, const std::vector<TkExportMedia>& mediaOf,
                                             const TkExportRequest& request, int* endCode) {
    *endCode = 0;
    const int camera = LowestCamera(request.cameraMask);
    if (camera < 0 || cfg.fault == TkExport::Fault::NoData || ((cfg.emptyCameras >> camera) & 1))
        return {{1, 0xFFFFFFFFu, {}}};
    std::vector<exp_writer::ExpWriterPlacement> at;
    const TkExportMedia media = size_t(camera) < mediaOf.size() ? mediaOf[size_t(camera)] : TkExportMedia{};
    std::string password;
    if (request.layout == 2 && request.passwordOn == 1)
        password.assign(reinterpret_cast<const char*>(request.password.data()),
                        strnlen(reinterpret_cast<const char*>(request.password.data()), request.password.size()));
    std::vector<std::string> names;
    for (const TkExportMedia& m : mediaOf) names.push_back(m.title);
    const exp_writer::CExpTestWriter w = ExportWriter(cfg, media, camera, request.start, request.end, password, names);
    const auto file = w.Bytes(&at);
    const uint32_t value = uint32_t(camera);
    std::vector<TkExportChunk> out;
    out.push_back({1, value, {file.begin(), file.begin() + long(w.RecordsOffset())}});
    for (size_t i = 0; i < at.size(); ++i) {
        const size_t to = i + 1 < at.size() ? at[i + 1].header : file.size();
        out.push_back({0, value, {file.begin() + long(at[i].header), file.begin() + long(to)}});
    }
    if (cfg.fault == TkExport::Fault::Fail || cfg.fault == TkExport::Fault::Stall) {
        out.resize(std::min<size_t>(out.size(), 3));
        *endCode = cfg.fault == TkExport::Fault::Fail ? 2 : -1;
        return out;
    }
    out.push_back({16, value, {}});
    if (cfg.headRewrite) out.push_back({18, value, {file.begin(), file.begin() + long(w.RecordsOffset())}});
    out.push_back({17, value, {}});
    return out;
}

std::vector<uint8_t> ExportChunkBody(const TkExportChunk& chunk) {
    std::vector<uint8_t> body(8 + chunk.data.size());
    win::StoreLE32(body.data(), chunk.type);
    win::StoreLE32(body.data() + 4, chunk.value);
    std::copy(chunk.data.begin(), chunk.data.end(), body.begin() + 8);
    return body;
}

}  // namespace tk_recorder
