// The decoder element on an exported 704 x 480 H.264 clip with its text on,
// against bare libavcodec decoding plus the planar-to-YUY2 conversion the
// element makes (media::ConvertFromPlanar, xvidcore's bytes) of the same
// samples, in the same run: each iteration feeds the same sample both ways.
// The reported time is the element's, "vs_bare" its ratio.
#include <benchmark/benchmark.h>
#include <gst/app/gstappsink.h>
#include <gst/check/gstharness.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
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

    test_media::CBareH264Decoder bare;
    std::vector<uint8_t> yuy2(size_t(704) * 2 * 480);
    bare.SetPictureSink([&](uint8_t* const planes[3], const int strides[3], int width, int height) {
        media::ConvertFromPlanar(media::PlanarPicture{planes[0], planes[1], planes[2], strides[0], strides[1]},
                                 yuy2.data(), width * 2, media::PackedFormat::YUY2, width, height, false);
    });

    double elementSeconds = 0, bareSeconds = 0;
    size_t i = 0;
    for (auto _ : state) {
        GstBuffer* sample = demuxed.samples[i++ % demuxed.samples.size()];
        GstMapInfo map;
        gst_buffer_map(sample, &map, GST_MAP_READ);
        const std::vector<uint8_t> unit(map.data, map.data + map.size);
        gst_buffer_unmap(sample, &map);
        const auto t0 = Clock::now();
        gst_harness_push(h, gst_buffer_ref(sample));
        if (GstBuffer* out = gst_harness_try_pull(h)) gst_buffer_unref(out);
        const auto t1 = Clock::now();
        bare.Decode(unit);
        const auto t2 = Clock::now();
        const double element = std::chrono::duration<double>(t1 - t0).count();
        elementSeconds += element;
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(element);
    }
    state.counters["vs_bare"] = bareSeconds > 0 ? elementSeconds / bareSeconds : 0;
    gst_harness_teardown(h);
    for (GstBuffer* b : demuxed.samples) gst_buffer_unref(b);
    gst_caps_unref(demuxed.caps);
}

}  // namespace

BENCHMARK(ElementVersusBare)->UseManualTime();
BENCHMARK_MAIN();
