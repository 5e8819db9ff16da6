#pragma once
// The library's texts for DirectDraw errors.
#include "platform/media/direct_draw.h"

namespace umbrik {

// The message-box text for an error; the unknown-error text for any other.
const char* DDErrorText(media::HRESULT hr);

}  // namespace umbrik
