// A viewer file that takes the shared media decoding (allowed) and a window of the
// main program (refused).
#include "common/media/frame_format.h"
#include "orvik/ui/main_frame.h"
