// The TK9855 ADPCM2 audio decoder plug-in: audio of tag 0x414C in exported
// AVI files, as the element "tk9855audiodec".
#include "filters/tk9855_audio/adpcm2_audio_decoder.h"
#include "filters/common/about_page.h"
#include "platform/media/gst_bridge/filter_registration.h"

namespace {

const dshow::tagFilterRegistration kFilters[] = {
    {"tk9855audiodec", "TK9855 ADPCM2 Audio Decoder", "TK9855 Audio Decoder", GST_RANK_PRIMARY,
     "audio/x-avi-unknown, codec_id = (int) 16716", dshow::FilterKind::Audio,
     tk9855_audio::CAdpcm2AudioDecoder::CreateInstance},
};

// The About page: the decoder's name, beside its icon.
const zr_filters::tagAboutPage kAboutPage{sizeof(zr_filters::tagAboutPage),
                                          "TK9855_Audio",
                                          kFilters[0].elementName,
                                          1,
                                          kFilters[0].aboutText,
                                          187,
                                          35,
                                          34,
                                          8,
                                          142,
                                          15,
                                          5,
                                          5,
                                          20,
                                          20};

}  // namespace

ZR_FILTER_PLUGIN_DEFINE(tk9855audio, "TK9855 audio decoder for exported AVI files", kFilters)
ZR_FILTER_ABOUT_PAGE(kAboutPage)
