#include "filters/common/test_support/gst_play.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

namespace zr_filters_test {

tagPlayed PlayToAppSink(const std::string& description) {
    tagPlayed played;
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (!pipeline || error) {
        played.error = error ? error->message : "no pipeline";
        if (error) g_error_free(error);
        if (pipeline) gst_object_unref(pipeline);
        return played;
    }
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    while (GstSample* sample = sink ? gst_app_sink_pull_sample(GST_APP_SINK(sink)) : nullptr) {
        const GstStructure* s = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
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
            played.buffers.emplace_back(map.data, map.data + map.size);
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
    }
    GstBus* bus = gst_element_get_bus(pipeline);
    if (GstMessage* m = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
        GError* e = nullptr;
        gst_message_parse_error(m, &e, nullptr);
        played.error = e ? e->message : "error";
        if (e) g_error_free(e);
        gst_message_unref(m);
    }
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    if (sink) gst_object_unref(sink);
    gst_object_unref(pipeline);
    return played;
}

}  // namespace zr_filters_test
