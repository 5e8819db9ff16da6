// A viewer file that takes the media decoding (allowed) and a window of the
// main program (refused).
#include "orvik/media/frame_format.h"
#include "orvik/ui/main_frame.h"
