// The TK25XX H.264 video decoder plug-in: TKV3 streams of exported AVI
// files, as the element "tk25xxvideodec". The TPS4555 decoder, a rank
// higher, is the one players pick for TKV3.
#include "filters/tk25xx_video/tkv3_video_decoder.h"
#include "filters/common/about_page.h"
#include "platform/media/gst_bridge/filter_registration.h"

namespace {

const dshow::tagFilterRegistration kFilters[] = {
    {"tk25xxvideodec", "TK25XX H.264 Video Decoder", "TK25XX H.264 Video Decoder", GST_RANK_PRIMARY,
     "video/x-avi-unknown, fourcc = (int) 861293396", dshow::FilterKind::Video,
     tk25xx_video::CTkv3VideoDecoder::CreateInstance},
};

// The About page: the decoder's name.
const zr_filters::tagAboutPage kAboutPage{sizeof(zr_filters::tagAboutPage),
                                          "TK25XX_Video",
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

ZR_FILTER_PLUGIN_DEFINE(tk25xxvideo, "TK25XX video decoder for exported AVI files", kFilters)
ZR_FILTER_ABOUT_PAGE(kAboutPage)
