#pragma once
// Draws a 24-bit bottom-up picture onto a printer context as the still
// prints do: stretched to (x scale x 4000) by (y scale x 3000) device units
// at (x, y). Shared by the main program's print and the viewer's.
#include <cstdint>

#include "platform/ui/dc.h"

// The rows StretchDIBits drew; 0 for a missing context or picture.
int StretchPrintPicture(ui::CDC* dc, const uint8_t* bottomUpBgr, int x, int y, int width, int height, float xScale,
                        float yScale);
