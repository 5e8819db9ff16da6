// The TK25XX G.721 audio decoder plug-in: audio of tag 0x434C in exported
// AVI files, as the element "tk25xxaudiodec".
#include "filters/tk25xx_audio/g721_audio_decoder.h"
#include "filters/common/about_page.h"
#include "platform/media/gst_bridge/filter_registration.h"

namespace {

// The caps give the audio tag in decimal: 0x434C is 17228. The decoder's constructor hands the
// same tag to its base class, so the two have to change together, or the element would be offered
// streams that the filter refuses. This table must stay above kAboutPage, which takes its element
// name and text from entry 0.
const dshow::tagFilterRegistration kFilters[] = {
    {"tk25xxaudiodec", "TK25XX G.721 Audio Decoder", "TK25XX Audio Decoder", GST_RANK_PRIMARY,
     "audio/x-avi-unknown, codec_id = (int) 17228", dshow::FilterKind::Audio,
     tk25xx_audio::CG721AudioDecoder::CreateInstance},
};

// The About page: the decoder's name.
const zr_filters::tagAboutPage kAboutPage{sizeof(zr_filters::tagAboutPage),
                                          "TK25XX_Audio",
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

// The macro is handed the whole table, while the About page shows entry 0 alone; an entry added in
// front would change the page.
ZR_FILTER_PLUGIN_DEFINE(tk25xxaudio, "TK25XX audio decoder for exported AVI files", kFilters)
ZR_FILTER_ABOUT_PAGE(kAboutPage)
