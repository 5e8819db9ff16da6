#pragma once
// The idle-time library (libdormant.so): keeps the time of the user's last
// input in a 16-byte section shared by every process that loads the library,
// and reports how long the user has been idle.
//
// No input hooks are installed (they would see every keystroke). Initiate
// starts a watcher in the calling process that reads the X server's idle
// time once a second while a display is present; without a display the
// time stays where Initiate put it.
#include "libs/rorarur/rorarur_shared.h"
#include "platform/win/zr_export.h"

extern "C" {

// Stores the caller's process id and the current time; starts the watcher
// when a display is present (words 8 and 12 non-zero while it runs). 1.
ZR_EXPORT int Initiate();
// Seconds since the last counted input (the current time before any
// Initiate, as the time field is then 0).
ZR_EXPORT int GetRorarurTime();
// Stops the watcher: 1 when one ran, 0 otherwise.
ZR_EXPORT int EndUp();
}
