// The ZR Security video decoder plug-in: the reference filter as the
// element "zrsecurityvideodec". Its rank is marginal: it takes the standard
// H.264, MPEG-4 and JPEG streams, so players use it when asked by name or
// when its rank is raised (GST_PLUGIN_FEATURE_RANK=zrsecurityvideodec:MAX).
#include "filters/zr_security/video_decoder_filter.h"
#include "filters/common/about_page.h"
#include "platform/media/gst_bridge/filter_registration.h"

namespace {

const dshow::tagFilterRegistration kFilters[] = {
    {"zrsecurityvideodec", "ZR Security Video Decoder", "ZR Security Video Decoder", GST_RANK_MARGINAL,
     "video/x-h264, variant = (string) itu; video/mpeg, mpegversion = (int) 4; image/jpeg", dshow::FilterKind::Video,
     zr_security::CVideoDecoderFilter::CreateInstance},
};

// The About page: the decoder's name.
const zr_filters::tagAboutPage kAboutPage{sizeof(zr_filters::tagAboutPage),
                                          "ZR_Security",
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

ZR_FILTER_PLUGIN_DEFINE(zrsecurity, "ZR Security video decoder for exported AVI files", kFilters)
ZR_FILTER_ABOUT_PAGE(kAboutPage)
