// The TK68XX ADPCM IMA audio decoder plug-in: audio of tag 0x424C in
// exported AVI files, as the element "tk68xxaudiodec".
#include "filters/tk68xx_audio/ima_audio_decoder.h"
#include "filters/common/about_page.h"
#include "platform/media/gst_bridge/filter_registration.h"

namespace {

// The caps give the audio tag in decimal: 0x424C is 16972. The same tag stands in the constructor
// of CImaAudioDecoder, and the two have to agree, or the element would be offered streams that the
// filter refuses. kAboutPage reads its element name and text from entry 0, so the table has to be
// defined before it.
const dshow::tagFilterRegistration kFilters[] = {
    {"tk68xxaudiodec", "TK68XX ADPCM IMA Audio Decoder", "TK68XX Audio Decoder", GST_RANK_PRIMARY,
     "audio/x-avi-unknown, codec_id = (int) 16972", dshow::FilterKind::Audio,
     tk68xx_audio::CImaAudioDecoder::CreateInstance},
};

// The About page: the decoder's name.
const zr_filters::tagAboutPage kAboutPage{sizeof(zr_filters::tagAboutPage),
                                          "TK68XX_Audio",
                                          kFilters[0].elementName,
                                          1,
                                          kFilters[0].aboutText,
                                          153,
                                          27,
                                          5,
                                          5,
                                          142,
                                          15,
                                          0,
                                          0,
                                          0,
                                          0};

}  // namespace

// All of kFilters goes to the macro, but the About page describes entry 0 alone, so the order of
// entries matters once there is more than one.
ZR_FILTER_PLUGIN_DEFINE(tk68xxaudio, "TK68XX audio decoder for exported AVI files", kFilters)
ZR_FILTER_ABOUT_PAGE(kAboutPage)
