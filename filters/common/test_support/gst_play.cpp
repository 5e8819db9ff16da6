/*
 * Plays GStreamer pipelines to their end and gathers what reaches the appsink, and looks up facts
 * about registered elements. PlayToAppSink does the playing: it pulls samples until the end of
 * stream, an error or a long silence, and reports trouble in the result's error text, next to
 * whatever buffers came before it. PlayAudioStream wraps chunks in an AVI file and plays that
 * through the same function; Samples16 then joins the buffers into one run of samples.
 * ElementFacts and DecoderFor ask the registry and play nothing.
 */
#include "filters/common/test_support/gst_play.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstring>

#include "testing/support/temp_folder.h"

namespace zr_filters_test {

tagPlayed PlayToAppSink(const std::string& description) {
    tagPlayed played;
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    // gst_parse_launch can return a pipeline and an error together; that counts as a failure too,
    // and both are released.
    if (!pipeline || error) {
        played.error = error ? error->message : "no pipeline";
        if (error) g_error_free(error);
        if (pipeline) gst_object_unref(pipeline);
        return played;
    }
    // The description must name its appsink "sink"; without one the loop below is skipped. The
    // reference got here is given back at the end.
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    GstBus* bus = gst_element_get_bus(pipeline);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // An error upstream leaves the sink without an end of stream: the bus
    // is looked at whenever no sample comes, and a pipeline that stays
    // silent for long is given up.
    constexpr GstClockTime kPoll = 100 * GST_MSECOND;
    // 300 polls of 100 ms give up after about 30 seconds without a sample; each sample starts the
    // count anew.
    constexpr int kSilentPolls = 300;
    GstMessage* failure = nullptr;
    int silent = 0;
    while (sink && !failure) {
        GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), kPoll);
        if (!sample) {
            // No sample means either the time ran out or the stream ended, so the end is asked for
            // separately.
            if (gst_app_sink_is_eos(GST_APP_SINK(sink))) break;
            failure = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
            if (!failure && ++silent >= kSilentPolls) {
                played.error = "no sample and no end of stream";
                break;
            }
            continue;
        }
        silent = 0;
        const GstStructure* s = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
        // Read anew for each sample, so the result holds the format of the last one; a field
        // missing from the caps leaves the earlier value.
        if (const char* format = gst_structure_get_string(s, "format")) played.format = format;
        gst_structure_get_int(s, "rate", &played.rate);
        gst_structure_get_int(s, "channels", &played.channels);
        GstVideoInfo info;
        if (g_str_has_prefix(gst_structure_get_name(s), "video/") &&
            gst_video_info_from_caps(&info, gst_sample_get_caps(sample))) {
            played.width = GST_VIDEO_INFO_WIDTH(&info);
            played.height = GST_VIDEO_INFO_HEIGHT(&info);
            played.stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
        }
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            // The bytes are copied, since the mapping ends with the unmap below.
            played.buffers.emplace_back(map.data, map.data + map.size);
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
    }
    // Catches an error posted around the end of stream or the time-out; its message replaces the
    // time-out's text.
    if (!failure) failure = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    if (GstMessage* m = failure) {
        GError* e = nullptr;
        gst_message_parse_error(m, &e, nullptr);
        played.error = e ? e->message : "error";
        if (e) g_error_free(e);
        gst_message_unref(m);
    }
    gst_object_unref(bus);
    // GStreamer requires an element to be in the NULL state before its last reference goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    if (sink) gst_object_unref(sink);
    gst_object_unref(pipeline);
    return played;
}

tagPlayed PlayAudioStream(const char* element, const avi_fixture::StreamSpec& stream,
                          const std::vector<avi_fixture::Bytes>& chunks) {
    avi_fixture::CAviFixture avi;
    const size_t index = avi.AddStream(stream);
    for (const auto& chunk : chunks) avi.AddChunk(index, chunk);
    testutil::TempFolder folder;
    const std::filesystem::path path = std::filesystem::path(folder.path()) / "audio.avi";
    if (!avi.Write(path)) {
        tagPlayed failed;
        failed.error = "the file was not written";
        return failed;
    }
    // With sync=false the samples come as fast as they are decoded instead of at their
    // presentation times. `folder` stays in scope until the playing is over, as the pipeline reads
    // the file from it.
    return PlayToAppSink("filesrc location=\"" + path.string() + "\" ! avidemux ! " + element +
                         " ! appsink name=sink sync=false caps=audio/x-raw,format=S16LE");
}

std::vector<int16_t> Samples16(const tagPlayed& played) {
    std::vector<int16_t> samples;
    for (const auto& buffer : played.buffers) {
        const size_t at = samples.size();
        // An odd last byte of a buffer is dropped: 5 bytes give 2 samples.
        samples.resize(at + buffer.size() / 2);
        std::memcpy(samples.data() + at, buffer.data(), buffer.size() / 2 * 2);
    }
    return samples;
}

tagElementFacts ElementFacts(const char* name) {
    tagElementFacts facts;
    GstElementFactory* factory = gst_element_factory_find(name);
    if (!factory) return facts;
    facts.found = true;
    facts.rank = gst_plugin_feature_get_rank(GST_PLUGIN_FEATURE(factory));
    facts.longName = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_LONGNAME);
    facts.description = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_DESCRIPTION);
    if (GstElement* element = gst_element_factory_create(factory, nullptr)) {
        gchar* about = nullptr;
        // g_object_get hands out a copy of the string, which has to be freed here.
        g_object_get(element, "about", &about, nullptr);
        if (about) facts.about = about;
        g_free(about);
        gst_object_unref(element);
    }
    gst_object_unref(factory);
    return facts;
}

std::string DecoderFor(const char* caps) {
    GList* decoders = gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_DECODER, GST_RANK_MARGINAL);
    GstCaps* wanted = gst_caps_from_string(caps);
    // FALSE accepts a decoder whose pad caps merely intersect the wanted ones; they need not cover
    // them wholly.
    GList* taking = gst_element_factory_list_filter(decoders, wanted, GST_PAD_SINK, FALSE);
    // Puts the highest rank first, so the head of the list is the decoder to name.
    taking = g_list_sort(taking, gst_plugin_feature_rank_compare_func);
    // The name belongs to the feature, so it is copied before the lists release their references.
    std::string name = taking ? gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(taking->data)) : "";
    gst_plugin_feature_list_free(taking);
    gst_plugin_feature_list_free(decoders);
    gst_caps_unref(wanted);
    return name;
}

}  // namespace zr_filters_test
