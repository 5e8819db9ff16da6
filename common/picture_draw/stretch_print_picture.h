#pragma once
// Draws a 24-bit bottom-up picture onto a printer context as the still
// prints do: stretched to (x scale x 4000) by (y scale x 3000) device units
// at (x, y). Shared by the main program's print and the viewer's.
#include <cstdint>

#include "platform/ui/dc.h"

// The still prints' page is laid out in 1/600 inch: a page unit is printed
// at unit x (the device's dots per inch / 600), truncated.
struct PrintPageScale {
    float x = 1.0f, y = 1.0f;
    static PrintPageScale Of(const ui::CDC& dc) {
        return {static_cast<float>(dc.GetDeviceCaps(ui::LOGPIXELSX)) / 600.0f,
                static_cast<float>(dc.GetDeviceCaps(ui::LOGPIXELSY)) / 600.0f};
    }
    int X(int v) const { return static_cast<int>(static_cast<float>(v) * x); }
    int Y(int v) const { return static_cast<int>(static_cast<float>(v) * y); }
    win::RECT R(int l, int t, int r, int b) const { return win::RECT{X(l), Y(t), X(r), Y(b)}; }
};

// The rows StretchDIBits drew; 0 for a missing context or picture.
int StretchPrintPicture(ui::CDC* dc, const uint8_t* bottomUpBgr, int x, int y, int width, int height, float xScale,
                        float yScale);
