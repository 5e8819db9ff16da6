// The TK6857 H.264 video decoder plug-in: TKV2 streams of exported AVI
// files, as the element "tk68xxvideodec".
#include "filters/tk68xx_video/tkv2_video_decoder.h"
#include "platform/media/gst_bridge/filter_registration.h"

namespace {

const dshow::tagFilterRegistration kFilters[] = {
    {"tk68xxvideodec", "TK6857 H.264 Video Decoder", "TK6857 H.264 Video Decoder", GST_RANK_PRIMARY,
     "video/x-avi-unknown, fourcc = (int) 844516180", dshow::FilterKind::Video,
     tk68xx_video::CTkv2VideoDecoder::CreateInstance},
};

}  // namespace

ZR_FILTER_PLUGIN_DEFINE(tk68xxvideo, "TK6857 video decoder for exported AVI files", kFilters)
