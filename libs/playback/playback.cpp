// The pane's exports (the pane itself follows).
#include "libs/playback/playback.h"

extern "C" {

ZR_EXPORT int DLL_CreateControlPane(tagPaneCreateInfo) { return 0; }

ZR_EXPORT int DLL_DeleteControlPane(void) { return 1; }

ZR_EXPORT int DLL_SetFrameTime(win::SYSTEMTIME) { return 1; }

ZR_EXPORT int DLL_SetPanelProperty(int, int*) { return 1; }

ZR_EXPORT int DLL_GetPanelProperty(void) { return 1; }

}  // extern "C"
