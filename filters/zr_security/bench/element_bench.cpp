// The decoder element on an exported 704 x 480 H.264 clip with its text on,
// against two yardsticks fed the same samples in the same run (each
// iteration feeds one sample all three ways):
// - "vs_same_work": bare libavcodec decoding, then the work the element must
//   do with its text on, written plainly: a tight planar copy of the decoded
//   picture, the blend of a title and a time strip of the element's sizes
//   from a fixed converted layer, and the planar-to-YUY2 conversion
//   (media::ConvertFromPlanar, xvidcore's bytes) of the copy;
// - "vs_bare": bare decoding plus the conversion alone, the limit that
//   leaves the text out.
// The reported time is the element's.
#include <benchmark/benchmark.h>
#include <gst/app/gstappsink.h>
#include <gst/check/gstharness.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <vector>

#include "platform/media/color_convert.h"
#include "testing/export_clip/export_clip.h"
#include "testing/gst/gst_test_env.h"
#include "testing/media/bare_decoder.h"

namespace {

using Clock = std::chrono::steady_clock;

struct DemuxedClip {
    GstCaps* caps = nullptr;
    std::vector<GstBuffer*> samples;
};

// The clip's video samples as the AVI demuxer hands them on.
DemuxedClip Demux(const std::filesystem::path& clip) {
    DemuxedClip out;
    const std::string description =
        "filesrc location=\"" + clip.string() + "\" ! avidemux ! video/x-h264 ! appsink name=sink sync=false";
    GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
    if (!pipeline) return out;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    while (GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink))) {
        if (!out.caps) out.caps = gst_caps_copy(gst_sample_get_caps(sample));
        out.samples.push_back(gst_buffer_copy_deep(gst_sample_get_buffer(sample)));
        gst_sample_unref(sample);
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return out;
}

// The element's text height for a picture height (height / 22 within
// 16 .. 64, even); its title strip is c + 4 rows, its time strip c + 2.
int TextHeight(int height) { return std::clamp(height / 22, 16, 64) & ~1; }

// Tight planar 4:2:0 planes of a picture of `width` x `rows`.
struct TightPicture {
    int width = 0, rows = 0;
    std::vector<uint8_t> bytes;
    TightPicture(int w, int h) : width(w), rows(h), bytes(size_t(w) * h * 3 / 2) {}
    uint8_t* Y() { return bytes.data(); }
    uint8_t* U() { return bytes.data() + size_t(width) * rows; }
    uint8_t* V() { return U() + size_t(width / 2) * (rows / 2); }
};

// A converted text layer of both strips: black (luma 16, grey chroma) with
// white and shadow samples scattered over it as glyphs leave them.
TightPicture FixedLayer(int width, int rows) {
    TightPicture layer(width, rows);
    for (int r = 0; r < rows; ++r)
        for (int x = 0; x < width; ++x) layer.Y()[size_t(r) * width + x] = (r * 7 + x * 3) % 11 < 3 ? 235 : 16;
    std::memset(layer.U(), 128, size_t(width / 2) * (rows / 2) * 2);
    return layer;
}

// Rows [top, top + rows) of `copy` from layer rows starting at `layerTop`:
// layer black lets the decoded picture through, and a 2 x 2 block black
// throughout takes the picture's chroma as well.
[[gnu::target_clones("avx2", "ssse3", "default")]] void PlainBlend(uint8_t* const planes[3], const int strides[3],
                                                                   TightPicture& copy, TightPicture& layer, int top,
                                                                   int layerTop, int rows) {
    const int w = copy.width, half = w / 2;
    for (int r = 0; r < rows; r += 2) {
        for (int k = 0; k < 2; ++k) {
            const uint8_t* l = layer.Y() + size_t(layerTop + r + k) * w;
            const uint8_t* o = planes[0] + size_t(top + r + k) * strides[0];
            uint8_t* out = copy.Y() + size_t(top + r + k) * w;
            for (int x = 0; x < w; ++x) {
                const uint8_t lv = l[x], ov = o[x];
                out[x] = lv == 16 ? ov : lv;
            }
        }
        const uint8_t* l0 = layer.Y() + size_t(layerTop + r) * w;
        const uint8_t* l1 = l0 + w;
        for (int p = 1; p <= 2; ++p) {
            const uint8_t* lc = (p == 1 ? layer.U() : layer.V()) + size_t((layerTop + r) / 2) * half;
            const uint8_t* oc = planes[p] + size_t((top + r) / 2) * strides[p];
            uint8_t* out = (p == 1 ? copy.U() : copy.V()) + size_t((top + r) / 2) * half;
            for (int x = 0; x < half; ++x) {
                const uint8_t lv = lc[x], ov = oc[x];
                const bool black =
                    (l0[2 * x] == 16) & (l0[2 * x + 1] == 16) & (l1[2 * x] == 16) & (l1[2 * x + 1] == 16);
                out[x] = black ? ov : lv;
            }
        }
    }
}

void ElementVersusBare(benchmark::State& state) {
    gst_test::InitGst({"libgstcoreelements.so", "libgstavi.so", "libgstapp.so"});
    const std::filesystem::path clip = std::filesystem::temp_directory_path() / "zr-element-bench.avi";
    export_clip::ClipOptions options;
    options.width = 704;
    options.height = 480;
    options.frames = 48;
    std::string error;
    if (!export_clip::WriteExportClip(clip, options, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    DemuxedClip demuxed = Demux(clip);
    std::filesystem::remove(clip);
    if (demuxed.samples.empty()) {
        state.SkipWithError("the clip did not demux");
        return;
    }
    GstHarness* h = gst_harness_new("zrsecurityvideodec");
    gst_harness_set_sink_caps_str(h, "video/x-raw, format=(string)YUY2");
    gst_harness_set_src_caps(h, gst_caps_ref(demuxed.caps));

    // One bare decoder serves both yardsticks: each picture it hands out is
    // worked on both ways, the same-work way first (from the picture as the
    // decoder left it, as the element's is), each timed; the decoding alone
    // is the rest of the call's time.
    test_media::CBareH264Decoder bare;
    std::vector<uint8_t> yuy2(size_t(704) * 2 * 480);
    TightPicture copy(704, 480);
    const int c = TextHeight(480);
    TightPicture layer = FixedLayer(704, 2 * c + 6);
    double conversionSeconds = 0, sameWorkSeconds = 0;
    bare.SetPictureSink([&](uint8_t* const planes[3], const int strides[3], int width, int height) {
        if (width != copy.width || height != copy.rows) return;
        const auto s0 = Clock::now();
        for (int r = 0; r < height; ++r)
            std::memcpy(copy.Y() + size_t(r) * width, planes[0] + size_t(r) * strides[0], size_t(width));
        for (int r = 0; r < height / 2; ++r) {
            std::memcpy(copy.U() + size_t(r) * (width / 2), planes[1] + size_t(r) * strides[1], size_t(width / 2));
            std::memcpy(copy.V() + size_t(r) * (width / 2), planes[2] + size_t(r) * strides[2], size_t(width / 2));
        }
        PlainBlend(planes, strides, copy, layer, 0, 0, c + 4);
        PlainBlend(planes, strides, copy, layer, height - c - 2, c + 4, c + 2);
        media::ConvertFromPlanar(media::PlanarPicture{copy.Y(), copy.U(), copy.V(), width, width / 2}, yuy2.data(),
                                 width * 2, media::PackedFormat::YUY2, width, height, false);
        const auto s1 = Clock::now();
        media::ConvertFromPlanar(media::PlanarPicture{planes[0], planes[1], planes[2], strides[0], strides[1]},
                                 yuy2.data(), width * 2, media::PackedFormat::YUY2, width, height, false);
        const auto s2 = Clock::now();
        sameWorkSeconds += std::chrono::duration<double>(s1 - s0).count();
        conversionSeconds += std::chrono::duration<double>(s2 - s1).count();
    });

    // The side that decodes a sample second decodes it faster (by about 2 %
    // on a 704 x 480 clip, whichever side it is): the order alternates from
    // sample to sample, so that each side goes first as often as the other.
    const auto runElement = [&](GstBuffer* sample) {
        const auto t0 = Clock::now();
        gst_harness_push(h, gst_buffer_ref(sample));
        if (GstBuffer* out = gst_harness_try_pull(h)) gst_buffer_unref(out);
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    const auto runBare = [&](const std::vector<uint8_t>& unit) {
        const auto t0 = Clock::now();
        bare.Decode(unit);
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    double elementSeconds = 0, decodeCallSeconds = 0;
    size_t i = 0;
    for (auto _ : state) {
        const bool elementFirst = i % 2 == 0;
        GstBuffer* sample = demuxed.samples[i++ % demuxed.samples.size()];
        GstMapInfo map;
        gst_buffer_map(sample, &map, GST_MAP_READ);
        const std::vector<uint8_t> unit(map.data, map.data + map.size);
        gst_buffer_unmap(sample, &map);
        double element;
        if (elementFirst) {
            element = runElement(sample);
            decodeCallSeconds += runBare(unit);
        } else {
            decodeCallSeconds += runBare(unit);
            element = runElement(sample);
        }
        elementSeconds += element;
        state.SetIterationTime(element);
    }
    const double decodingSeconds = decodeCallSeconds - sameWorkSeconds - conversionSeconds;
    const double bareSeconds = decodingSeconds + conversionSeconds;
    const double sameWorkTotal = decodingSeconds + sameWorkSeconds;
    state.counters["vs_bare"] = bareSeconds > 0 ? elementSeconds / bareSeconds : 0;
    state.counters["vs_same_work"] = sameWorkTotal > 0 ? elementSeconds / sameWorkTotal : 0;
    gst_harness_teardown(h);
    for (GstBuffer* b : demuxed.samples) gst_buffer_unref(b);
    gst_caps_unref(demuxed.caps);
}

}  // namespace

BENCHMARK(ElementVersusBare)->UseManualTime();
BENCHMARK_MAIN();
