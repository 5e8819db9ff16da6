// The TK9855 MPEG-4 video decoder plug-in: TKV1 streams of exported AVI
// files, as the element "tk9855videodec".
#include "filters/tk9855_video/tkv1_video_decoder.h"
#include "filters/common/about_page.h"
#include "platform/media/gst_bridge/filter_registration.h"

namespace {

// The fourcc is the stream code as a number, low byte first: 827738964 is 0x31564B54, the letters
// T, K, V, 1. It differs from the TKV2 decoder's number in the top byte alone, which keeps the two
// elements apart. The About page takes its names from entry 0 of this table.
const dshow::tagFilterRegistration kFilters[] = {
    {"tk9855videodec", "TK9855 MPEG-4 Video Decoder", "TK9855 MPEG-4 Video Decoder", GST_RANK_PRIMARY,
     "video/x-avi-unknown, fourcc = (int) 827738964", dshow::FilterKind::Video,
     tk9855_video::CTkv1VideoDecoder::CreateInstance},
};

// The About page: the decoder's name.
const zr_filters::tagAboutPage kAboutPage{sizeof(zr_filters::tagAboutPage),
                                          "TK9855_Video",
                                          kFilters[0].elementName,
                                          0,
                                          kFilters[0].aboutText,
                                          154,
                                          30,
                                          6,
                                          7,
                                          142,
                                          15,
                                          0,
                                          0,
                                          0,
                                          0};

}  // namespace

// The plug-in is named tk9855video, while pipelines ask for tk9855videodec, the element name in
// kFilters.
ZR_FILTER_PLUGIN_DEFINE(tk9855video, "TK9855 video decoder for exported AVI files", kFilters)
ZR_FILTER_ABOUT_PAGE(kAboutPage)
