// The TK25XX G.721 audio decoder plug-in: audio of tag 0x434C in exported
// AVI files, as the element "tk25xxaudiodec".
#include "filters/tk25xx_audio/g721_audio_decoder.h"
#include "platform/media/gst_bridge/filter_registration.h"

namespace {

const dshow::tagFilterRegistration kFilters[] = {
    {"tk25xxaudiodec", "TK25XX G.721 Audio Decoder", "TK25XX Audio Decoder", GST_RANK_PRIMARY,
     "audio/x-avi-unknown, codec_id = (int) 17228", dshow::FilterKind::Audio,
     tk25xx_audio::CG721AudioDecoder::CreateInstance},
};

}  // namespace

ZR_FILTER_PLUGIN_DEFINE(tk25xxaudio, "TK25XX audio decoder for exported AVI files", kFilters)
