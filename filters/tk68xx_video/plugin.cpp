// The TK6857 H.264 video decoder plug-in: TKV2 streams of exported AVI
// files, as the element "tk68xxvideodec".
#include "filters/tk68xx_video/tkv2_video_decoder.h"
#include "filters/common/about_page.h"
#include "platform/media/gst_bridge/filter_registration.h"

namespace {

// The fourcc is the stream code as a number, low byte first: 844516180 is 0x32564B54, the letters
// T, K, V, 2. A wrong digit would leave the element unable to take these streams. The About page
// below reads its names from entry 0, so this decoder has to stay first in the table.
const dshow::tagFilterRegistration kFilters[] = {
    {"tk68xxvideodec", "TK6857 H.264 Video Decoder", "TK6857 H.264 Video Decoder", GST_RANK_PRIMARY,
     "video/x-avi-unknown, fourcc = (int) 844516180", dshow::FilterKind::Video,
     tk68xx_video::CTkv2VideoDecoder::CreateInstance},
};

// The About page: the decoder's name.
const zr_filters::tagAboutPage kAboutPage{sizeof(zr_filters::tagAboutPage),
                                          "TK68XX_Video",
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

// Pipelines ask for the element by its name in kFilters, tk68xxvideodec; tk68xxvideo here is the
// plug-in's own name.
ZR_FILTER_PLUGIN_DEFINE(tk68xxvideo, "TK6857 video decoder for exported AVI files", kFilters)
ZR_FILTER_ABOUT_PAGE(kAboutPage)
