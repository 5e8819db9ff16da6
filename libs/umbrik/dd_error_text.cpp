/*
 * Maps a DirectDraw result code to a fixed English text, which COverlay::MapDDError shows in a
 * message box.
 */
#include "libs/umbrik/dd_error_text.h"

namespace umbrik {

using namespace media;

// The texts are string literals: they stay valid for the whole run and must not be freed. DD_OK
// has no case of its own and gets the default text too.
const char* DDErrorText(HRESULT hr) {
    switch (hr) {
    case DDERR_OUTOFMEMORY: return "DirectDraw Error: Out of Memory";
    case DDERR_INVALIDOBJECT: return "DirectDraw Error: InvaildObject";
    case DDERR_INVALIDRECT:
    case DDERR_XALIGN: return "DirectDraw Error: Xalign";
    case DDERR_UNSUPPORTED: return "DirectDraw Error: UnSupported";
    case DDERR_HEIGHTALIGN: return "DirectDraw Error: HeightAlign";
    case DDERR_NOSTRETCHHW: return "DirectDraw Error: NoStretchHW";
    case DDERR_GENERIC: return "DirectDraw Error: Generic";
    case DDERR_NOTAOVERLAYSURFACE: return "DirectDraw Error: Not a overlay surface";
    // Two codes share this text, so the message alone does not tell which one came.
    case DDERR_NOOVERLAYHW:
    case DDERR_NODIRECTDRAWHW: return "DirectDraw Error: Not Support Overlay";
    case DDERR_OUTOFVIDEOMEMORY: return "DirectDraw Error: Out of Video Memory";
    case DDERR_SURFACELOST: return "DirectDraw Error: Surface Lost";
    case DDERR_EXCLUSIVEMODEALREADYSET: return "DirectDraw Error: Exclusice Aleady Set";
    default: return "DirectDraw Error: Unkown Errorr";
    }
}

}  // namespace umbrik
