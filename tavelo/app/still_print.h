#pragma once
// File > Print of the viewer: the picture on the screen on one page laid
// out in 1/600 inch: a title with two rules under it, the framed picture,
// the time, camera and recording-mode lines, a foot rule with the company
// line (the installation setting Client/PrintCaption), and, for pictures of
// .exp and AVI files, their labels and time over the picture.
#include "common/picture_draw/stretch_print_picture.h"
#include "tavelo/app/still_host.h"

namespace tavelo {

// Runs the print dialog and prints the page. 1 printed; 0 when the dialog
// was cancelled or the document could not be started (then after the
// MESSAGE/PRINTFAIL box).
int PrintStill(IViewerStillHost& host);

// The page on `dc` (a printer's page, or a bitmap).
void DrawStillPage(ui::CDC& dc, const PrintPageScale& page, IViewerStillHost& host);

}  // namespace tavelo
