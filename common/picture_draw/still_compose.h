#pragma once
// A saved still as its file receives it: the picture drawn at the still's
// size with the labels on it, read back as the preview shows it.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/dc.h"

// Draws the top-down 24-bit picture (blue, green, red; pw x ph) over a
// w x h memory bitmap (colour-on-colour stretching when the sizes differ),
// lets `labels` draw on it (transparent background) and reads the pixels
// back into `bgr` (w x h x 3 bytes, top row first, blue, green, red). False
// when the bitmap cannot be made.
bool ComposeStillPicture(const uint8_t* picture, int pw, int ph, int w, int h,
                         const std::function<void(ui::CDC& dc)>& labels, uint8_t* bgr);

// The preview of a still, drawn off-screen and copied over `client` of `dc`:
// the top-down 24-bit picture (pw x ph) stretched over the area with
// `labels` drawn on it for the area's size, or, without a picture, the
// packed bitmap `background` unscaled at the top left.
void PaintStillPreview(ui::CDC& dc, const ui::RECT& client, const uint8_t* picture, int pw, int ph,
                       const std::function<void(ui::CDC& dc, int w, int h)>& labels,
                       const std::vector<uint8_t>& background);
