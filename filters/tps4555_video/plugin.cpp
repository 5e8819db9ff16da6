// The TPS4555 series video decoder plug-in: TKV3 and TKV4 streams of
// exported AVI files, as the element "tps4555videodec". Its rank is one
// above the TK25XX decoder's, so players take it for TKV3 streams.
#include "filters/tps4555_video/tkv4_video_decoder.h"
#include "filters/common/about_page.h"
#include "platform/media/gst_bridge/filter_registration.h"

namespace {

const dshow::tagFilterRegistration kFilters[] = {
    {"tps4555videodec", "TPS4555 series Video Decoder", "TPS4555 series Video Decoder", GST_RANK_PRIMARY + 1,
     "video/x-avi-unknown, fourcc = (int) 861293396; video/x-avi-unknown, fourcc = (int) 878070612",
     dshow::FilterKind::Video, tps4555_video::CTkv4VideoDecoder::CreateInstance},
};

// The About page: the decoder's name.
const zr_filters::tagAboutPage kAboutPage{sizeof(zr_filters::tagAboutPage),
                                          "TPS4555_Video",
                                          kFilters[0].elementName,
                                          0,
                                          kFilters[0].aboutText,
                                          151,
                                          29,
                                          5,
                                          6,
                                          142,
                                          15,
                                          0,
                                          0,
                                          0,
                                          0};

}  // namespace

ZR_FILTER_PLUGIN_DEFINE(tps4555video, "TPS4555 series video decoder for exported AVI files", kFilters)
ZR_FILTER_ABOUT_PAGE(kAboutPage)
