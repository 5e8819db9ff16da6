#pragma once
// Registration of a plug-in filter as a GStreamer element, from one table
// row: element name, long name, the text of its About page, rank, the caps
// it takes, and the factory of the filter object. Each element gets its own
// GType (a video or audio decoder) and a read-only property "about".
#include <cstddef>

#include <gst/gst.h>

#include "platform/media/gst_bridge/transform_filter.h"

namespace dshow {

enum class FilterKind { Video, Audio };

// Makes the filter object; on failure returns null or sets *result to an
// error (the object is then deleted by the caller).
using FilterFactory = CTransformFilter* (*)(HRESULT* result);

struct tagFilterRegistration {
    const char* elementName;  // "zrsecurityvideodec"
    const char* longName;     // the filter's name
    const char* aboutText;    // the About page's text: the element's description and "about"
    unsigned rank;            // GstRank
    const char* sinkCaps;     // caps string of the input
    FilterKind kind;
    FilterFactory create;
};

bool RegisterFilterElement(GstPlugin* plugin, const tagFilterRegistration& row);

// The element types of video_decoder_element.cpp and audio_decoder_element.cpp.
GType FilterElementType(const tagFilterRegistration& row);

}  // namespace dshow

// The package the plug-ins name in their description.
#ifndef PACKAGE
#define PACKAGE "zr-security"
#endif

// Defines the plug-in's entry for a table of rows (one per element).
#define ZR_FILTER_PLUGIN_DEFINE(name, description, rows)                                                           \
    static gboolean zr_filter_plugin_init(GstPlugin* plugin) {                                                     \
        gboolean ok = TRUE;                                                                                        \
        for (const dshow::tagFilterRegistration& row : rows) ok = ok && dshow::RegisterFilterElement(plugin, row); \
        return ok;                                                                                                 \
    }                                                                                                              \
    GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, name, description, zr_filter_plugin_init, "1.0",       \
                      "Proprietary", "ZR Security", "https://zr-security.invalid/")
