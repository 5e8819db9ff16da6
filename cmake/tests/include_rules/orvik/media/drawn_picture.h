#pragma once
// A media header that draws: the include rules refuse it.
#include <cstdint>

#include "orvik/media/frame_format.h"
#include "platform/ui/dc.h"
